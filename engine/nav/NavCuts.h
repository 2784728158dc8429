#pragma once
// Carving: shapes cut out of the tile-cache layers, and the tiles they touch built again.
// Each change marks the tiles its shape overlaps; a flush builds every marked tile once. A
// tile no shape touches any more gets back the data of the bake instead of a build, since
// its layer alone made it. Internal to engine/nav.
#include <DetourNavMesh.h>
#include <DetourTileCache.h>
#include <DetourTileCacheBuilder.h>

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"

namespace engine::nav {

class NavCuts {
public:
    // Builds every layer of the cache into the mesh with no cut; false when Detour fails.
    bool Load(dtTileCache& cache, dtNavMesh& mesh);
    void Clear();

    // An upright cylinder from its base, or a box turned by yaw (radians) about its centre.
    uint32_t AddCylinder(const Vec3& base, float radius, float height);
    uint32_t AddBox(const Vec3& center, const Vec3& halfExtents, float yaw);
    void Remove(uint32_t id);
    // Builds each tile marked since the last flush, once.
    void Flush();
    bool Pending() const { return !mDirty.empty(); }

private:
    struct Cut {
        bool box = false;
        float pos[3];  // cylinder base or box centre
        float radius = 0, height = 0;
        float half[3];    // box
        float rotAux[2];  // box turn, as Detour's box marking wants it
        dtCompressedTileRef touched[DT_MAX_TOUCHED_TILES];
        int ntouched = 0;
    };
    uint32_t Add(Cut cut, const float* bmin, const float* bmax);
    void Mark(const Cut& cut);
    bool Build(dtCompressedTileRef ref);
    int Index(const dtCompressedTile* tile) const;

    dtTileCache* mCache = nullptr;
    dtNavMesh* mMesh = nullptr;
    dtTileCacheAlloc mAlloc;
    std::unordered_map<uint32_t, Cut> mCuts;
    uint32_t mNextId = 1;
    std::vector<dtCompressedTileRef> mDirty;
    std::vector<const Cut*> mScratch;
    // Per cache tile: the mesh data the bake gave it (empty when it had no polygons).
    std::vector<std::optional<std::vector<unsigned char>>> mBaked;
};

}  // namespace engine::nav
