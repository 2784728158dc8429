#pragma once
// Carving: shapes cut out of the tile-cache layers, and the tiles they touch built again.
// Each change marks the tiles its shape overlaps; a flush builds every marked tile once. A
// tile no shape touches any more gets back the data of the bake instead of a build, since
// its layer alone made it. A cut that is about to be made (an obstacle waiting to stand
// still long enough) can have its tiles built ahead on a worker; the flush takes that result
// only when it is done and the tile's cuts are still exactly the ones it was built with, and
// builds the tile itself otherwise, so the mesh is the same whichever thread built it and
// whenever. Internal to engine/nav.
#include <DetourNavMesh.h>
#include <DetourTileCache.h>
#include <DetourTileCacheBuilder.h>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"

namespace engine::nav {

class NavCuts {
public:
    NavCuts() = default;
    NavCuts(const NavCuts&) = delete;
    NavCuts& operator=(const NavCuts&) = delete;
    ~NavCuts();

    // Builds every layer of the cache into the mesh with no cut; false when Detour fails.
    bool Load(dtTileCache& cache, dtNavMesh& mesh);

    // An upright cylinder from its base, or a box turned by yaw (radians) about its centre.
    uint32_t AddCylinder(const Vec3& base, float radius, float height);
    uint32_t AddBox(const Vec3& center, const Vec3& halfExtents, float yaw);
    void Remove(uint32_t id);
    // The same shapes, not cut yet: their tiles are built ahead on the worker.
    void PrepareCylinder(const Vec3& base, float radius, float height);
    void PrepareBox(const Vec3& center, const Vec3& halfExtents, float yaw);
    // A cut that may soon be lifted (its shape starts to move): the tiles it touches that keep
    // other cuts are built ahead without it. Cheap to call each frame.
    void PrepareLift(uint32_t id);
    // Builds each tile marked since the last flush, once.
    void Flush();
    // Grows whenever a tile of the mesh is replaced, so paths through it may be stale.
    uint64_t TileEdits() const { return mTileEdits; }
    // Grows whenever a cut is added or removed.
    uint64_t Changes() const { return mChanges; }

private:
    // Tiles (all layers) one shape may touch: a long wall over small tiles touches many.
    static constexpr int kMaxTouched = 64;
    struct Cut {
        bool box = false;
        float pos[3] = {};  // cylinder base or box centre
        float radius = 0, height = 0;
        float half[3] = {};    // box
        float rotAux[2] = {};  // box turn, as Detour's box marking wants it
        dtCompressedTileRef touched[kMaxTouched] = {};
        int ntouched = 0;
        uint64_t liftPrepared = ~0ull;  // the change count its lift was last built ahead at
        bool SameShape(const Cut& o) const;
        bool Touches(dtCompressedTileRef ref) const;
    };
    // A tile built (or to be built) ahead with the cuts it would have.
    struct Ahead {
        uint64_t seq = 0;
        dtCompressedTileRef ref = 0;
        std::vector<Cut> cuts;
        bool started = false, done = false, ok = false;
        std::vector<unsigned char> data;
    };
    static Cut Cylinder(const Vec3& base, float radius, float height, float* bmin, float* bmax);
    static Cut Box(const Vec3& center, const Vec3& halfExtents, float yaw, float* bmin,
                   float* bmax);
    // Finds the tiles the shape's bounds touch; false when Detour fails or there are too many.
    bool Touch(Cut& cut, const float* bmin, const float* bmax) const;
    uint32_t Add(Cut cut, const float* bmin, const float* bmax);
    void Prepare(Cut cut, const float* bmin, const float* bmax);
    // Under the lock: queues ref built with its cuts less without, plus extra; false when a
    // build of those cuts is queued already.
    bool QueueAhead(dtCompressedTileRef ref, const Cut* extra, const Cut* without);
    void StartAhead(bool queued);
    void Mark(const Cut& cut);
    bool Build(dtCompressedTileRef ref);
    int Index(const dtCompressedTile* tile) const;
    static bool SameCuts(const std::vector<Cut>& built, const std::vector<const Cut*>& now);
    static bool BuildData(const dtTileCacheParams& p, const dtCompressedTile& tile,
                          const std::vector<const Cut*>& cuts, dtTileCacheAlloc& alloc,
                          std::vector<unsigned char>& out);
    // Swaps the tile's data built ahead into mData; false when there is none.
    bool TakeAhead(dtCompressedTileRef ref);
    // Under the lock: drops an entry, keeping its buffers for the next one queued.
    void DropAhead(std::vector<Ahead>::iterator it);
    void Drain();
    void Work();

    dtTileCache* mCache = nullptr;
    dtNavMesh* mMesh = nullptr;
    dtTileCacheAlloc mAlloc;
    std::unordered_map<uint32_t, Cut> mCuts;
    // Nodes of removed cuts, reused by the next added so that carving takes nothing new.
    std::vector<std::unordered_map<uint32_t, Cut>::node_type> mSpareCuts;
    uint32_t mNextId = 1;
    uint64_t mChanges = 0;  // cuts added or removed
    uint64_t mTileEdits = 0;
    std::vector<dtCompressedTileRef> mDirty;
    std::vector<const Cut*> mScratch;
    std::vector<unsigned char> mData;
    // Per cache tile: the mesh data the bake gave it (empty when it had no polygons).
    std::vector<std::optional<std::vector<unsigned char>>> mBaked;

    // Built ahead: the worker takes the first entry not done; the main thread reads entries
    // only under the lock and drops the ones no flush can use any more.
    std::mutex mLock;
    std::condition_variable mWake, mFinished;
    std::vector<Ahead> mAhead;
    std::vector<Ahead> mSpareAhead;  // dropped entries, their buffers kept
    uint64_t mNextSeq = 1;
    bool mWorking = false;  // the worker holds a copy of an entry's input
    bool mStop = false;
    std::thread mWorker;
};

}  // namespace engine::nav
