// The dress-up page on the headless renderer at 1280x720: the change of a dress as the
// chest makes it when an entry is tapped, followed by a recolour from the wheel, and the
// frame that draws the puppy in it. PUPPY_NO_DRAWING=1 times the change alone (for
// instruction counts under callgrind).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "activities/dressup/DressChest.h"
#include "activities/dressup/DressChestItem.h"
#include "activities/dressup/DressUpScene.h"
#include "bench/common/PageBench.h"
#include "engine/render/Render.h"

namespace {

using Location = game_model::Animal::DressLocation;
using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct DressHost : bench::PageHost {
    DressHost() : bench::PageHost("DressUp") {}
    DressChest* Chest() const {
        engine::GameObject* go = host->Find("DressUp");
        auto* page = go ? go->GetComponent<DressUpScene>() : nullptr;
        return page ? page->mDressChest.Get() : nullptr;
    }
};

struct FrameClock {
    // A whole frame, its tick and the wait for its pixels; nothing is drawn without a display.
    void Frame(engine::TestHost& host, std::vector<double>& ticks, std::vector<double>& frames) {
        const auto t0 = Clock::now();
        host.Frames(1);
        ticks.push_back(MsSince(t0));
        if (engine::Display::IsNull()) return;
        probe->ReadPixels({640, 360, 1, 1}, 0, 0);
        benchmark::DoNotOptimize(probe->RawPixels().data());
        frames.push_back(MsSince(t0));
    }
    std::shared_ptr<engine::Texture> probe = engine::Texture::Create(1, 1);
};

// One change: the next hat of the tab put on (saved, the change sparkle, the entries marked,
// the wheel shown, the Ok button's sparkle), then a colour of the wheel, saved. When it
// returns the puppy wears the hat in that colour; the next frame draws it, timed apart and
// next to a frame without a change.
void BM_DressUpChangeDress(benchmark::State& state) {
    DressHost page;
    page.host->Seconds(2);  // the chest in, on the Hat tab
    DressChest* chest = page.Chest();
    if (chest == nullptr || chest->mDressElements[Location::Hat].Items.size() < 2) {
        state.SkipWithError("no page");
        return;
    }
    const auto& hats = chest->mDressElements[Location::Hat].Items;
    // The first wear of each hat builds it on the puppy; timed apart, then every hat is warm.
    std::vector<double> first;
    for (const auto& hat : hats) {
        const auto t0 = Clock::now();
        chest->OnDressSelected(hat.Get());
        first.push_back(MsSince(t0));
        page.host->Frames(2);
    }
    page.host->Seconds(3);  // the wheel's first-time roll is over
    FrameClock clock;
    std::vector<double> changes, idleTicks, idleFrames, ticks, frames;
    size_t next = 0;
    int colour = 1;
    for (auto _ : state) {
        clock.Frame(*page.host, idleTicks, idleFrames);
        DressChestItem* entry = hats[next].Get();
        if (entry->IsSelected()) entry = hats[next = (next + 1) % hats.size()].Get();
        next = (next + 1) % hats.size();
        const auto t0 = Clock::now();
        chest->OnDressSelected(entry);
        chest->ChangeDressColor(colour);
        const double change = MsSince(t0);
        changes.push_back(change);
        state.SetIterationTime(change / 1000.0);
        clock.Frame(*page.host, ticks, frames);
        colour = colour % (DressChest::kSegments - 1) + 1;
        page.host->Frames(20);  // the fades and sparkles play out between changes
    }
    state.counters["change_median_ms"] = Median(changes);
    state.counters["first_wear_median_ms"] = Median(first);
    state.counters["first_wear_max_ms"] = *std::max_element(first.begin(), first.end());
    state.counters["tick_after_median_ms"] = Median(ticks);
    state.counters["tick_idle_median_ms"] = Median(idleTicks);
    if (!frames.empty()) {
        state.counters["frame_after_median_ms"] = Median(frames);
        state.counters["frame_idle_median_ms"] = Median(idleFrames);
    }
}
BENCHMARK(BM_DressUpChangeDress)->Unit(benchmark::kMillisecond)->Iterations(60)->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
