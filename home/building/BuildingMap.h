#pragma once
// The yard's building grid on the scene object "Building": a block count per cell, the
// scene's fixed obstacles, footprint tests, placing and lifting, buildings made from the
// building table, the saved layout and the navigation strips over blocking buildings.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Core.h"
#include "home/building/BuildingUnit.h"

namespace engine {
class Collider;
}

class BuildingMap : public engine::Component {
    ENGINE_COMPONENT(BuildingMap, engine::Component)
public:
    using BuildingPos = BuildingUnit::BuildingPos;

    struct UnitGrid {
        int ObstacleNum = 0;
        int IndexOfUnit = -1;
        bool IsNavObsta = false;
        bool IsSign = false;
        BuildingPos Pos;
    };
    enum UnitDirection { Up = 1, Left = 2, Right = 4, Down = 8 };

    static constexpr const char* kArchivesKey = "[BuildingUnits]";
    static constexpr const char* kNavObstacleTemplate = "Entities/Items/Prefab/NavObstacle";
    static constexpr const char* kNavRootName = "[NavObstacRoot]";

    float UnitSize = 1;
    int XAxisUnitNumber = 10;
    int ZAxisUnitNumber = 10;
    BuildingPos MapOffsetPos;
    engine::Ref<engine::GameObject> ObstacleRoot;

    std::vector<UnitGrid> mUnitGridArry;
    std::vector<engine::Ref<BuildingUnit>> mBuildingUnits;
    engine::Ref<engine::GameObject> mNavObstacRoot;

    int UnitIndex(int x, int z) const { return x + z * XAxisUnitNumber; }
    bool InMap(int x, int z) const {
        return x >= 0 && x < XAxisUnitNumber && z >= 0 && z < ZAxisUnitNumber;
    }
    int CalcMapPosX(float posxInWorld) const;
    int CalcMapPosZ(float poszInWorld) const;
    BuildingPos CalcMapPosByLocalPos(const engine::Vec3& pos) const;
    engine::Vec3 CalcLocalPosByMapPos(BuildingPos pos) const;

    void SetObstacle(const engine::Collider& collider, bool isplace);
    void PlaceObstacle(const engine::Collider& c) { SetObstacle(c, true); }
    void RemoveObstacle(const engine::Collider& c) { SetObstacle(c, false); }
    // A cell outside the map reads as blocked.
    int GetGridObstacleNum(int x, int z) const;

    bool CanPlaceBuildUnit(const BuildingUnit& unit, BuildingPos mapPos) const;
    bool CanPlaceBuildUnit(std::string_view unitKey, BuildingPos mapPos) const;
    BuildingPos CalcTheMapPosOfAroundUnit(std::string_view unitKey, BuildingPos orginMapPos,
                                          int dir) const;
    bool CanPlaceBuildUnitInWhere(std::string_view unitKey, BuildingPos orginMapPos,
                                  int dir) const {
        return CanPlaceBuildUnit(unitKey, CalcTheMapPosOfAroundUnit(unitKey, orginMapPos, dir));
    }

    void PlaceBuildUnit(BuildingUnit& unit, BuildingPos pos, bool rightNow);
    void PickUpBuildUnit(BuildingUnit& unit);
    BuildingUnit* CreateBuildingUnit(int key, int rotate);

    // Builds the placed list from the saved layout; returns the records it dropped.
    std::vector<std::string> LoadBuildingUnitsFromArchives();
    // The saved layout of the placed list, as the editor writes it.
    std::string ArchivesText() const;

    void ResetDynamicNavObstacle();
    bool CalcObstacleRegion(int gridIndex, BuildingPos& pos, BuildingPos& size);
    std::vector<engine::Ref<BuildingUnit>>& QueryBuildUnits() { return mBuildingUnits; }

    void ResetUnits();
    void ResetObstruct();
    void Awake() override;

    static void Describe(engine::TypeBuilder<BuildingMap>& t);

private:
    void SetMapOffset(engine::Vec2 v) { MapOffsetPos = BuildingPos(int(v.x), int(v.y)); }
};
