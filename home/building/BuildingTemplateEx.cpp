/*
 * Works out which cells a building covers and the boxes around them, in cell units and before any
 * turn. The cells come from the row's own list, read by ParseTiles, or else from its X by Z size.
 * GetGridRegion does this on the first request for a key and answers later ones from a shared map.
 */
#include "home/building/BuildingTemplateEx.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <mutex>
#include <string_view>

#include "game_model/tables/BuildingTemplate.h"

namespace {

// The whole text must be one number: " +7 " gives 7, while "7a" and "" fail. The plus sign is
// removed by hand because from_chars does not accept one.
bool ParseInt(std::string_view s, int& out) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size() && !s.empty();
}

}  // namespace

std::unordered_map<std::string, BuildingTemplateEx::GridRegion>& BuildingTemplateEx::s_GridInfos() {
    static std::unordered_map<std::string, GridRegion> infos;
    return infos;
}

// Fields after the second are ignored, so "0,0;;x,2;3,4,9" gives (0,0) and (3,4).
std::vector<BuildingUnit::BuildingPos> BuildingTemplateEx::ParseTiles(const std::string& tiles) {
    std::vector<BuildingUnit::BuildingPos> out;
    std::string_view rest(tiles);
    while (!rest.empty()) {
        const size_t cut = rest.find(';');
        const std::string_view piece = rest.substr(0, cut);
        rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 1);
        if (piece.empty()) continue;
        const size_t comma = piece.find(',');
        if (comma == std::string_view::npos) continue;
        std::string_view zs = piece.substr(comma + 1);
        zs = zs.substr(0, zs.find(','));
        int x = 0, z = 0;
        if (ParseInt(piece.substr(0, comma), x) && ParseInt(zs, z)) out.emplace_back(x, z);
    }
    return out;
}

// The returned reference stays good as the map grows, since unordered_map does not move its
// elements on insertion. The key alone identifies a region, so later changes to a row are not
// picked up.
const BuildingTemplateEx::GridRegion& BuildingTemplateEx::GetGridRegion(
    const game_model::BuildingTemplate& tem) {
    auto& infos = s_GridInfos();
    if (auto it = infos.find(tem.key); it != infos.end()) return it->second;
    GridRegion g;
    if (tem.TilesPos.empty()) {
        for (int z = 0; z < tem.Z; ++z)
            for (int x = 0; x < tem.X; ++x) g.GridsPos.emplace_back(x, z);
    } else {
        g.IsCustomGrids = true;
        g.GridsPos = ParseTiles(tem.TilesPos);
    }
    int minX = INT_MAX, minZ = INT_MAX, maxX = INT_MIN, maxZ = INT_MIN;
    for (const auto& p : g.GridsPos) {
        minX = std::min(minX, p.X);
        minZ = std::min(minZ, p.Z);
        maxX = std::max(maxX, p.X);
        maxZ = std::max(maxZ, p.Z);
    }
    // With maxima of -1 the sizes below come out as 0 instead of being built from the INT_MAX and
    // INT_MIN starting values.
    if (g.GridsPos.empty()) minX = minZ = 0, maxX = maxZ = -1;  // no cells: an empty box
    // A cell covers the span from x to x + 1, hence the + 1. Cells (1,0) and (2,0) give Bound an x
    // centre of 2 and half size of 1; MaxBound starts at the origin instead, so its centre and
    // half size are both 1.5.
    const float w = float(maxX + 1) - float(minX);
    const float d = float(maxZ + 1) - float(minZ);
    g.Bound = {engine::Vec3(float(minX) + w / 2, 0, float(minZ) + d / 2),
               engine::Vec3(w / 2, 0, d / 2)};
    const float fx = float(maxX + 1), fz = float(maxZ + 1);
    g.MaxBound = {engine::Vec3(fx / 2, 0, fz / 2), engine::Vec3(fx / 2, 0, fz / 2)};
    return infos.emplace(tem.key, std::move(g)).first->second;
}
