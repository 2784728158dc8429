// One frame of a lit yard: 500 objects of mixed primitives and materials at 1280x720, with
// as many blob shadows projected onto it as the argument says.
#include <benchmark/benchmark.h>

#include "bench/common/LitYard.h"

namespace {

using namespace engine;

void LitSceneFrame(benchmark::State& state, int samples) {
    World w;
    if (!bench::OpenLitDisplay(state, samples)) return;
    bench::BuildLitYard();
    bench::AddShadowProjectors(int(state.range(0)));
    Display::RenderFrame();  // uploads
    bench::FrameProbe probe;
    for (auto _ : state) {
        Display::RenderFrame();
        probe.Wait();
    }
    state.counters["objects"] = 500;
    state.counters["smoothed"] = Display::EdgesSmoothed() ? 1 : 0;
    Display::Close();
}

void BM_LitSceneFrame(benchmark::State& state) {
    LitSceneFrame(state, 0);
}
BENCHMARK(BM_LitSceneFrame)
    ->Arg(0)
    ->Arg(12)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();  // the rasteriser's threads too

// The same frame with the device's own choice of edges: on a software rasteriser, the
// smoothing pass over it (against BM_LitSceneFrame/0, what that pass costs).
void BM_LitSceneFrameSmoothed(benchmark::State& state) {
    LitSceneFrame(state, DisplayOptions::kAutoSamples);
}
BENCHMARK(BM_LitSceneFrameSmoothed)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

}  // namespace

BENCHMARK_MAIN();
