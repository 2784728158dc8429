// The crowd demo on the headless renderer at 1280x720: a whole frame (the tick and the wait
// for its pixels) with the shared projector shadow drawn each way, and the cost of listing
// the units in the shadow's view into its command buffer, per unit.
#include <benchmark/benchmark.h>

#include "bench/common/PageBench.h"
#include "effects/components/ProjectorShadow.h"
#include "engine/input/Input.h"
#include "framework/components/SceneComponents.h"

namespace {

effects::ProjectorShadow* Shadow(engine::TestHost& host) {
    engine::GameObject* g = host.Find("Crowd Root/Shadow Projector");
    return g ? g->GetComponent<effects::ProjectorShadow>() : nullptr;
}

// Arg 0: casters by layer with the replacement shader; 1: the command buffer of units in view.
void BM_CrowdFrame(benchmark::State& state) {
    bench::FrameTimes times;
    for (auto _ : state) {
        bench::PageHost page("EffectsCrowd");
        if (!page.Drawing()) {
            state.SkipWithError("no page or no GL");
            return;
        }
        page.host->Frames(10);
        if (state.range(0) == 1) page.host->RunScriptText("key space\nframes 2");
        auto* shadow = Shadow(*page.host);
        if (!shadow || shadow->mUseCommandBuf != (state.range(0) == 1)) {
            state.SkipWithError("no shadow in the asked mode");
            return;
        }
        page.host->Frames(30);
        state.SetIterationTime(times.Run(*page.host, 120));
    }
    times.Report(state);
}
BENCHMARK(BM_CrowdFrame)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->UseManualTime();

// N units inside the shadow's view (the rest removed): one fill of the command buffer.
void BM_CrowdCommandBufferFill(benchmark::State& state) {
    const auto n = size_t(state.range(0));
    bench::PageHost page("EffectsCrowd");
    if (!page.host->Ok()) {
        state.SkipWithError("no page");
        return;
    }
    page.host->Frames(3);
    page.host->RunScriptText("key space\nframes 2");
    auto* shadow = Shadow(*page.host);
    auto* units = UnitManager::Instance;
    if (!shadow || !units || !shadow->CommandBuf()) {
        state.SkipWithError("no shadow or units");
        return;
    }
    const auto& list = units->UnitList();
    for (size_t i = 0; i < list.size(); ++i) {
        if (i >= n) {
            engine::Object::DestroyImmediate(list[i].Get());
            continue;
        }
        // A grid of units around the followed anchor, all in view.
        list[i]->GetTransform().SetPosition(
            engine::Vec3(float(i % 15) * 2.5f - 17, 0, float(i / 15) * 2.5f - 17));
    }
    page.host->Frames(1);
    for (auto _ : state) {
        shadow->FillCommandBuffer();
        benchmark::DoNotOptimize(shadow->CommandBuf()->DrawCount());
    }
    const double per = double(shadow->CommandBuf()->DrawCount()) / double(n);
    state.counters["draws_per_unit"] = per;
    state.counters["per_unit"] =
        benchmark::Counter(double(state.iterations()) * double(n),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CrowdCommandBufferFill)->Arg(50)->Arg(100)->Arg(200)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
