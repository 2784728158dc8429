#include "engine/nav/NavCuts.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include <DetourAlloc.h>
#include <DetourCommon.h>
#include <DetourNavMeshBuilder.h>
#include <DetourTileCacheBuilder.h>

#include "engine/nav/NavBuild.h"

namespace engine::nav {

namespace {

// Frees what the layer build made, whichever step it stopped at.
struct Scratch {
    dtTileCacheAlloc& alloc;
    dtTileCacheLayer* layer = nullptr;
    dtTileCacheContourSet* contours = nullptr;
    dtTileCachePolyMesh* polys = nullptr;
    ~Scratch() {
        dtFreeTileCacheLayer(&alloc, layer);
        dtFreeTileCacheContourSet(&alloc, contours);
        dtFreeTileCachePolyMesh(&alloc, polys);
    }
};

// Puts data (copied) in the mesh at the tile's place, or leaves the place empty.
bool Replace(dtNavMesh& mesh, const dtTileCacheLayerHeader& h, const unsigned char* data,
             int size) {
    mesh.removeTile(mesh.getTileRefAt(h.tx, h.ty, h.tlayer), nullptr, nullptr);
    if (!data || size <= 0) return true;
    auto* copy = static_cast<unsigned char*>(dtAlloc(static_cast<size_t>(size), DT_ALLOC_PERM));
    if (!copy) return false;
    std::memcpy(copy, data, static_cast<size_t>(size));
    if (dtStatusFailed(mesh.addTile(copy, size, DT_TILE_FREE_DATA, 0, nullptr))) {
        dtFree(copy);
        return false;
    }
    return true;
}

}  // namespace

bool NavCuts::Load(dtTileCache& cache, dtNavMesh& mesh) {
    Clear();
    mCache = &cache;
    mMesh = &mesh;
    mBaked.assign(static_cast<size_t>(cache.getTileCount()), std::nullopt);
    for (int i = 0; i < cache.getTileCount(); ++i) {
        const dtCompressedTile* tile = cache.getTile(i);
        if (tile->header && !Build(cache.getTileRef(tile))) return false;
    }
    return true;
}

void NavCuts::Clear() {
    mCache = nullptr;
    mMesh = nullptr;
    mCuts.clear();
    mDirty.clear();
    mBaked.clear();
}

int NavCuts::Index(const dtCompressedTile* tile) const {
    return static_cast<int>(tile - mCache->getTile(0));
}

uint32_t NavCuts::AddCylinder(const Vec3& base, float radius, float height) {
    Cut c;
    dtVcopy(c.pos, &base.x);
    c.radius = radius;
    c.height = height;
    const float bmin[3] = {base.x - radius, base.y, base.z - radius};
    const float bmax[3] = {base.x + radius, base.y + height, base.z + radius};
    return Add(c, bmin, bmax);
}

uint32_t NavCuts::AddBox(const Vec3& center, const Vec3& halfExtents, float yaw) {
    Cut c;
    c.box = true;
    dtVcopy(c.pos, &center.x);
    dtVcopy(c.half, &halfExtents.x);
    // The same turn terms and bounds as Detour's own box obstacles.
    const float cosHalf = std::cos(0.5f * yaw);
    const float sinHalf = std::sin(-0.5f * yaw);
    c.rotAux[0] = cosHalf * sinHalf;
    c.rotAux[1] = cosHalf * cosHalf - 0.5f;
    const float reach = 1.41f * std::max(halfExtents.x, halfExtents.z);
    const float bmin[3] = {center.x - reach, center.y - halfExtents.y, center.z - reach};
    const float bmax[3] = {center.x + reach, center.y + halfExtents.y, center.z + reach};
    return Add(c, bmin, bmax);
}

uint32_t NavCuts::Add(Cut cut, const float* bmin, const float* bmax) {
    if (!mCache) return 0;
    if (dtStatusFailed(
            mCache->queryTiles(bmin, bmax, cut.touched, &cut.ntouched, DT_MAX_TOUCHED_TILES)))
        return 0;
    if (mNextId == 0) ++mNextId;
    const uint32_t id = mNextId++;
    Mark(mCuts.emplace(id, cut).first->second);
    return id;
}

void NavCuts::Remove(uint32_t id) {
    const auto it = mCuts.find(id);
    if (it == mCuts.end()) return;
    Mark(it->second);
    mCuts.erase(it);
}

void NavCuts::Mark(const Cut& cut) {
    for (int i = 0; i < cut.ntouched; ++i)
        if (std::find(mDirty.begin(), mDirty.end(), cut.touched[i]) == mDirty.end())
            mDirty.push_back(cut.touched[i]);
}

void NavCuts::Flush() {
    if (!mCache) return;
    // A tile Detour cannot build keeps the polygons it had.
    for (const dtCompressedTileRef ref : mDirty) Build(ref);
    mDirty.clear();
}

bool NavCuts::Build(dtCompressedTileRef ref) {
    const dtCompressedTile* tile = mCache->getTileByRef(ref);
    if (!tile || !tile->header) return false;
    const dtTileCacheLayerHeader& h = *tile->header;
    const int index = Index(tile);
    mScratch.clear();
    for (const auto& [id, cut] : mCuts)
        if (std::find(cut.touched, cut.touched + cut.ntouched, ref) != cut.touched + cut.ntouched)
            mScratch.push_back(&cut);
    auto& baked = mBaked[static_cast<size_t>(index)];
    if (mScratch.empty() && baked)
        return Replace(*mMesh, h, baked->data(), static_cast<int>(baked->size()));

    const dtTileCacheParams& p = *mCache->getParams();
    Scratch s{mAlloc};
    mAlloc.reset();
    if (dtStatusFailed(
            dtDecompressTileCacheLayer(&mAlloc, &Codec(), tile->data, tile->dataSize, &s.layer)))
        return false;
    for (const Cut* c : mScratch) {
        if (c->box)
            dtMarkBoxArea(*s.layer, h.bmin, p.cs, p.ch, c->pos, c->half, c->rotAux, 0);
        else
            dtMarkCylinderArea(*s.layer, h.bmin, p.cs, p.ch, c->pos, c->radius, c->height, 0);
    }
    const int climb = static_cast<int>(p.walkableClimb / p.ch);
    if (dtStatusFailed(dtBuildTileCacheRegions(&mAlloc, *s.layer, climb))) return false;
    s.contours = dtAllocTileCacheContourSet(&mAlloc);
    if (!s.contours || dtStatusFailed(dtBuildTileCacheContours(
                           &mAlloc, *s.layer, climb, p.maxSimplificationError, *s.contours)))
        return false;
    s.polys = dtAllocTileCachePolyMesh(&mAlloc);
    if (!s.polys || dtStatusFailed(dtBuildTileCachePolyMesh(&mAlloc, *s.contours, *s.polys)))
        return false;

    unsigned char* data = nullptr;
    int size = 0;
    if (s.polys->npolys > 0) {
        dtNavMeshCreateParams params{};
        params.verts = s.polys->verts;
        params.vertCount = s.polys->nverts;
        params.polys = s.polys->polys;
        params.polyAreas = s.polys->areas;
        params.polyFlags = s.polys->flags;
        params.polyCount = s.polys->npolys;
        params.nvp = DT_VERTS_PER_POLYGON;
        params.walkableHeight = p.walkableHeight;
        params.walkableRadius = p.walkableRadius;
        params.walkableClimb = p.walkableClimb;
        params.tileX = h.tx;
        params.tileY = h.ty;
        params.tileLayer = h.tlayer;
        params.cs = p.cs;
        params.ch = p.ch;
        params.buildBvTree = false;
        dtVcopy(params.bmin, h.bmin);
        dtVcopy(params.bmax, h.bmax);
        MeshProcess().process(&params, s.polys->areas, s.polys->flags);
        if (!dtCreateNavMeshData(&params, &data, &size)) return false;
    }
    const std::unique_ptr<unsigned char, void (*)(void*)> owned(data, dtFree);
    // The first build of a tile is the bake's; keep it for when no cut touches the tile.
    if (!baked && mScratch.empty()) baked.emplace(data, data + size);
    return Replace(*mMesh, h, data, size);
}

}  // namespace engine::nav
