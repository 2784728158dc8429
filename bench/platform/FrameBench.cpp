// Frames as the display draws them: the lit yard of bench_render with and without smoothed
// edges, waited for (so queued frames cannot hide their cost). The CPU figure is the whole
// process's, the software rasteriser's threads included, which the others' load moves less.
#include <benchmark/benchmark.h>

#include "bench/common/LitYard.h"

namespace {

using namespace engine;

// Argument: samples per pixel (0 = edges not smoothed; -1 = the automatic choice, a smoothing
// pass on a software rasteriser).
void BM_YardFrameSamples(benchmark::State& state) {
    World w;
    if (!bench::OpenLitDisplay(state, int(state.range(0)))) return;
    bench::BuildLitYard();
    Display::RenderFrame();  // uploads
    bench::FrameProbe probe;
    for (auto _ : state) {
        Display::RenderFrame();
        probe.Wait();
    }
    state.counters["samples"] = Display::Samples();
    state.counters["smoothed"] = Display::EdgesSmoothed() ? 1 : 0;
    Display::Close();
}
BENCHMARK(BM_YardFrameSamples)
    ->Arg(-1)
    ->Arg(0)
    ->Arg(2)
    ->Arg(4)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

}  // namespace
