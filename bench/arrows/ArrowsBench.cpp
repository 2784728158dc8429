// The arrow-swipe page on the headless renderer at 1280x720: one whole frame (the tick and
// the wait for its pixels) at its busiest moments, and building its scene warm.
#include <benchmark/benchmark.h>

#include <string>

#include "activities/arrows/P007Scene.h"
#include "bench/common/PageBench.h"
#include "framework/ui/DragObject.h"
#include "game_model/GameManager.h"

namespace {

struct PageHost : bench::PageHost {
    PageHost() : bench::PageHost("P007") {}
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
    bench::FrameTimes times;
    for (auto _ : state) {
        PageHost page;
        if (!page.Drawing() || !page.WaitForRow()) {
            state.SkipWithError("no page, no GL or no row");
            return;
        }
        setup(page);
        state.SetIterationTime(times.Run(*page.host, frames));
    }
    times.Report(state);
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
    bench::BuildSceneWarm(state, "P007");
}
BENCHMARK(BM_BuildP007Scene)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
