#pragma once
// Turning world triangles into tile-cache layers with Recast, and keeping the result in a
// cache file. Internal to engine/nav.
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <DetourTileCache.h>

#include "engine/nav/NavMesh.h"

namespace engine::nav {

struct BuildInput {
    std::vector<float> vertices;  // x, y, z
    std::vector<int> triangles;   // three indices each
    std::vector<uint8_t> areas;   // one per triangle: area + 1, or 0 for solid, unwalkable
    void Append(std::span<const Vec3> verts, std::span<const int> indices, int area, bool walkable);
    bool Empty() const { return triangles.empty(); }
};

// What a build produces and the cache stores: enough to make the tile cache and the mesh.
struct BakedMesh {
    dtTileCacheParams cacheParams{};
    dtNavMeshParams meshParams{};
    int tilesX = 0, tilesZ = 0;
    std::vector<std::vector<uint8_t>> layers;  // compressed tile-cache layers
};

// Recast settings resolved from the build settings (cell size defaulted, units in cells).
NavMeshBuildSettings Resolve(const NavMeshBuildSettings& s);
// Hash of the geometry and the settings; names the cache file.
uint64_t ContentHash(const BuildInput& input, const NavMeshBuildSettings& s);
// Nullopt when no triangle is walkable.
std::optional<BakedMesh> Bake(const BuildInput& input, const NavMeshBuildSettings& s);

// The cache file for a hash inside dir (only the hash names it).
std::string CacheFilePath(const std::string& dir, uint64_t hash);
// Nullopt for a missing, stale or damaged file.
std::optional<BakedMesh> ReadCache(const std::string& file, uint64_t hash);
bool WriteCache(const std::string& file, uint64_t hash, const BakedMesh& baked);

// The no-op codec and the polygon flags of our layers, shared by bake and load.
dtTileCacheCompressor& Codec();
dtTileCacheMeshProcess& MeshProcess();
// Hands Detour its own copy of the bytes: add(copy, size) returns Detour's status and owns the
// copy when it succeeds; a failed add frees it. Tile cache layers and mesh tiles both go in so.
template <typename Add>
bool AddCopy(const unsigned char* bytes, size_t size, Add&& add) {
    auto* copy = static_cast<unsigned char*>(dtAlloc(size, DT_ALLOC_PERM));
    if (!copy) return false;
    std::memcpy(copy, bytes, size);
    if (dtStatusFailed(add(copy, static_cast<int>(size)))) {
        dtFree(copy);
        return false;
    }
    return true;
}
// Bytes Detour allocated (a built layer or tile) moved into out, and freed.
inline void TakeDetourData(unsigned char* data, int size, std::vector<uint8_t>& out) {
    out.assign(data, data + size);
    dtFree(data);
}

// Tiles built into the mesh so far (CountTileBuild adds one).
uint64_t TileBuilds();
void CountTileBuild();

}  // namespace engine::nav
