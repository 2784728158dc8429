// Routing of one tap (press + release) through 200 widgets, and a panel refresh of 200 widgets.
#include <benchmark/benchmark.h>

#include "engine/core/Core.h"
#include "engine/ui/UI.h"

using namespace engine;

namespace {

struct Scene {
    // Declared first, so the world exists before the constructor creates objects in it and is torn
    // down after the destructor body has run.
    World w;
    UIPanel* panel = nullptr;
    Scene() {
        auto* root = GameObject::Create("Panel");
        panel = root->AddComponent<UIPanel>();
        for (int i = 0; i < 200; ++i) {
            auto* g = GameObject::Create("w", &root->GetTransform());
            // Twenty columns by ten rows at a pitch of 60; with widgets 50 wide, neighbours leave
            // a gap of 10 and never overlap.
            g->GetTransform().SetLocalPosition({float(i % 20) * 60, float(i / 20) * 60, 0});
            auto* s = g->AddComponent<UISprite>();
            s->SetDimensions(50, 50);
            s->SetDepth(i);
        }
        // Screen-space hit test over every widget, standing in for the collider ray cast.
        UICamera::SetRaycaster([](const Ray& ray, float, uint32_t) {
            std::vector<UIHit> hits;
            // Only the ray's origin is used, so the test is flat in x and y and ignores direction
            // and distance.
            const Vec2 p(ray.origin.x, ray.origin.y);
            GameObject::ForEachObject([&](GameObject& g) {
                if (auto* wd = g.GetComponent<UIWidget>()) {
                    const auto c = wd->WorldCorners();
                    // Corners 0 and 2 serve as the minimum and maximum of the box, which holds
                    // because the widgets are not rotated.
                    if (p.x >= c[0].x && p.x <= c[2].x && p.y >= c[0].y && p.y <= c[2].y)
                        hits.push_back({&g, Vec3(p, 0), 1});
                }
                return true;
            });
            return hits;
        });
    }
    // The raycaster is set through a static call and would otherwise outlast this scene.
    ~Scene() { UICamera::SetRaycaster(nullptr); }
};

void BM_TapRouting(benchmark::State& state) {
    Scene s;
    for (auto _ : state) {
        // This is the position of widget 105: column 105 % 20 = 5 and row 105 / 20 = 5, each times
        // 60. Both phases share the touch id and point, so the pair is a tap without movement.
        UICamera::ProcessTouch(0, UITouchPhase::Began, {300, 300});
        UICamera::ProcessTouch(0, UITouchPhase::Ended, {300, 300});
    }
}
BENCHMARK(BM_TapRouting)->Unit(benchmark::kMicrosecond);

void BM_PanelRefresh200(benchmark::State& state) {
    Scene s;
    for (auto _ : state) s.panel->Refresh();
}
BENCHMARK(BM_PanelRefresh200)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
