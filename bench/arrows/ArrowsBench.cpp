// The arrow-swipe page on the headless renderer at 1280x720: one whole frame (the tick and
// the wait for its pixels) at its busiest moments, and building its scene warm.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "activities/arrows/P007Scene.h"
#include "engine/core/Core.h"
#include "engine/platform/Platform.h"
#include "engine/render/Render.h"
#include "engine/scene/SceneModule.h"
#include "engine/store/PrefStore.h"
#include "framework/ui/DragObject.h"
#include "game_model/GameManager.h"

namespace {

struct PageHost {
    std::filesystem::path data;
    std::unique_ptr<engine::TestHost> host;
    PageHost() {
        data = std::filesystem::temp_directory_path() /
               ("puppy-bench-arrows-" + std::to_string(::getpid()));
        std::filesystem::remove_all(data);
        engine::HostOptions o;
        o.dataDir = data.string();
        o.assets = PUPPY_ASSET_DIR;
        o.seed = 5;
        o.width = 1280;
        o.height = 720;
        host = std::make_unique<engine::TestHost>(o, "P007");
    }
    ~PageHost() {
        host.reset();
        engine::PrefStore::ResetDefault();
        std::filesystem::remove_all(data);
    }
    P007Scene* Page() const {
        engine::GameObject* go = engine::GameObject::Find("P007");
        return go ? go->GetComponent<P007Scene>() : nullptr;
    }
    bool WaitForRow() {
        for (int i = 0; i < 600; ++i) {
            P007Scene* p = Page();
            if (p && p->mDragFly && p->mDragFly->GetGameObject().ActiveSelf() &&
                int(p->ArrowDirIDs.size()) == p->mCurrArrowCount)
                return true;
            host->Frames(1);
        }
        return false;
    }
    // Swipes the whole row on the strip, each the right way.
    void SwipeRow() {
        const std::vector<int> row = Page()->ArrowDirIDs;
        for (int dir : row) {
            const int dx = dir == P007Scene::Right ? 200 : dir == P007Scene::Left ? -200 : 0;
            const int dy = dir == P007Scene::Down ? 200 : dir == P007Scene::Up ? -200 : 0;
            host->Drag(std::to_string(640 - dx / 2) + "," + std::to_string(300 - dy / 2),
                       std::to_string(640 + dx / 2) + "," + std::to_string(300 + dy / 2), 0.15f);
            host->Frames(2);
        }
    }
};

template <class Setup>
void TimeFrames(benchmark::State& state, int frames, Setup setup) {
    std::vector<double> ms, ticks;
    for (auto _ : state) {
        PageHost page;
        if (!page.host->Ok() || engine::Display::IsNull() || !page.WaitForRow()) {
            state.SkipWithError("no page, no GL or no row");
            return;
        }
        setup(page);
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

// A finished row: the gems flying to the counter, the puppy's hop, eleven bystanders, then
// the next row fading in.
void BM_P007FrameAfterARow(benchmark::State& state) {
    TimeFrames(state, 120, [](PageHost& p) { p.SwipeRow(); });
}
BENCHMARK(BM_P007FrameAfterARow)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

// The win: the last row's gems, the finish cheer, the strip sliding out, the curtain.
void BM_P007FrameAtTheWin(benchmark::State& state) {
    TimeFrames(state, 150, [](PageHost& p) {
        p.Page()->mCurrFlyTime = P007Scene::kRows - 1;
        p.SwipeRow();
    });
}
BENCHMARK(BM_P007FrameAtTheWin)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

// Building the page's scene from its file, warm (templates, models and atlases cached).
void BM_BuildP007Scene(benchmark::State& state) {
    PageHost page;
    if (!page.host->Ok()) {
        state.SkipWithError("no page");
        return;
    }
    engine::SceneManager::LoadSceneNow("P007");
    page.host->Frames(2);
    for (auto _ : state) {
        benchmark::DoNotOptimize(engine::SceneManager::LoadSceneNow("P007"));
        state.PauseTiming();
        page.host->Frames(1);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BuildP007Scene)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
