/*
 * Lays a rectangular grid of points, tags them by distance from a centre cell and answers queries
 * by index. ResetPoints rebuilds the list from the settings and may then drop points using rays
 * cast on the navigation mesh from the centre. The queries read that same list, so an index holds
 * only until the next rebuild.
 */
#include "home/puppy/RandomPoints.h"

#include <algorithm>
#include <cmath>

#include "engine/nav/Nav.h"

ENGINE_REGISTER(RandomPoints)

void RandomPoints::Describe(engine::TypeBuilder<RandomPoints>& t) {
    t.Setting("Width", &RandomPoints::Width)
        .Setting("Height", &RandomPoints::Height)
        .Setting("WidthTileNum", &RandomPoints::WidthTileNum)
        .Setting("HeightTileNum", &RandomPoints::HeightTileNum)
        .Setting("CenterPosX", &RandomPoints::CenterPosX)
        .Setting("CenterPosY", &RandomPoints::CenterPosY)
        .Setting("CenterRadius", &RandomPoints::CenterRadius)
        .Setting("Offset", &RandomPoints::Offset);
}

// Both loops include their upper bound, so 2 by 3 steps give 3 by 4, or 12 points.
void RandomPoints::ResetPoints(bool filter) {
    mPoints.clear();
    // A grid needs a step each way; fewer would divide by zero.
    if (WidthTileNum < 1 || HeightTileNum < 1) {
        engine::Log::Warning("RandomPoints: a grid needs at least one step each way");
        return;
    }
    // Clamping puts the centre on a real grid point, so the filter below has a CenterPoint to
    // start from.
    CenterPosX = std::clamp(CenterPosX, 0, WidthTileNum);
    CenterPosY = std::clamp(CenterPosY, 0, HeightTileNum);
    const float sx = Width / float(WidthTileNum);
    const float sz = Height / float(HeightTileNum);
    for (int i = 0; i <= WidthTileNum; ++i) {
        for (int j = 0; j <= HeightTileNum; ++j) {
            // The grid is centred on Offset, whose y becomes world z. With Width 4, 4 steps and
            // Offset.x 10, x runs from 8 to 12.
            const engine::Vec3 pos(Offset.x - Width * 0.5f + sx * float(i), 0,
                                   Offset.y - Height * 0.5f + sz * float(j));
            uint32_t tag = OutSide;
            if (i == CenterPosX && j == CenterPosY) {
                tag = CenterPoint;
            } else {
                // Distance is in world units, not cells: with steps of 1 and radius 1.5, a
                // diagonal neighbour (1.41) is CenterArea and a point two steps away is OutSide.
                const float dx = sx * float(i - CenterPosX);
                const float dz = sz * float(j - CenterPosY);
                if (std::sqrt(dx * dx + dz * dz) <= CenterRadius) tag = CenterArea;
            }
            Add(pos, tag);
        }
    }
    if (!filter || !engine::NavMesh::HasMesh()) return;
    const int center = RandomQuery(CenterPoint);
    if (center < 0) return;
    // A copy, because erasing below shifts the elements.
    const engine::Vec3 from = mPoints[size_t(center)].Pos;
    for (size_t k = 0; k < mPoints.size();) {
        engine::NavMeshHit hit;
        engine::NavMesh::Raycast(from, mPoints[k].Pos, hit, engine::NavMesh::AllAreas);
        if (hit.mask == 0)
            mPoints.erase(mPoints.begin() + std::ptrdiff_t(k));
        else
            ++k;
    }
}

// Counts the matches, then walks to the drawn one, giving matching points equal standing. Tags
// combine as bits: CenterPoint | CenterArea accepts either.
int RandomPoints::RandomQuery(uint32_t pointTag) const {
    int matches = 0;
    for (const Point& p : mPoints)
        if ((p.pointTag & pointTag) != 0) ++matches;
    if (matches == 0) {
        engine::Log::Error("没有可用点！");
        return -1;
    }
    int pick = engine::Random::Range(0, matches);
    for (size_t k = 0; k < mPoints.size(); ++k)
        if ((mPoints[k].pointTag & pointTag) != 0 && pick-- == 0) return int(k);
    return -1;
}

// Nearest point by squared distance, height included; a tie keeps the lower index. An empty list
// also gives 0, so check Points() before using the result.
int RandomPoints::QueryIndex(const engine::Vec3& pos) const {
    int best = 0;
    float bestD = INFINITY;
    for (size_t k = 0; k < mPoints.size(); ++k) {
        const engine::Vec3 d = mPoints[k].Pos - pos;
        const float d2 = glm::dot(d, d);
        if (d2 < bestD) {
            bestD = d2;
            best = int(k);
        }
    }
    return best;
}
