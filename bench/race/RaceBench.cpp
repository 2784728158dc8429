// The race page on the headless renderer at 1280x720: one whole frame (the tick and the wait
// for its pixels) with the puppy rushing among the obstacles, and building its scene warm.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <vector>

#include "activities/race/P008Player.h"
#include "activities/race/P008Scene.h"
#include "engine/core/Core.h"
#include "engine/platform/Platform.h"
#include "engine/render/Render.h"
#include "engine/scene/SceneModule.h"
#include "engine/store/PrefStore.h"

namespace {

struct PageHost {
    std::filesystem::path data;
    std::unique_ptr<engine::TestHost> host;
    PageHost() {
        data = std::filesystem::temp_directory_path() /
               ("puppy-bench-race-" + std::to_string(::getpid()));
        std::filesystem::remove_all(data);
        engine::HostOptions o;
        o.dataDir = data.string();
        o.assets = PUPPY_ASSET_DIR;
        o.seed = 5;
        o.width = 1280;
        o.height = 720;
        host = std::make_unique<engine::TestHost>(o, "P008");
    }
    ~PageHost() {
        host.reset();
        engine::PrefStore::ResetDefault();
        std::filesystem::remove_all(data);
    }
};

// At full speed: a pickup taken, the camera riding along, obstacles and their particles in
// view. The counters give the median and the 90th percentile of a frame.
void BM_P008FrameAtFullSpeed(benchmark::State& state) {
    std::vector<double> ms, ticks;
    for (auto _ : state) {
        PageHost page;
        if (!page.host->Ok() || engine::Display::IsNull()) {
            state.SkipWithError("no page or no GL");
            return;
        }
        page.host->Seconds(1);
        page.host->Tap(640, 400);
        page.host->Seconds(3);
        auto probe = engine::Texture::Create(1, 1);
        double total = 0;
        const int frames = 150;
        for (int i = 0; i < frames; ++i) {
            const auto t0 = std::chrono::steady_clock::now();
            page.host->Frames(1);
            ticks.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                    .count());
            // Reading a pixel waits for the rasteriser, so this is the whole frame.
            probe->ReadPixels({640, 360, 1, 1}, 0, 0);
            benchmark::DoNotOptimize(probe->RawPixels().data());
            const double d =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                    .count();
            ms.push_back(d);
            total += d;
        }
        auto* player = engine::GameObject::FindObjectOfType<P008Player>();
        state.counters["speed"] = player ? player->CurSpeed : -1;
        state.SetIterationTime(total / 1000.0 / frames);
    }
    std::sort(ms.begin(), ms.end());
    std::sort(ticks.begin(), ticks.end());
    if (!ms.empty()) {
        state.counters["tick_median_ms"] = ticks[ticks.size() / 2];
        state.counters["median_ms"] = ms[ms.size() / 2];
        state.counters["p90_ms"] = ms[ms.size() * 9 / 10];
    }
}
BENCHMARK(BM_P008FrameAtFullSpeed)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

// Building the race scene from its file, warm (templates and atlases already cached).
void BM_P008BuildScene(benchmark::State& state) {
    PageHost page;
    if (!page.host->Ok()) {
        state.SkipWithError("no page");
        return;
    }
    engine::SceneManager::LoadSceneNow("P008");
    page.host->Frames(2);
    for (auto _ : state) {
        benchmark::DoNotOptimize(engine::SceneManager::LoadSceneNow("P008"));
        state.PauseTiming();
        page.host->Frames(1);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_P008BuildScene)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
