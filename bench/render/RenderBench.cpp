// One frame of a lit yard: 500 objects of mixed primitives and materials at 1280x720, with
// as many blob shadows projected onto it as the argument says.
#include <benchmark/benchmark.h>

#include "bench/common/LitYard.h"

namespace {

using namespace engine;

void BM_LitSceneFrame(benchmark::State& state) {
    World w;
    if (!bench::OpenLitDisplay(state)) return;
    bench::BuildLitYard();
    bench::AddShadowProjectors(int(state.range(0)));
    Display::RenderFrame();  // uploads
    bench::FrameProbe probe;
    for (auto _ : state) {
        Display::RenderFrame();
        probe.Wait();
    }
    state.counters["objects"] = 500;
    Display::Close();
}
BENCHMARK(BM_LitSceneFrame)
    ->Arg(0)
    ->Arg(12)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();  // the rasteriser's threads too

}  // namespace

BENCHMARK_MAIN();
