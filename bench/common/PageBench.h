#pragma once
// What the page benchmarks share: a headless game on one page over a data folder of its own,
// whole frames of it timed (the tick and the wait for its pixels) with their median and 90th
// percentile and the heap allocations the game made in them, and building a page's scene warm.
// PUPPY_NO_DRAWING=1 runs the same frames on the null renderer: their allocations are the
// game's logic alone, and the difference to a drawn run is the drawing's.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bench/common/FrameAllocs.h"
#include "engine/core/Core.h"
#include "engine/platform/Platform.h"
#include "engine/render/Render.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/SceneModule.h"
#include "engine/store/PrefStore.h"

namespace bench {

struct PageHost {
    explicit PageHost(const std::string& scene, uint64_t seed = 5) {
        data = std::filesystem::temp_directory_path() /
               ("puppy-bench-" + scene + "-" + std::to_string(::getpid()));
        std::filesystem::remove_all(data);
        engine::HostOptions o;
        o.dataDir = data.string();
        o.assets = PUPPY_ASSET_DIR;
        o.seed = seed;
        host = std::make_unique<engine::TestHost>(o, scene);
    }
    ~PageHost() {
        host.reset();
        engine::PrefStore::ResetDefault();
        std::filesystem::remove_all(data);
    }
    PageHost(const PageHost&) = delete;
    PageHost& operator=(const PageHost&) = delete;
    // The page is up and draws, or PUPPY_NO_DRAWING asked for its frames without pixels.
    bool Drawing() const {
        return host->Ok() && (!engine::Display::IsNull() || DrawingTurnedOff());
    }
    static bool DrawingTurnedOff() {
        const char* v = std::getenv("PUPPY_NO_DRAWING");
        return v && *v && std::string_view(v) != "0";
    }

    std::filesystem::path data;
    std::unique_ptr<engine::TestHost> host;
};

// Frame times gathered over a benchmark's iterations, with the allocations made on this thread
// inside the frames (not in the wait for the pixels, nor in `before`): the game's, and apart
// from them the drawing hook's.
class FrameTimes {
public:
    // Runs `frames` whole frames, `before(i)` ahead of frame i untimed; gives their mean in
    // seconds, for SetIterationTime.
    double Run(engine::TestHost& host, int frames,
               const std::function<void(int)>& before = nullptr) {
        // Reading a pixel waits for the rasteriser, so a figure is the whole frame. Made
        // here: each host has a display of its own.
        const auto probe = engine::Texture::Create(1, 1);
        mMs.reserve(mMs.size() + size_t(std::max(frames, 0)));
        mTicks.reserve(mTicks.size() + size_t(std::max(frames, 0)));
        bench::FrameAllocs allocs;
        const uint64_t tris0 = engine::RenderSystem::TrianglesListed();
        double total = 0;
        for (int i = 0; i < frames; ++i) {
            if (before) before(i);
            const auto t0 = std::chrono::steady_clock::now();
            allocs.Count([&] { host.Frames(1); });
            mTicks.push_back(Ms(t0));
            probe->ReadPixels({640, 360, 1, 1}, 0, 0);
            benchmark::DoNotOptimize(probe->RawPixels().data());
            const double d = Ms(t0);
            mMs.push_back(d);
            total += d;
        }
        mAllocs += allocs.Logic();
        mDrawAllocs += allocs.Drawing();
        mTriangles += engine::RenderSystem::TrianglesListed() - tris0;
        return total / 1000.0 / std::max(frames, 1);
    }
    void Report(benchmark::State& state) {
        if (mMs.empty()) return;
        std::sort(mMs.begin(), mMs.end());
        std::sort(mTicks.begin(), mTicks.end());
        state.counters["tick_median_ms"] = mTicks[mTicks.size() / 2];
        state.counters["median_ms"] = mMs[mMs.size() / 2];
        state.counters["p90_ms"] = mMs[mMs.size() * 9 / 10];
        state.counters["allocs_per_frame"] = double(mAllocs) / double(mMs.size());
        state.counters["draw_allocs_per_frame"] = double(mDrawAllocs) / double(mMs.size());
        // Load-independent: what the rasteriser is handed per frame, every camera together.
        state.counters["tris_per_frame"] = double(mTriangles) / double(mMs.size());
    }

private:
    static double Ms(std::chrono::steady_clock::time_point since) {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since)
            .count();
    }
    std::vector<double> mMs, mTicks;
    int64_t mAllocs = 0, mDrawAllocs = 0;
    uint64_t mTriangles = 0;
};

// Building a page's scene from its file, warm (templates, models and atlases cached).
inline void BuildSceneWarm(benchmark::State& state, const char* scene) {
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

}  // namespace bench
