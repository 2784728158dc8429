// The yard at 1280x720 with its twelve puppies roaming, one selected, the info box and bars
// shown: a whole frame waiting for the pixels, the same frame without drawing, and building
// the scene. Allocations are counted on the main thread inside the frames: the game's, and
// apart from them those of the drawing hook (FrameAllocs).
#include <benchmark/benchmark.h>

#include <filesystem>

#include "bench/common/FrameAllocs.h"
#include "engine/core/Core.h"
#include "engine/platform/Platform.h"
#include "engine/render/Render.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/SceneModule.h"
#include "engine/store/PrefStore.h"
#include "framework/app/PBase.h"
#include "home/world/MainScene.h"

namespace {

using engine::TestHost;

std::unique_ptr<TestHost>& HostSlot() {
    static std::unique_ptr<TestHost> host;
    return host;
}

// One yard for every benchmark: data in a folder of its own, play begun, a puppy selected.
TestHost& Yard() {
    std::unique_ptr<TestHost>& host = HostSlot();
    if (host) return *host;
    const auto data = std::filesystem::temp_directory_path() / "puppy-bench-home";
    std::filesystem::remove_all(data);
    engine::HostOptions o;
    o.dataDir = data.string();
    o.assets = PUPPY_ASSET_DIR;
    o.width = 1280;
    o.height = 720;
    host = std::make_unique<TestHost>(o, "Main");
    for (int i = 0; i < 600; ++i) {
        host->Frames(1);
        engine::GameObject* page = host->Find("MainScene");
        auto* yard = page ? page->GetComponent<MainScene>() : nullptr;
        if (yard && yard->GameInited() && !PBase::IsLoading) break;
    }
    host->Seconds(3);  // the puppies are roaming, the boxes have slid in
    return *host;
}

void BM_YardFrame(benchmark::State& state) {
    TestHost& host = Yard();
    auto probe = engine::Texture::Create(1, 1);
    host.Frames(10);
    bench::FrameAllocs allocs;
    int64_t frames = 0;
    const uint64_t tris0 = engine::RenderSystem::TrianglesListed();
    for (auto _ : state) {
        allocs.Count([&] { host.Frames(1); });
        // Reading a pixel waits for the rasteriser: the figure is the whole frame.
        probe->ReadPixels({640, 360, 1, 1}, 0, 0);
        benchmark::DoNotOptimize(probe->RawPixels().data());
        ++frames;
    }
    state.counters["allocs_per_frame"] = double(allocs.Logic()) / double(frames);
    state.counters["draw_allocs_per_frame"] = double(allocs.Drawing()) / double(frames);
    // Load-independent: what the rasteriser is handed per frame, every camera together.
    state.counters["tris_per_frame"] =
        double(engine::RenderSystem::TrianglesListed() - tris0) / double(frames);
}
BENCHMARK(BM_YardFrame)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_YardFrameNoDrawing(benchmark::State& state) {
    TestHost& host = Yard();
    std::vector<engine::Camera*> cams = engine::Camera::AllCameras();
    for (engine::Camera* c : cams) c->SetEnabled(false);
    host.Frames(10);
    bench::FrameAllocs allocs;
    int64_t frames = 0;
    for (auto _ : state) {
        allocs.Count([&] { host.Frames(1); });
        ++frames;
    }
    state.counters["allocs_per_frame"] = double(allocs.Logic()) / double(frames);
    state.counters["draw_allocs_per_frame"] = double(allocs.Drawing()) / double(frames);
    for (engine::Camera* c : cams) c->SetEnabled(true);
}
BENCHMARK(BM_YardFrameNoDrawing)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The engine's part of the switch: reading (cached), building and waking the scene.
void BM_BuildMainScene(benchmark::State& state) {
    Yard();
    for (auto _ : state) {
        engine::Scene* s = engine::SceneManager::LoadSceneNow("Main");
        benchmark::DoNotOptimize(s);
    }
}
BENCHMARK(BM_BuildMainScene)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The yard goes before the process's statics do.
    HostSlot().reset();
    return 0;
}
