// The frisbee page on the headless renderer at 1280x720: one whole frame (the tick and the
// wait for its pixels) while a frisbee flies among a full field of gems, with its trail, the
// hit bursts, the gem counter and the camera following; and building the page's scene warm.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <vector>

#include "activities/frisbee/P005Scene.h"
#include "activities/frisbee/P005ThrowObj.h"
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
    PageHost() {
        data = std::filesystem::temp_directory_path() /
               ("puppy-bench-p005-" + std::to_string(::getpid()));
        std::filesystem::remove_all(data);
        engine::HostOptions o;
        o.dataDir = data.string();
        o.assets = PUPPY_ASSET_DIR;
        o.seed = 5;
        host = std::make_unique<engine::TestHost>(o, "P005");
    }
    ~PageHost() {
        host.reset();
        engine::PrefStore::ResetDefault();
        std::filesystem::remove_all(data);
    }
    P005Scene* Page() const {
        engine::GameObject* go = host->Find("P005");
        return go ? go->GetComponent<P005Scene>() : nullptr;
    }
    // Throws once from the first frisbee, aiming at the emit area ahead and up.
    void ThrowOnce() {
        host->Seconds(1.5f);
        host->Tap(355, 600);
        host->Seconds(0.5f);
        host->Tap("@UI Root/Screen_BottomRight/GameIcon");
        host->Seconds(3.2f);
        host->Press(900, 260);
        host->Frames(2);
        host->Release(900, 260);
    }
};

// Every slot filled (three throws in), then the fourth frisbee in flight through them.
void BM_P005FrameFrisbeeInFlight(benchmark::State& state) {
    std::vector<double> ms, ticks;
    for (auto _ : state) {
        PageHost page;
        if (!page.host->Ok() || engine::Display::IsNull() || !page.Page()) {
            state.SkipWithError("no page or no GL");
            return;
        }
        for (int i = 0; i < 3; ++i) {
            page.ThrowOnce();
            page.host->Seconds(6);
        }
        page.host->Seconds(4);  // the last refill
        page.ThrowOnce();
        page.host->Seconds(1.2f);  // launched, the camera following
        auto probe = engine::Texture::Create(1, 1);
        double total = 0;
        const int frames = 90;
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
        P005Scene* p = page.Page();
        state.counters["in_flight"] = p && p->mTrow && p->mTrow->IsLaunching() ? 1 : 0;
        int gems = 0;
        if (p)
            for (const auto* slots : {&p->StarPos, &p->StableStarPos})
                for (const auto& s : *slots) gems += s && s->GetTransform().ChildCount() > 0;
        state.counters["gems"] = gems;
    }
    std::sort(ms.begin(), ms.end());
    std::sort(ticks.begin(), ticks.end());
    if (!ms.empty()) {
        state.counters["tick_median_ms"] = ticks[ticks.size() / 2];
        state.counters["median_ms"] = ms[ms.size() / 2];
        state.counters["p90_ms"] = ms[ms.size() * 9 / 10];
    }
}
BENCHMARK(BM_P005FrameFrisbeeInFlight)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->UseManualTime();

// Building the page's scene from its file, warm (templates and atlases already cached).
void BM_BuildP005Scene(benchmark::State& state) {
    PageHost page;
    if (!page.host->Ok()) {
        state.SkipWithError("no page");
        return;
    }
    engine::SceneManager::LoadSceneNow("P005");
    page.host->Frames(2);
    for (auto _ : state) {
        benchmark::DoNotOptimize(engine::SceneManager::LoadSceneNow("P005"));
        state.PauseTiming();
        page.host->Frames(1);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BuildP005Scene)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
