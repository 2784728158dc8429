// The yard "Main" at 1280x720 with its puppies roaming, with no building placed and with 100
// placed (a mix of every row of the building table, each where it fits, loaded from the saved
// layout at the yard's start as a player's return would): a whole frame waiting for the
// pixels, in the yard's own view and in the fly view that shows the buildings, and the same
// frame without drawing.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "bench/common/PageBench.h"
#include "engine/core/Core.h"
#include "engine/platform/Platform.h"
#include "engine/render/Render.h"
#include "engine/scene/SceneModule.h"
#include "framework/app/PBase.h"
#include "game_model/UserData.h"
#include "game_model/tables/BuildingTemplate.h"
#include "home/building/BuildingMap.h"
#include "home/world/MainScene.h"

namespace {

bool YardUp(engine::TestHost& host) {
    for (int i = 0; i < 600; ++i) {
        host.Frames(1);
        engine::GameObject* page = host.Find("MainScene");
        auto* yard = page ? page->GetComponent<MainScene>() : nullptr;
        if (yard && yard->GameInited() && !PBase::IsLoading) return true;
    }
    return false;
}

BuildingMap* Map(engine::TestHost& host) {
    engine::GameObject* go = host.Find("//Building");
    return go ? go->GetComponent<BuildingMap>() : nullptr;
}

// Places up to `count` buildings, cycling through the table's rows, each in the first free
// spot from the front; saves the layout and starts the yard again so it loads it.
int PlaceAndReload(engine::TestHost& host, int count) {
    BuildingMap* map = Map(host);
    if (map == nullptr || count == 0) return 0;
    const auto rows = game_model::BuildingTemplate::Lis();
    int placed = 0, tries = 0;
    for (size_t r = 0; placed < count && tries < 4000; ++r, ++tries) {
        const auto& row = *rows[r % rows.size()];
        BuildingUnit* unit = map->CreateBuildingUnit(std::stoi(row.key), int(r % 2));
        if (unit == nullptr) continue;
        bool done = false;
        for (int z = 0; z < map->ZAxisUnitNumber && !done; ++z)
            for (int x = 0; x < map->XAxisUnitNumber && !done; ++x)
                if (map->CanPlaceBuildUnit(*unit, {x, z})) {
                    map->PlaceBuildUnit(*unit, {x, z}, true);
                    done = true;
                }
        if (done)
            ++placed;
        else
            engine::Object::DestroyImmediate(&unit->GetGameObject());
    }
    game_model::UserData::Instance().SetValue(BuildingMap::kArchivesKey, map->ArchivesText());
    engine::SceneManager::LoadScene("Main");
    host.Frames(2);
    YardUp(host);
    return placed;
}

struct Yard {
    bench::PageHost page{"Main"};
    int placed = 0;
    // fly: the view from above, the one that shows the buildings (the yard's own view puts
    // the building map away).
    explicit Yard(int count, bool fly = false) {
        YardUp(*page.host);
        placed = PlaceAndReload(*page.host, count);
        if (fly) {
            engine::GameObject* go = page.host->Find("MainScene");
            if (auto* yard = go ? go->GetComponent<MainScene>() : nullptr)
                yard->SetSceneStage(MainScene::SceneStage::Fly);
        }
        page.host->Seconds(3);  // the puppies are roaming, the boxes have slid in
        if (BuildingMap* map = Map(*page.host)) placed = int(map->mBuildingUnits.size());
    }
};

// Drawn frames of the yard with range(0) buildings placed, in its own view or the fly view.
void DrawnYardFrames(benchmark::State& state, bool fly) {
    Yard yard(int(state.range(0)), fly);
    if (!yard.page.Drawing()) {
        state.SkipWithError("no OpenGL");
        return;
    }
    bench::FrameTimes times;
    times.Run(*yard.page.host, 10);
    bench::FrameTimes kept;
    for (auto _ : state) state.SetIterationTime(kept.Run(*yard.page.host, 1));
    kept.Report(state);
    state.counters["placed"] = yard.placed;
}

void DrawnYardSettings(benchmark::internal::Benchmark* b) {
    b->Arg(0)
        ->Arg(100)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->MeasureProcessCPUTime()
        ->Iterations(300)
        ->Repetitions(5)
        ->ReportAggregatesOnly(true);
}

void BM_YardFrameWithBuildings(benchmark::State& state) {
    DrawnYardFrames(state, false);
}
BENCHMARK(BM_YardFrameWithBuildings)->Apply(DrawnYardSettings);

void BM_YardFlyFrameWithBuildings(benchmark::State& state) {
    DrawnYardFrames(state, true);
}
BENCHMARK(BM_YardFlyFrameWithBuildings)->Apply(DrawnYardSettings);

void BM_YardFrameNoDrawingWithBuildings(benchmark::State& state) {
    Yard yard(int(state.range(0)));
    std::vector<engine::Camera*> cams = engine::Camera::AllCameras();
    for (engine::Camera* c : cams) c->SetEnabled(false);
    yard.page.host->Frames(10);
    for (auto _ : state) yard.page.host->Frames(1);
    state.counters["placed"] = yard.placed;
}
BENCHMARK(BM_YardFrameNoDrawingWithBuildings)
    ->Arg(0)
    ->Arg(100)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->Iterations(300)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
