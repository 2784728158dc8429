// The road-crossing page as it runs: the scene "P002" in the headless host at 1280x720 with
// thirty lanes in view and their cars, logs and trains moving, while the puppy hops on.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "activities/crossing/trazzle/TzlGameController.h"
#include "activities/crossing/trazzle/TzlPlayer.h"
#include "bench/common/AllocCounter.h"
#include "engine/core/Core.h"
#include "engine/platform/Platform.h"
#include "engine/render/Render.h"
#include "engine/store/PrefStore.h"

namespace {

using engine::GameObject;

struct Run {
    std::unique_ptr<engine::TestHost> host;
    Trazzle::TzlGameController* controller = nullptr;
    Trazzle::TzlPlayer* player = nullptr;
    int frame = 0;

    explicit Run(bool draw) {
        engine::Log::SetConsole(false);
        const auto data = std::filesystem::temp_directory_path() /
                          ("puppy-bench-crossing-" + std::to_string(::getpid()));
        std::filesystem::remove_all(data);
        engine::HostOptions o;
        o.headless = true;
        o.dataDir = data.string();
        o.assets = PUPPY_ASSET_DIR;
        o.seed = 3;
        // Without drawing the frames run on the null renderer: the HUD and the smoothing pass
        // would otherwise still be drawn with every camera off.
        o.draw = draw;
        host = std::make_unique<engine::TestHost>(o, "P002");
        host->Frames(3);
        controller = GameObject::FindObjectOfType<Trazzle::TzlGameController>();
        if (GameObject* p = host->Find("//PlayerBimble"))
            player = p->GetComponent<Trazzle::TzlPlayer>();
        if (!controller || !player) return;
        // An endless course, seen from far enough up to show thirty lanes.
        controller->victoryLane = {};
        controller->precreateLanes = 34;
        controller->deathLineObject = nullptr;
        player->isInvulnerable = true;
        if (GameObject* cam = host->Find("Art/CameraRig/Main Camera")) {
            cam->GetTransform().SetLocalPosition(engine::Vec3(-9, 22, -2));
            cam->GetTransform().SetLocalEulerAngles(engine::Vec3(62, 82, 0));
            if (auto* c = cam->GetComponent<engine::Camera>()) c->FieldOfView = 60;
        }
        if (!draw)
            engine::GameObject::ForEachObject([](GameObject& go) {
                if (auto* c = go.GetComponent<engine::Camera>()) c->SetEnabled(false);
                return true;
            });
        // Forty-five seconds of play first: by then lanes fall behind and are used again, as
        // they are for the rest of a long run.
        for (int i = 0; i < 45 * 60; ++i) Step();
    }
    bool Ok() const { return controller && player; }
    // One frame; the puppy hops on every half second, along its rows.
    void Step() {
        if (++frame % 30 == 0) player->Move(frame % 300 == 0 ? "left" : "forward");
        host->Frames(1);
    }
    int LanesInView() const {
        const float camX = controller->cameraObject->GetTransform().Position().x;
        return int(controller->nextLanePosition - camX) + 9;
    }
};

void BM_CrossingFrame(benchmark::State& state) {
    Run run(state.range(0) != 0);
    if (!run.Ok()) {
        state.SkipWithError("the page did not start");
        return;
    }
    const bench::allocs::Scope allocs;
    int64_t frames = 0;
    for (auto _ : state) {
        run.Step();
        ++frames;
    }
    state.counters["allocs_per_frame"] =
        double(allocs.Count()) / double(std::max<int64_t>(frames, 1));
    state.counters["lanes"] = run.LanesInView();
    state.counters["objects"] = double(GameObject::FindObjectsOfType<engine::Transform>().size());
}
// Arg 1: the whole frame drawn at 1280x720; arg 0: logic, physics and animation alone.
BENCHMARK(BM_CrossingFrame)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->MinTime(5);

// Three minutes of play, lanes made ahead and removed behind all along: the worst frame and
// the 99th percentile, with the allocations of the whole run.
void BM_CrossingThreeMinuteWorstFrame(benchmark::State& state) {
    Run run(true);
    if (!run.Ok()) {
        state.SkipWithError("the page did not start");
        return;
    }
    constexpr int kFrames = 3 * 60 * 60;
    std::vector<double> ms;
    ms.reserve(kFrames);
    const int lanesBefore = run.controller->lanesCreated;
    const bench::allocs::Scope allocs;
    for (auto _ : state) {
        for (int i = 0; i < kFrames; ++i) {
            const auto t0 = std::chrono::steady_clock::now();
            run.Step();
            ms.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                    .count());
        }
    }
    const double perFrame = double(allocs.Count()) / double(std::max<size_t>(ms.size(), 1));
    std::sort(ms.begin(), ms.end());
    state.counters["worst_ms"] = ms.empty() ? 0 : ms.back();
    state.counters["p99_ms"] = ms.empty() ? 0 : ms[ms.size() * 99 / 100];
    state.counters["median_ms"] = ms.empty() ? 0 : ms[ms.size() / 2];
    state.counters["lanes_made"] = run.controller->lanesCreated - lanesBefore;
    state.counters["allocs_per_frame"] = perFrame;
}
BENCHMARK(BM_CrossingThreeMinuteWorstFrame)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
