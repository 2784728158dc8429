// The kit on the real renderer and physics: one tap routed through the UI camera's collider
// ray cast among 200 widgets, and one headless 1280x720 frame of a 500-object lit scene
// under 200 widgets.
#include <benchmark/benchmark.h>
#include <chrono>

#include "engine/core/Core.h"
#include "engine/physics/Physics.h"
#include "engine/render/Render.h"
#include "engine/ui/UI.h"

using namespace engine;

namespace {

// A UI root at 1280x720 with its orthographic camera on layer 5 and a grid of 200 sprites,
// each with a widget collider.
struct WidgetScene {
    UIPanel* panel = nullptr;
    explicit WidgetScene(bool colliders, int count = 200) {
        UICamera::Reset();
        auto* r = GameObject::Create("UI Root");
        r->SetLayer(5);
        r->AddComponent<UIRoot>()->ManualHeight = 720;
        auto* cg = GameObject::Create("Camera", &r->GetTransform());
        cg->SetLayer(5);
        auto* cam = cg->AddComponent<Camera>();
        cam->Orthographic = true;
        cam->OrthographicSize = 1;
        cam->NearClipPlane = -10;
        cam->FarClipPlane = 10;
        cam->CullingMask = 1u << 5;
        cam->ClearFlags = CameraClearFlags::Depth;
        cam->Depth = 1;
        cg->AddComponent<UICamera>();
        panel = r->AddComponent<UIPanel>();
        for (int i = 0; i < count; ++i) {
            auto* g = GameObject::Create("w", &r->GetTransform());
            g->SetLayer(5);
            g->GetTransform().SetLocalPosition(
                {-600 + float(i % 20) * 60, -300 + float(i / 20) * 60, 0});
            auto* s = g->AddComponent<UISprite>();
            s->SetDimensions(50, 50);
            s->SetDepth(i);
            s->SetColor(Color(1, 1, 1, 0.5f));
            if (colliders) UIWidget::AddWidgetCollider(*g);
        }
    }
    ~WidgetScene() { UICamera::Reset(); }
};

void BM_TapThroughPhysics(benchmark::State& state) {
    World w;
    Screen::SetSize(1280, 720);
    WidgetScene s(true);
    w.Tick(0.016f);
    // Centre of widget 105 (row 5, column 5).
    const Vec2 p(640 - 600 + 5 * 60, 360 - 300 + 5 * 60);
    UIHit hit;
    if (!UICamera::Raycast(p, hit)) state.SkipWithError("tap found no widget");
    for (auto _ : state) {
        UICamera::ProcessTouch(0, UITouchPhase::Began, p);
        UICamera::ProcessTouch(0, UITouchPhase::Ended, p);
    }
}
BENCHMARK(BM_TapThroughPhysics)->Unit(benchmark::kMicrosecond);

void BM_LitSceneFrame(benchmark::State& state) {
    DisplayOptions o;
    o.width = 1280;
    o.height = 720;
    o.headless = true;
    Display::Open(o);
    if (Display::IsNull()) {
        state.SkipWithError("no GL");
        Display::Close();
        return;
    }
    {
        World w;
        Display::AttachToWorld();
        auto* main = GameObject::Create("Main Camera");
        auto* cam = main->AddComponent<Camera>();
        cam->CullingMask = 1u << 0;
        main->GetTransform().SetPosition({0, 12, -30});
        main->GetTransform().SetEulerAngles({20, 0, 0});
        auto* sun = GameObject::Create("Sun");
        sun->AddComponent<Light>()->Type = LightType::Directional;
        sun->GetTransform().SetEulerAngles({50, -30, 0});
        auto lit = Material::Create("Mobile/Diffuse");
        const PrimitiveType kinds[] = {PrimitiveType::Box, PrimitiveType::Sphere,
                                       PrimitiveType::Cylinder, PrimitiveType::Capsule};
        std::shared_ptr<Mesh> meshes[4];
        for (int k = 0; k < 4; ++k) meshes[k] = Mesh::Primitive(kinds[k]);
        for (int i = 0; i < 500; ++i) {
            auto* g = GameObject::Create("Prop");
            g->GetTransform().SetPosition({float(i % 25) * 2 - 25, 0, float(i / 25) * 2});
            g->AddComponent<MeshFilter>()->SetMesh(meshes[i % 4]);
            auto* mr = g->AddComponent<MeshRenderer>();
            mr->SetSharedMaterial(lit);
        }
        WidgetScene s(false, int(state.range(0)));
        for (int i = 0; i < 3; ++i) w.Tick(0.016f);
        // Reading one pixel waits for the GPU, so the figure is the whole frame.
        auto probe = Texture::Create(1, 1);
        // Split of the frame: the tick (our work and the driver's submission) and the wait
        // for the pixels (the rasteriser's share).
        using Clock = std::chrono::steady_clock;
        std::chrono::duration<double, std::milli> tick{0}, wait{0};
        for (auto _ : state) {
            const auto t0 = Clock::now();
            w.Tick(0.016f);
            const auto t1 = Clock::now();
            probe->ReadPixels({640, 360, 1, 1}, 0, 0);
            benchmark::DoNotOptimize(probe->RawPixels().data());
            tick += t1 - t0;
            wait += Clock::now() - t1;
        }
        const double n = double(std::max<benchmark::IterationCount>(state.iterations(), 1));
        state.counters["tick_ms"] = tick.count() / n;
        state.counters["wait_ms"] = wait.count() / n;
    }
    Display::Close();
}
// Arg: widget count, 200 asked for (0 shows the 3D scene's own share).
BENCHMARK(BM_LitSceneFrame)
    ->Arg(200)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
