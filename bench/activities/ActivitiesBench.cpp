// The activity pages on the headless renderer at 1280x720: one whole frame (the tick and the
// wait for its pixels) at each page's busiest moment, and building each page's scene warm.
#include <benchmark/benchmark.h>

#include "activities/cups/P004Scene.h"
#include "activities/feeding/P003Scene.h"
#include "bench/common/PageBench.h"
#include "game_model/GameManager.h"

namespace {

// Times `frames` frames after `setup` has brought the page to its busiest moment.
template <class Setup>
void TimeFrames(benchmark::State& state, const char* scene, int frames, Setup setup) {
    bench::FrameTimes times;
    for (auto _ : state) {
        bench::PageHost page(scene);
        if (!page.Drawing()) {
            state.SkipWithError("no page or no GL");
            return;
        }
        game_model::GameManager::Instance().SetGemCount(1000);
        setup(*page.host);
        state.SetIterationTime(times.Run(*page.host, frames));
    }
    times.Report(state);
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

void BM_BuildPageScene(benchmark::State& state, const char* scene) {
    bench::BuildSceneWarm(state, scene);
}
BENCHMARK_CAPTURE(BM_BuildPageScene, P003, "P003")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BuildPageScene, P004, "P004")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
