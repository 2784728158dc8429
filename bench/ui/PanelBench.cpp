// Panel rebuilds at growing widget counts (a rebuild should cost the same per widget at any
// size), and a frame where one widget of a large panel pulses.
#include <cmath>

#include <benchmark/benchmark.h>

#include "engine/core/Core.h"
#include "engine/ui/UI.h"

using namespace engine;

namespace {

struct Grid {
    World w;
    UIPanel* panel = nullptr;
    std::vector<UISprite*> sprites;
    explicit Grid(int count) {
        auto* root = GameObject::Create("Panel");
        panel = root->AddComponent<UIPanel>();
        for (int i = 0; i < count; ++i) {
            auto* g = GameObject::Create("w", &root->GetTransform());
            g->GetTransform().SetLocalPosition({float(i % 40) * 30, float(i / 40) * 30, 0});
            auto* s = g->AddComponent<UISprite>();
            s->SetDimensions(24, 24);
            s->SetDepth(i);
            sprites.push_back(s);
        }
        panel->Refresh();
    }
};

// A fixed arithmetic loop: the machine's speed in this run, to read the others against.
void BM_ReferenceLoop(benchmark::State& state) {
    for (auto _ : state) {
        uint32_t x = 1;
        for (int i = 0; i < 1000; ++i) {
            x = x * 1664525u + 1013904223u;
            benchmark::DoNotOptimize(x);
        }
    }
}
BENCHMARK(BM_ReferenceLoop);

void BM_PanelRebuild(benchmark::State& state) {
    Grid g(static_cast<int>(state.range(0)));
    for (auto _ : state) g.panel->Refresh();
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_PanelRebuild)
    ->Arg(200)
    ->Arg(800)
    ->Arg(3200)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity(benchmark::oN);

// One button of 800 widgets pulses: the panel moves its vertices instead of rebuilding.
void BM_PanelPulseOneOf800(benchmark::State& state) {
    Grid g(800);
    Transform& t = g.sprites[400]->GetTransform();
    UIPanel::UpdateAll();
    float phase = 0;
    for (auto _ : state) {
        phase += 0.1f;
        t.SetLocalScale(Vec3(1.0f + 0.1f * std::sin(phase)));
        UIPanel::UpdateAll();
    }
}
BENCHMARK(BM_PanelPulseOneOf800)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
