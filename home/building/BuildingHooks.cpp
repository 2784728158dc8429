// Plugs the building grid and the editor into the yard when the library loads: the yard
// then loads the saved layout, sizes its grid display from the map, binds the views'
// handlers on the placed buildings and gets its "Editor" view.
#include "engine/physics/Physics.h"
#include "framework/ui/DragObject.h"
#include "framework/util/ToolUtils.h"
#include "home/building/BuildingLedger.h"
#include "home/building/BuildingMap.h"
#include "home/building/MainScene_Editor.h"
#include "home/world/MainScene.h"

namespace {

// The yard's grid: cells of half a unit over x -3..9 and z 0..6, inside the fences. The
// scene carries the "Building" object with its obstacles; the map comes with this library,
// so pages and tests that load the yard without it still read the scene.
BuildingMap* YardMap(engine::GameObject& building) {
    if (auto* map = building.GetComponent<BuildingMap>()) return map;
    auto* map = building.AddComponent<BuildingMap>();
    map->UnitSize = 0.5f;
    map->XAxisUnitNumber = 24;
    map->ZAxisUnitNumber = 12;
    map->MapOffsetPos = {-6, 0};
    map->ObstacleRoot = ToolUtils::FindGameObjectByName(&building, "Obstacles");
    map->ResetUnits();
    map->ResetObstruct();
    return map;
}

void LoadBuildings(engine::GameObject& building) {
    // What a killed process left half done is settled before anything reads gems or layout.
    BuildingLedger::Recover();
    BuildingMap* map = YardMap(building);
    map->LoadBuildingUnitsFromArchives();
    map->ResetDynamicNavObstacle();
}

bool GridSize(engine::GameObject& building, float& unit, int& x, int& z, engine::Vec2& offset) {
    BuildingMap* map = YardMap(building);
    unit = map->UnitSize;
    x = map->XAxisUnitNumber;
    z = map->ZAxisUnitNumber;
    offset = engine::Vec2(float(map->MapOffsetPos.X), float(map->MapOffsetPos.Z));
    return true;
}

// The near and fly views: a tap on a building plays its reaction, nothing moves. Only the
// fly view shows the map, so only there do the buildings get the camera's world touches.
void BindBuildings(MainScene& page, MainScene::SceneStage view, bool bind) {
    if (view == MainScene::SceneStage::Fly) MainScene_Editor::WorldTouches(bind);
    if (!page.PData.BuildMap) return;
    auto* map = page.PData.BuildMap->GetComponent<BuildingMap>();
    if (map == nullptr) return;
    void* owner = &page;
    for (auto& ref : map->mBuildingUnits) {
        BuildingUnit* unit = ref.Get();
        if (unit == nullptr) continue;
        auto* drag = unit->GetGameObject().GetComponent<DragObject>();
        auto* collider = unit->GetGameObject().GetComponent<engine::BoxCollider>();
        if (drag != nullptr) {
            drag->OnTouchBegin.RemoveOwner(owner);
            drag->OnTouchEnd.RemoveOwner(owner);
            drag->OnMoving.RemoveOwner(owner);
        }
        if (!bind) {
            if (collider != nullptr && view == MainScene::SceneStage::NearView)
                collider->SetEnabled(false);
            continue;
        }
        if (drag != nullptr) {
            if (view == MainScene::SceneStage::NearView)
                drag->OnTouchBegin.Add([](DragObject*) { return false; }, owner);
            drag->OnTouchEnd.Add([](DragObject*) { return true; }, owner);
            drag->OnMoving.Add([](DragObject*, engine::Vec2) { return false; }, owner);
        }
        if (collider != nullptr) collider->SetEnabled(true);
        unit->NeedTouchEffect = true;
    }
}

const bool kRegistered = [] {
    MainScene::YardHooks& h = MainScene::Hooks();
    h.LoadBuildings = LoadBuildings;
    h.GridSize = GridSize;
    h.BindBuildings = BindBuildings;
    h.CreateEditor = [](MainScene&, engine::GameObject& holder) -> MainSceneStage* {
        return holder.AddComponent<MainScene_Editor>();
    };
    return true;
}();

}  // namespace
