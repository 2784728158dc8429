// The frisbee page on the headless renderer at 1280x720: one whole frame (the tick and the
// wait for its pixels) while a frisbee flies among a full field of gems, with its trail, the
// hit bursts, the gem counter and the camera following; and building the page's scene warm.
#include <benchmark/benchmark.h>

#include "activities/frisbee/P005Scene.h"
#include "activities/frisbee/P005ThrowObj.h"
#include "bench/common/PageBench.h"
#include "game_model/GameManager.h"

namespace {

struct PageHost : bench::PageHost {
    PageHost() : bench::PageHost("P005") {}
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
    bench::FrameTimes times;
    for (auto _ : state) {
        PageHost page;
        if (!page.Drawing() || !page.Page()) {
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
        state.SetIterationTime(times.Run(*page.host, 90));
        P005Scene* p = page.Page();
        state.counters["in_flight"] = p && p->mTrow && p->mTrow->IsLaunching() ? 1 : 0;
        int gems = 0;
        if (p)
            for (const auto* slots : {&p->StarPos, &p->StableStarPos})
                for (const auto& s : *slots) gems += s && s->GetTransform().ChildCount() > 0;
        state.counters["gems"] = gems;
    }
    times.Report(state);
}
BENCHMARK(BM_P005FrameFrisbeeInFlight)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->UseManualTime();

// Building the page's scene from its file, warm (templates and atlases already cached).
void BM_BuildP005Scene(benchmark::State& state) {
    bench::BuildSceneWarm(state, "P005");
}
BENCHMARK(BM_BuildP005Scene)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
