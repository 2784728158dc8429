// Frames as the display draws them: the lit yard of bench_render with and without smoothed
// edges, and a headless run's frames waited for (so queued frames cannot hide their cost).
#include <benchmark/benchmark.h>

#include "engine/core/Core.h"
#include "engine/render/Render.h"

namespace {

using namespace engine;

// 500 objects of mixed primitives and materials under a sun and a lamp.
void BuildYard() {
    GameObject* camGo = GameObject::Create("Camera");
    camGo->SetTag("MainCamera");
    camGo->GetTransform().SetPosition({0, 18, -30});
    camGo->GetTransform().LookAt(Vec3(0));
    camGo->AddComponent<Camera>()->ClearFlags = CameraClearFlags::SolidColor;
    GameObject* sun = GameObject::Create("Sun");
    sun->GetTransform().SetEulerAngles({50, -30, 0});
    sun->AddComponent<Light>();
    GameObject* lamp = GameObject::Create("Lamp");
    lamp->GetTransform().SetPosition({0, 3, 0});
    auto* point = lamp->AddComponent<Light>();
    point->Type = LightType::Point;
    point->Range = 15;
    const PrimitiveType shapes[] = {PrimitiveType::Box, PrimitiveType::Sphere,
                                    PrimitiveType::Capsule, PrimitiveType::Cylinder};
    std::vector<std::shared_ptr<Mesh>> meshes;
    for (auto s : shapes) meshes.push_back(Mesh::Primitive(s));
    std::vector<std::shared_ptr<Material>> mats;
    for (int i = 0; i < 8; ++i) {
        auto m = Material::Create(i % 4 == 3 ? "Custom/HueShift" : "Mobile/Diffuse");
        m->SetColor(Color(0.3f + 0.09f * i, 0.8f - 0.07f * i, 0.5f, 1));
        m->SetFloat("_HueFactor", 1);
        mats.push_back(m);
    }
    GameObject* ground = GameObject::Create("Ground");
    ground->GetTransform().SetLocalScale(Vec3(5, 1, 5));
    ground->AddComponent<MeshFilter>()->SetMesh(Mesh::Primitive(PrimitiveType::Plane));
    ground->AddComponent<MeshRenderer>()->SetSharedMaterial(mats[0]);
    for (int i = 0; i < 499; ++i) {
        GameObject* go = GameObject::Create("Thing");
        go->GetTransform().SetPosition(
            {float(i % 25) * 1.6f - 20, 0.5f, float(i / 25) * 1.6f - 15});
        go->GetTransform().SetEulerAngles({0, float(i * 37 % 360), 0});
        go->AddComponent<MeshFilter>()->SetMesh(meshes[size_t(i) % meshes.size()]);
        go->AddComponent<MeshRenderer>()->SetSharedMaterial(mats[size_t(i) % mats.size()]);
    }
}

// Argument: samples per pixel (0 = edges not smoothed).
void BM_YardFrameSamples(benchmark::State& state) {
    World w;
    DisplayOptions o;
    o.headless = true;
    o.width = 1280;
    o.height = 720;
    o.samples = int(state.range(0));
    Display::Close();
    Display::Open(o);
    if (Display::IsNull()) {
        state.SkipWithError("no OpenGL");
        return;
    }
    BuildYard();
    Display::RenderFrame();  // uploads
    auto probe = Texture::Create(1, 1);
    for (auto _ : state) {
        Display::RenderFrame();
        // Reading one pixel waits for the frame, so the figure is the whole frame.
        probe->ReadPixels({640, 360, 1, 1}, 0, 0);
        benchmark::DoNotOptimize(probe->RawPixels().data());
    }
    state.counters["samples"] = Display::Samples();
    Display::Close();
}
BENCHMARK(BM_YardFrameSamples)
    ->Arg(0)
    ->Arg(2)
    ->Arg(4)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
