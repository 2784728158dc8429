#pragma once
// The footprint of a building table row, built once per row and kept for the process.
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"
#include "home/building/BuildingUnit.h"

namespace game_model {
class BuildingTemplate;
}

class BuildingTemplateEx {
public:
    struct GridRegion {
        std::vector<BuildingUnit::BuildingPos> GridsPos;
        engine::Bounds Bound{};
        bool IsCustomGrids = false;
        engine::Bounds MaxBound{};
    };

    // The same region on every call for the same key.
    static const GridRegion& GetGridRegion(const game_model::BuildingTemplate& tem);
    // A row's own cell list "x,z;x,z;" (empty pieces skipped, unreadable ones too).
    static std::vector<BuildingUnit::BuildingPos> ParseTiles(const std::string& tiles);

private:
    static std::unordered_map<std::string, GridRegion>& s_GridInfos();
};
