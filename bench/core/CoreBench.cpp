// Frame overhead of the engine core: one Tick with many live components.
#include <benchmark/benchmark.h>

#include "engine/core/Core.h"

namespace {

// Times two costs of the engine core: a Tick over a fixed population of components, and creating
// then destroying one object. Mover supplies a tiny Update, so the figures are mostly engine
// overhead, while Idle overrides nothing. Each benchmark has a World of its own, made before its
// objects.
class Mover : public engine::Component {
    ENGINE_COMPONENT(Mover, engine::Component)
public:
    float phase = 0;
    void Update() override { phase += engine::Time::DeltaTime(); }
};

class Idle : public engine::Component {
    ENGINE_COMPONENT(Idle, engine::Component)
};

// 5,000 live components spread over 1,000 objects: 4 of 5 update every frame.
void BM_FrameOverhead5000Components(benchmark::State& state) {
    engine::Log::SetConsole(false);
    engine::World world;
    for (int i = 0; i < 1000; ++i) {
        engine::GameObject* g = engine::GameObject::Create("Obj");
        // Four Movers and one Idle on each of 1,000 objects give 4,000 updating components out of
        // 5,000.
        for (int k = 0; k < 4; ++k) g->AddComponent<Mover>();
        g->AddComponent<Idle>();
    }
    // Kept outside the timed loop so that first-tick work does not enter the figure.
    world.Tick(1.0f / 60.0f);  // starts
    for (auto _ : state) world.Tick(1.0f / 60.0f);
    state.counters["components"] = static_cast<double>(world.LiveComponentCount());
}
BENCHMARK(BM_FrameOverhead5000Components)->Unit(benchmark::kMicrosecond);

void BM_CreateAndDestroyObject(benchmark::State& state) {
    engine::World world;
    for (auto _ : state) {
        engine::GameObject* g = engine::GameObject::Create("Obj");
        g->AddComponent<Mover>();
        // Destroyed within the same pass, so objects do not pile up as the iterations go on.
        engine::Object::DestroyImmediate(g);
    }
    world.Tick(0.016f);
}
BENCHMARK(BM_CreateAndDestroyObject)->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();
