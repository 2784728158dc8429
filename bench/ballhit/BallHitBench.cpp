// The ball-hitting page on the headless renderer at 1280x720: one whole frame (the tick and
// the wait for its pixels) while a rally is in flight, and building the page's scene warm.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <vector>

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
               ("puppy-bench-p006-" + std::to_string(::getpid()));
        std::filesystem::remove_all(data);
        engine::HostOptions o;
        o.dataDir = data.string();
        o.assets = PUPPY_ASSET_DIR;
        o.seed = 5;
        host = std::make_unique<engine::TestHost>(o, "P006");
    }
    ~PageHost() {
        host.reset();
        engine::PrefStore::ResetDefault();
        std::filesystem::remove_all(data);
    }
};

double Ms(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since)
        .count();
}

// Ball 4 picked and hit: it flies with its trail, the puppy runs under it, hits it back, the
// bar flashes, the return comes over the court; twelve puppies on the lawn throughout.
void BM_P006FrameDuringARally(benchmark::State& state) {
    std::vector<double> ms, ticks;
    for (auto _ : state) {
        PageHost page;
        if (!page.host->Ok() || engine::Display::IsNull()) {
            state.SkipWithError("no page or no GL");
            return;
        }
        engine::TestHost& h = *page.host;
        h.Seconds(2);
        h.Tap(900, 481);
        h.Seconds(0.5f);
        h.Tap(904, 414);
        h.Seconds(0.5f);
        auto probe = engine::Texture::Create(1, 1);
        double total = 0;
        const int frames = 150;
        for (int i = 0; i < frames; ++i) {
            const auto t0 = std::chrono::steady_clock::now();
            h.Frames(1);
            ticks.push_back(Ms(t0));
            // Reading a pixel waits for the rasteriser, so this is the whole frame.
            probe->ReadPixels({640, 360, 1, 1}, 0, 0);
            benchmark::DoNotOptimize(probe->RawPixels().data());
            const double d = Ms(t0);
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
BENCHMARK(BM_P006FrameDuringARally)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

// Building the page's scene from its file, warm (templates and atlases already cached).
void BM_BuildP006Scene(benchmark::State& state) {
    PageHost page;
    if (!page.host->Ok()) {
        state.SkipWithError("no page");
        return;
    }
    engine::SceneManager::LoadSceneNow("P006");
    page.host->Frames(2);
    for (auto _ : state) {
        benchmark::DoNotOptimize(engine::SceneManager::LoadSceneNow("P006"));
        state.PauseTiming();
        page.host->Frames(1);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BuildP006Scene)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
