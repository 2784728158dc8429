// A frame of the title page's weight in a window (run under xvfb-run): drawn, shown and
// waited for, with the process's CPU time per frame beside the wall time.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdlib>

#include "engine/core/Core.h"
#include "engine/render/Render.h"

namespace {

using namespace engine;

// User plus system time of the whole process, every thread included, so only the difference
// between two readings is of use. Whole seconds and microseconds add up separately: 2 s and 500000
// us give 2.5.
double CpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           1e-6 * double(u.ru_utime.tv_usec + u.ru_stime.tv_usec);
}

void BM_WindowFrame(benchmark::State& state) {
    const char* x = std::getenv("DISPLAY");
    if (!(x && *x)) {
        state.SkipWithError("no display (run under xvfb-run)");
        return;
    }
    World w;
    DisplayOptions o;
    o.width = 1280;
    o.height = 720;
    Display::Close();
    Display::Open(o);
    // A headless display is turned down as well, since the frame timed here has to go to a real
    // window.
    if (Display::IsNull() || Display::IsHeadless()) {
        state.SkipWithError("no window");
        return;
    }
    GameObject* camGo = GameObject::Create("Camera");
    camGo->GetTransform().SetPosition({0, 6, -12});
    camGo->GetTransform().LookAt(Vec3(0));
    auto* cam = camGo->AddComponent<Camera>();
    cam->ClearFlags = CameraClearFlags::SolidColor;
    GameObject::Create("Sun")->AddComponent<Light>();
    for (int i = 0; i < 60; ++i) {
        GameObject* go = GameObject::Create("Thing");
        // Ten columns by six rows on the ground plane: i = 37 lands at x = 7 - 5 = 2 and z = 3 - 3
        // = 0.
        go->GetTransform().SetPosition({float(i % 10) - 5, 0, float(i / 10) - 3});
        go->AddComponent<MeshFilter>()->SetMesh(Mesh::Primitive(PrimitiveType::Sphere));
        go->AddComponent<MeshRenderer>()->SetSharedMaterial(Material::Create("Mobile/Diffuse"));
    }
    // One frame drawn and shown before the loop keeps first-use work out of both the wall time and
    // the CPU time.
    Display::RenderFrame();
    Display::Present();
    auto probe = Texture::Create(1, 1);
    const double cpu0 = CpuSeconds();
    for (auto _ : state) {
        Display::RenderFrame();
        Display::Present();
        probe->ReadPixels({0, 0, 1, 1}, 0, 0);  // waits for the frame
        benchmark::DoNotOptimize(probe->RawPixels().data());
    }
    // Seconds to milliseconds per frame: 0.25 s of CPU over 50 frames gives 5. The floor of 1
    // keeps the division valid with no iterations.
    state.counters["cpu_ms_per_frame"] =
        1000.0 * (CpuSeconds() - cpu0) / double(std::max<int64_t>(state.iterations(), 1));
    Display::Close();
}
// Wall time decides how many iterations run, because a thread waiting for its frame uses little
// CPU.
BENCHMARK(BM_WindowFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
