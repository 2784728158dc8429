// The activity pages on the headless renderer at 1280x720: one whole frame (the tick and the
// wait for its pixels) at each page's busiest moment, and building each page's scene warm.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <vector>

#include "activities/cups/P004Scene.h"
#include "activities/feeding/P003Scene.h"
#include "engine/core/Core.h"
#include "engine/platform/Platform.h"
#include "engine/render/Render.h"
#include "engine/scene/SceneModule.h"
#include "engine/store/PrefStore.h"
#include "game_model/GameManager.h"

namespace {

struct PageHost {
    std::filesystem::path data;
    std::unique_ptr<engine::TestHost> host;
    explicit PageHost(const char* scene) {
        data = std::filesystem::temp_directory_path() /
               ("puppy-bench-act-" + std::to_string(::getpid()));
        std::filesystem::remove_all(data);
        engine::HostOptions o;
        o.dataDir = data.string();
        o.assets = PUPPY_ASSET_DIR;
        o.seed = 5;
        host = std::make_unique<engine::TestHost>(o, scene);
        game_model::GameManager::Instance().SetGemCount(1000);
    }
    ~PageHost() {
        host.reset();
        engine::PrefStore::ResetDefault();
        std::filesystem::remove_all(data);
    }
};

// Times `frames` frames after `setup` has brought the page to its busiest moment; the
// counters give the median and the 90th percentile of a frame.
template <class Setup>
void TimeFrames(benchmark::State& state, const char* scene, int frames, Setup setup) {
    std::vector<double> ms, ticks;
    for (auto _ : state) {
        PageHost page(scene);
        if (!page.host->Ok() || engine::Display::IsNull()) {
            state.SkipWithError("no page or no GL");
            return;
        }
        setup(*page.host);
        auto probe = engine::Texture::Create(1, 1);
        double total = 0;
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

// A meal in full swing: the food landed, the puppy running and eating, its sparkles, the
// experience icon flying, the picker sliding.
void BM_P003FrameDuringAMeal(benchmark::State& state) {
    TimeFrames(state, "P003", 150, [](engine::TestHost& h) {
        h.Seconds(1.5f);
        h.Tap("@//Food005");
        h.Seconds(0.9f);
    });
}
BENCHMARK(BM_P003FrameDuringAMeal)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

// The shuffle: a pair of cups turning, the hint bubble up.
void BM_P004FrameDuringTheShuffle(benchmark::State& state) {
    TimeFrames(state, "P004", 180, [](engine::TestHost& h) { h.Seconds(2.3f); });
}
BENCHMARK(BM_P004FrameDuringTheShuffle)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseManualTime();

// Building a page's scene from its file, warm (templates and atlases already cached).
void BM_BuildPageScene(benchmark::State& state, const char* scene) {
    PageHost page(scene);
    if (!page.host->Ok()) {
        state.SkipWithError("no page");
        return;
    }
    engine::SceneManager::LoadSceneNow(scene);
    page.host->Frames(2);
    for (auto _ : state) {
        benchmark::DoNotOptimize(engine::SceneManager::LoadSceneNow(scene));
        state.PauseTiming();
        page.host->Frames(1);
        state.ResumeTiming();
    }
}
BENCHMARK_CAPTURE(BM_BuildPageScene, P003, "P003")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BuildPageScene, P004, "P004")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
