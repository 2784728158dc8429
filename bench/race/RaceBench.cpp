// The race page on the headless renderer at 1280x720: one whole frame (the tick and the wait
// for its pixels) with the puppy rushing among the obstacles, and building its scene warm.
#include <benchmark/benchmark.h>

#include "activities/race/P008Player.h"
#include "activities/race/P008Scene.h"
#include "bench/common/PageBench.h"

namespace {

// At full speed: a pickup taken, the camera riding along, obstacles and their particles in
// view. The counters give the median and the 90th percentile of a frame.
void BM_P008FrameAtFullSpeed(benchmark::State& state) {
    bench::FrameTimes times;
    for (auto _ : state) {
        bench::PageHost page("P008");
        if (!page.Drawing()) {
            state.SkipWithError("no page or no GL");
            return;
        }
        page.host->Seconds(1);
        page.host->Tap(640, 400);
        page.host->Seconds(3);
        const double frame = times.Run(*page.host, 150);
        auto* player = engine::GameObject::FindObjectOfType<P008Player>();
        state.counters["speed"] = player ? player->CurSpeed : -1;
        state.SetIterationTime(frame);
    }
    times.Report(state);
}
BENCHMARK(BM_P008FrameAtFullSpeed)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

// Building the race scene from its file, warm (templates and atlases already cached).
void BM_P008BuildScene(benchmark::State& state) {
    bench::BuildSceneWarm(state, "P008");
}
BENCHMARK(BM_P008BuildScene)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
