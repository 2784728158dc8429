// The title page on the headless renderer at 1280x720 with its edges smoothed, as the game
// opens it: one whole frame (the tick and the wait for its pixels) once the puppy has run in
// and the play button pulses.
#include <benchmark/benchmark.h>

#include "bench/common/PageBench.h"

namespace {

void BM_TitleFrame(benchmark::State& state) {
    bench::FrameTimes times;
    for (auto _ : state) {
        bench::PageHost page("Home");
        if (!page.Drawing()) {
            state.SkipWithError("no page or no GL");
            return;
        }
        page.host->Seconds(4);
        state.SetIterationTime(times.Run(*page.host, 150));
        state.counters["smoothed"] = engine::Display::EdgesSmoothed() ? 1 : 0;
    }
    times.Report(state);
}
BENCHMARK(BM_TitleFrame)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
