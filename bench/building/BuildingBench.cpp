// The yard's grid (24 x 12 cells of half a unit) over the real building templates, with a
// world ticked at 60 frames a second: a frame of dragging a lifted fence one cell on across
// the grid with 100 buildings placed (footprint test, markers, the touch boxes, every
// building's clip player), and loading a saved layout of 200 buildings with its
// navigation strips.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "engine/core/Core.h"
#include "engine/render/Render.h"
#include "engine/scene/Assets.h"
#include "engine/store/PrefStore.h"
#include "game_model/UserData.h"
#include "home/building/BuildingMap.h"

namespace {

constexpr int kX = 24, kZ = 12;
// Single-cell rows, so every layout below fits the yard.
constexpr int kKeys[] = {1001, 1006, 1009, 1014, 1016, 3001, 3004, 5006, 6005, 6012};

struct Yard {
    engine::World world;
    BuildingMap* map = nullptr;
    Yard() {
        const auto data = std::filesystem::temp_directory_path() / "puppy-bench-building";
        std::filesystem::remove_all(data);
        engine::PrefStore::SetDataDir(data);
        engine::Assets::SetRoot(PUPPY_ASSET_DIR);
        auto* cam = engine::GameObject::Create("Main Camera");
        cam->SetTag("MainCamera");
        cam->AddComponent<engine::Camera>();
        cam->GetTransform().SetPosition(engine::Vec3(3, 8, -1.8f));
        auto* go = engine::GameObject::Create("Building");
        go->SetActive(false);
        map = go->AddComponent<BuildingMap>();
        map->UnitSize = 0.5f;
        map->XAxisUnitNumber = kX;
        map->ZAxisUnitNumber = kZ;
        map->MapOffsetPos = {-6, 0};
        go->SetActive(true);
    }
    ~Yard() { engine::PrefStore::ResetDefault(); }
    // `count` single-cell buildings, row by row from the front, leaving the back rows free.
    static std::string Layout(int count) {
        std::string text;
        for (int i = 0; i < count; ++i)
            text += std::to_string(kKeys[i % 10]) + "_" + std::to_string(i % kX) + "_" +
                    std::to_string(i / kX) + "_0;";
        return text;
    }
    void Clear() {
        for (auto& u : map->mBuildingUnits)
            if (u) engine::Object::DestroyImmediate(&u->GetGameObject());
        map->mBuildingUnits.clear();
        map->ResetUnits();
        world.Tick(0.0f);
    }
};

void BM_DragAcrossGridWith100Placed(benchmark::State& state) {
    Yard yard;
    game_model::UserData::Instance().SetValue(BuildingMap::kArchivesKey, Yard::Layout(100));
    yard.map->LoadBuildingUnitsFromArchives();
    BuildingUnit* fence = yard.map->CreateBuildingUnit(5001, 1);  // three cells along x
    fence->State(BuildingUnit::CurState::PickUp);
    for (int i = 0; i < 30; ++i) yard.world.Tick(1.0f / 60);
    int step = 0;
    bool fits = false;
    for (auto _ : state) {
        // One cell on per frame, along the rows and over the placed ones.
        const int x = step % kX, z = (step / kX) % kZ;
        ++step;
        const engine::Vec3 p =
            yard.map->CalcLocalPosByMapPos({x, z}) + engine::Vec3(0.25f, 0, 0.25f);
        fence->SetPos(p, false);
        fits ^= yard.map->CanPlaceBuildUnit(*fence, fence->GetPos());
        yard.world.Tick(1.0f / 60);
    }
    benchmark::DoNotOptimize(fits);
    state.counters["placed"] = double(yard.map->mBuildingUnits.size());
}
BENCHMARK(BM_DragAcrossGridWith100Placed)->Unit(benchmark::kMillisecond);

void BM_LoadSavedLayoutOf200(benchmark::State& state) {
    Yard yard;
    game_model::UserData::Instance().SetValue(BuildingMap::kArchivesKey, Yard::Layout(200));
    // Templates are read once per process, as in the game after its first yard visit.
    yard.map->LoadBuildingUnitsFromArchives();
    yard.Clear();
    size_t placed = 0;
    for (auto _ : state) {
        yard.map->LoadBuildingUnitsFromArchives();
        yard.map->ResetDynamicNavObstacle();
        placed = yard.map->mBuildingUnits.size();
        state.PauseTiming();
        yard.Clear();
        state.ResumeTiming();
    }
    state.counters["placed"] = double(placed);
}
BENCHMARK(BM_LoadSavedLayoutOf200)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
