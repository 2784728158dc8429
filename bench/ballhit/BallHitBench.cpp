// The ball-hitting page on the headless renderer at 1280x720: one whole frame (the tick and
// the wait for its pixels) while a rally is in flight, and building the page's scene warm.
#include <benchmark/benchmark.h>

#include "bench/common/PageBench.h"

namespace {

// Ball 4 picked and hit: it flies with its trail, the puppy runs under it, hits it back, the
// bar flashes, the return comes over the court; twelve puppies on the lawn throughout.
void BM_P006FrameDuringARally(benchmark::State& state) {
    bench::FrameTimes times;
    for (auto _ : state) {
        bench::PageHost page("P006");
        if (!page.Drawing()) {
            state.SkipWithError("no page or no GL");
            return;
        }
        engine::TestHost& h = *page.host;
        h.Seconds(2);
        h.Tap(900, 481);
        h.Seconds(0.5f);
        h.Tap(904, 414);
        h.Seconds(0.5f);
        state.SetIterationTime(times.Run(h, 150));
    }
    times.Report(state);
}
BENCHMARK(BM_P006FrameDuringARally)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

// Building the page's scene from its file, warm (templates and atlases already cached).
void BM_BuildP006Scene(benchmark::State& state) {
    bench::BuildSceneWarm(state, "P006");
}
BENCHMARK(BM_BuildP006Scene)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
