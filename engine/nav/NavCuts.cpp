/*
 * Keeps the set of shapes cut out of the mesh and rebuilds the tiles they touch. Adding or
 * removing a shape only marks its tiles dirty; Flush then sends each dirty tile through Build,
 * which picks the baked data, a result made ahead by the worker, or a build on the spot. The
 * worker runs the same BuildData on copied cuts, so both roads give the same tile. Load has to
 * come first, as it sets the cache and mesh. mLock guards the queue of work ahead and the worker's
 * flags, while mCuts, mDirty and mScratch belong to the calling thread and are never read by the
 * worker.
 */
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
    // Has to be the allocator that made the three objects below, since the destructor frees them
    // through it. Each pointer stays null until its step has run.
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
    // Detour refuses a tile at a place that is taken, so the old one goes first. An empty place
    // gives a ref of 0, and removing that does nothing.
    mesh.removeTile(mesh.getTileRefAt(h.tx, h.ty, h.tlayer), nullptr, nullptr);
    // A size of 0 stands for a tile with no polygons, so leaving the place empty counts as
    // success.
    if (!data || size <= 0) return true;
    return AddCopy(data, static_cast<size_t>(size), [&](unsigned char* copy, int n) {
        // The flag makes the mesh own the copy and free it when the tile is removed, which is why
        // removeTile above asks for no data back.
        return mesh.addTile(copy, n, DT_TILE_FREE_DATA, 0, nullptr);
    });
}

}  // namespace

NavCuts::~NavCuts() {
    // Emptying the queue first means the worker has at most its present tile to finish before it
    // sees mStop.
    Drain();
    {
        // Set under the lock, or the worker could test mStop, miss the change and then sleep
        // through the notify.
        const std::lock_guard l(mLock);
        mStop = true;
    }
    mWake.notify_all();
    // The thread exists only once something was queued ahead. A thread still joinable when
    // destroyed would end the program.
    if (mWorker.joinable()) mWorker.join();
}

// Compares floats exactly, which works because prepared and added cuts come from the same
// arithmetic on the same input. Fields of the other kind stay at zero in both, and the touched
// tiles and liftPrepared are bookkeeping, so they are left out.
bool NavCuts::Cut::SameShape(const Cut& o) const {
    auto same = [](const float* a, const float* b, int n) { return std::equal(a, a + n, b); };
    return box == o.box && same(pos, o.pos, 3) && radius == o.radius && height == o.height &&
           same(half, o.half, 3) && same(rotAux, o.rotAux, 2);
}

bool NavCuts::Cut::Touches(dtCompressedTileRef ref) const {
    return std::find(touched, touched + ntouched, ref) != touched + ntouched;
}

bool NavCuts::Load(dtTileCache& cache, dtNavMesh& mesh) {
    // The worker reads tiles through mCache without the lock, so it must be idle before the
    // pointers change.
    Drain();
    mCache = &cache;
    mMesh = &mesh;
    // Ids handed out before this point stop matching. mNextId is not set back, so an old id does
    // not soon come to mean a new cut.
    mCuts.clear();
    mDirty.clear();
    // Room up front for what carving keeps between frames; it grows past this only once.
    constexpr size_t kRoom = 64;
    mCuts.reserve(kRoom);
    mSpareCuts.reserve(kRoom);
    mDirty.reserve(kRoom);
    mScratch.reserve(kRoom);
    {
        const std::lock_guard l(mLock);
        mAhead.reserve(kRoom);
        mSpareAhead.reserve(kRoom);
    }
    // One slot per tile of the cache, in the cache's own order, so that Index can address it.
    mBaked.assign(static_cast<size_t>(cache.getTileCount()), std::nullopt);
    for (int i = 0; i < cache.getTileCount(); ++i) {
        const dtCompressedTile* tile = cache.getTile(i);
        // With mCuts empty, each Build here also fills the tile's slot in mBaked. Tiles without a
        // header are unused slots and are skipped.
        if (tile->header && !Build(cache.getTileRef(tile))) return false;
    }
    // A cut tile may hold more polygons than the baked ones: room for twice the largest, so
    // building one on a frame never grows the buffer.
    size_t largest = 0;
    for (const auto& baked : mBaked)
        if (baked) largest = std::max(largest, baked->size());
    mData.reserve(2 * largest);
    return true;
}

// Works because the cache holds its tiles in one array, so the distance from the first tile is the
// slot number.
int NavCuts::Index(const dtCompressedTile* tile) const {
    return static_cast<int>(tile - mCache->getTile(0));
}

NavCuts::Cut NavCuts::Cylinder(const Vec3& base, float radius, float height, float* bmin,
                               float* bmax) {
    Cut c;
    dtVcopy(c.pos, &base.x);
    c.radius = radius;
    c.height = height;
    // The position is the bottom of the cylinder: a base at y 2 with height 3 spans y 2 to 5.
    dtVset(bmin, base.x - radius, base.y, base.z - radius);
    dtVset(bmax, base.x + radius, base.y + height, base.z + radius);
    return c;
}

NavCuts::Cut NavCuts::Box(const Vec3& center, const Vec3& halfExtents, float yaw, float* bmin,
                          float* bmax) {
    Cut c;
    c.box = true;
    dtVcopy(c.pos, &center.x);
    dtVcopy(c.half, &halfExtents.x);
    // The same turn terms as Detour's own box obstacles.
    const float cosHalf = std::cos(0.5f * yaw);
    // With the minus sign the two terms come to -sin(yaw)/2 and cos(yaw)/2. No turn gives 0 and
    // 0.5, a quarter turn gives -0.5 and 0.
    const float sinHalf = std::sin(-0.5f * yaw);
    c.rotAux[0] = cosHalf * sinHalf;
    c.rotAux[1] = cosHalf * cosHalf - 0.5f;
    // The turned box's own bounds (Detour's square of the longer side would reach far past
    // a long wall's ends and touch every tile round it).
    const float cy = std::abs(std::cos(yaw)), sy = std::abs(std::sin(yaw));
    // Half extents of 4 by 0.5 turned by a quarter reach about 0.5 in x and 4 in z; at 45 degrees
    // both reach about 3.18. The small margin absorbs rounding.
    const float reachX = cy * halfExtents.x + sy * halfExtents.z + 1e-3f;
    const float reachZ = sy * halfExtents.x + cy * halfExtents.z + 1e-3f;
    dtVset(bmin, center.x - reachX, center.y - halfExtents.y, center.z - reachZ);
    dtVset(bmax, center.x + reachX, center.y + halfExtents.y, center.z + reachZ);
    return c;
}

uint32_t NavCuts::AddCylinder(const Vec3& base, float radius, float height) {
    float bmin[3], bmax[3];
    const Cut c = Cylinder(base, radius, height, bmin, bmax);
    return Add(c, bmin, bmax);
}

uint32_t NavCuts::AddBox(const Vec3& center, const Vec3& halfExtents, float yaw) {
    float bmin[3], bmax[3];
    const Cut c = Box(center, halfExtents, yaw, bmin, bmax);
    return Add(c, bmin, bmax);
}

// Goes through the same helper as AddCylinder, so a cut added later with the same arguments
// matches the prepared one in SameShape.
void NavCuts::PrepareCylinder(const Vec3& base, float radius, float height) {
    float bmin[3], bmax[3];
    const Cut c = Cylinder(base, radius, height, bmin, bmax);
    Prepare(c, bmin, bmax);
}

void NavCuts::PrepareBox(const Vec3& center, const Vec3& halfExtents, float yaw) {
    float bmin[3], bmax[3];
    const Cut c = Box(center, halfExtents, yaw, bmin, bmax);
    Prepare(c, bmin, bmax);
}

bool NavCuts::Touch(Cut& cut, const float* bmin, const float* bmax) const {
    // Before the first Load there are no tiles to look up: Add then returns 0 and Prepare does
    // nothing.
    if (!mCache) return false;
    // Detour stops quietly at the capacity, so a full list may be missing tiles: half a cut
    // would let agents through the rest of the shape.
    return dtStatusSucceed(
               mCache->queryTiles(bmin, bmax, cut.touched, &cut.ntouched, kMaxTouched)) &&
           cut.ntouched < kMaxTouched;
}

uint32_t NavCuts::Add(Cut cut, const float* bmin, const float* bmax) {
    if (!Touch(cut, bmin, bmax)) return 0;
    // 0 is what a failed Add returns, so it is never used as an id. After 4294967295 the counter
    // wraps to 0 and this moves it on to 1.
    if (mNextId == 0) ++mNextId;
    const uint32_t id = mNextId++;
    if (mSpareCuts.empty()) {
        Mark(mCuts.emplace(id, cut).first->second);
    } else {
        auto node = std::move(mSpareCuts.back());
        mSpareCuts.pop_back();
        // A node's key may be changed while the node is outside the map, so a removed cut's memory
        // serves the new one without an allocation.
        node.key() = id;
        node.mapped() = cut;
        Mark(mCuts.insert(std::move(node)).position->second);
    }
    // Also makes the stamps left by PrepareLift out of date, so lifts are prepared again for the
    // new set of cuts.
    ++mChanges;
    return id;
}

void NavCuts::Prepare(Cut cut, const float* bmin, const float* bmax) {
    if (!Touch(cut, bmin, bmax)) return;
    bool queued = false;
    {
        const std::lock_guard l(mLock);
        // The |= runs QueueAhead for each touched tile, where a short-circuiting || would stop
        // after the first one queued.
        for (int i = 0; i < cut.ntouched; ++i) queued |= QueueAhead(cut.touched[i], &cut, nullptr);
        StartAhead(queued);
    }
    if (queued) mWake.notify_one();
}

void NavCuts::PrepareLift(uint32_t id) {
    const auto it = mCuts.find(id);
    // An equal stamp means no cut was added or removed since the last call, so the tiles would be
    // queued with the same cuts again. This is what keeps repeated calls cheap.
    if (it == mCuts.end() || it->second.liftPrepared == mChanges) return;
    Cut& cut = it->second;
    cut.liftPrepared = mChanges;
    bool queued = false;
    {
        const std::lock_guard l(mLock);
        for (int i = 0; i < cut.ntouched; ++i) {
            const dtCompressedTileRef ref = cut.touched[i];
            // mCache is set here, since a cut gets into mCuts only after Touch found a cache.
            const dtCompressedTile* tile = mCache->getTileByRef(ref);
            // A tile left with no cut gets its baked polygons back without a build.
            if (tile && mBaked[static_cast<size_t>(Index(tile))] &&
                std::none_of(mCuts.begin(), mCuts.end(), [&](const auto& other) {
                    return &other.second != &cut && other.second.Touches(ref);
                }))
                continue;
            queued |= QueueAhead(ref, nullptr, &cut);
        }
        StartAhead(queued);
    }
    if (queued) mWake.notify_one();
}

// Uses mScratch as the list of cuts to compare and copy. The cut to leave out is told by its
// address, so it must be the element inside mCuts and not a copy.
bool NavCuts::QueueAhead(dtCompressedTileRef ref, const Cut* extra, const Cut* without) {
    mScratch.clear();
    for (const auto& [id, c] : mCuts)
        if (&c != without && c.Touches(ref)) mScratch.push_back(&c);
    if (extra) mScratch.push_back(extra);
    const bool known = std::any_of(mAhead.begin(), mAhead.end(), [&](const Ahead& a) {
        return a.ref == ref && SameCuts(a.cuts, mScratch);
    });
    if (known) return false;
    Ahead& a = mAhead.emplace_back();
    // Moving a dropped entry in brings back its buffers with their capacity, and also its old
    // state, which the lines below reset. Its old data may stay, as it is read only once done and
    // ok are set again.
    if (!mSpareAhead.empty()) {
        a = std::move(mSpareAhead.back());
        mSpareAhead.pop_back();
    }
    a.seq = mNextSeq++;
    a.ref = ref;
    a.started = a.done = a.ok = false;
    a.cuts.clear();
    // Copied by value, because mScratch points into mCuts or at the caller's local cut, and either
    // may be gone before the worker gets to this entry.
    for (const Cut* c : mScratch) a.cuts.push_back(*c);
    return true;
}

// Erasing shifts the later entries down, so iterators from this position on are no longer valid
// for the caller.
void NavCuts::DropAhead(std::vector<Ahead>::iterator it) {
    mSpareAhead.push_back(std::move(*it));
    mAhead.erase(it);
}

void NavCuts::StartAhead(bool queued) {
    // Work for shapes that moved on before they were cut is dropped, oldest first.
    constexpr size_t kMaxAhead = 32;
    while (mAhead.size() > kMaxAhead) {
        // With 35 entries the three oldest idle ones go. The one being built is passed over, so
        // that its result still has an entry to land in.
        const auto idle = std::find_if(mAhead.begin(), mAhead.end(),
                                       [](const Ahead& a) { return !a.started || a.done; });
        if (idle == mAhead.end()) break;
        DropAhead(idle);
    }
    // The thread starts with the first queued work. The caller holds the lock, so the new worker
    // waits in Work until it is released.
    if (queued && !mWorker.joinable()) mWorker = std::thread([this] { Work(); });
}

void NavCuts::Remove(uint32_t id) {
    const auto it = mCuts.find(id);
    if (it == mCuts.end()) return;
    // Marked while the cut is still in the map, as extract makes the iterator useless for reading
    // it.
    Mark(it->second);
    mSpareCuts.push_back(mCuts.extract(it));
    ++mChanges;
}

void NavCuts::Mark(const Cut& cut) {
    for (int i = 0; i < cut.ntouched; ++i)
        if (std::find(mDirty.begin(), mDirty.end(), cut.touched[i]) == mDirty.end())
            mDirty.push_back(cut.touched[i]);
}

void NavCuts::Flush() {
    if (!mCache || mDirty.empty()) return;
    // A tile Detour cannot build keeps the polygons it had.
    for (const dtCompressedTileRef ref : mDirty) Build(ref);
    {
        // Work ahead for these tiles was made for cuts they no longer have.
        const std::lock_guard l(mLock);
        for (auto it = mAhead.begin(); it != mAhead.end();) {
            if ((!it->started || it->done) &&
                std::find(mDirty.begin(), mDirty.end(), it->ref) != mDirty.end()) {
                // DropAhead invalidates the iterator, so the position is kept as an offset; the
                // next entry has slid into it and the loop goes on without a step.
                const auto at = it - mAhead.begin();
                DropAhead(it);
                it = mAhead.begin() + at;
            } else {
                ++it;
            }
        }
    }
    mDirty.clear();
}

bool NavCuts::SameCuts(const std::vector<Cut>& built, const std::vector<const Cut*>& now) {
    if (built.size() != now.size()) return false;
    // Marking is the same in any order, so the lists only need the same shapes.
    return std::all_of(now.begin(), now.end(), [&](const Cut* c) {
        return std::any_of(built.begin(), built.end(),
                           [&](const Cut& b) { return b.SameShape(*c); });
    });
}

// Relies on mScratch holding the tile's present cuts, which Build gathers just before the call.
bool NavCuts::TakeAhead(dtCompressedTileRef ref) {
    const std::lock_guard l(mLock);
    const auto it = std::find_if(mAhead.begin(), mAhead.end(), [&](const Ahead& a) {
        return a.ref == ref && SameCuts(a.cuts, mScratch);
    });
    if (it == mAhead.end()) return false;
    // Not done yet (a worker starved on a busy machine): building here never stalls the
    // frame on it, and the tile comes out the same.
    const bool took = it->done && it->ok;
    // Copied rather than taken, so that the buffer kept for building keeps its room.
    if (took) mData.assign(it->data.begin(), it->data.end());
    // Dropped even when unfinished: the worker then finds no entry with its number and throws the
    // result away.
    DropAhead(it);
    return took;
}

// Empties the queue before waiting, so the worker finds nothing new to start. Once this returns,
// nothing is reading the cache on the other thread.
void NavCuts::Drain() {
    std::unique_lock l(mLock);
    while (!mAhead.empty()) DropAhead(mAhead.end() - 1);
    mFinished.wait(l, [this] { return !mWorking; });
}

void NavCuts::Work() {
    // The worker has its own allocator and buffers, since a flush may be using mAlloc and mData at
    // the same moment.
    dtTileCacheAlloc alloc;
    std::vector<Cut> cuts;
    std::vector<const Cut*> pointers;
    std::vector<unsigned char> data;
    std::unique_lock l(mLock);
    for (;;) {
        auto next = mAhead.end();
        // The search runs under the lock and the lock is still held when wait returns, so next is
        // valid until the unlock below.
        mWake.wait(l, [&] {
            next = std::find_if(mAhead.begin(), mAhead.end(),
                                [](const Ahead& a) { return !a.started; });
            return mStop || next != mAhead.end();
        });
        if (mStop) return;
        next->started = true;
        // Entries may move or vanish while the lock is released, so the number, not the iterator,
        // finds this one again.
        const uint64_t seq = next->seq;
        const dtCompressedTile* tile = mCache->getTileByRef(next->ref);
        cuts = next->cuts;
        // Set before unlocking, otherwise Drain could see an idle worker and return while the tile
        // is still being read.
        mWorking = true;
        l.unlock();
        pointers.clear();
        for (const Cut& c : cuts) pointers.push_back(&c);
        const bool ok =
            tile && tile->header && BuildData(*mCache->getParams(), *tile, pointers, alloc, data);
        l.lock();
        mWorking = false;
        const auto it = std::find_if(mAhead.begin(), mAhead.end(),
                                     [&](const Ahead& a) { return a.seq == seq; });
        if (it != mAhead.end()) {
            it->done = true;
            it->ok = ok;
            // Hands over the result and takes the entry's old buffer for the next build.
            it->data.swap(data);
        }
        mFinished.notify_all();
    }
}

// Takes what it works on as arguments and touches no member, so the worker and the flush can each
// run it with their own buffers. True with an empty out means that no walkable polygon is left.
bool NavCuts::BuildData(const dtTileCacheParams& p, const dtCompressedTile& tile,
                        const std::vector<const Cut*>& cuts, dtTileCacheAlloc& alloc,
                        std::vector<unsigned char>& out) {
    out.clear();
    const dtTileCacheLayerHeader& h = *tile.header;
    Scratch s{alloc};
    alloc.reset();
    // Unpacks into a new layer, so the marking below never changes the stored one and each build
    // starts from the uncut ground.
    if (dtStatusFailed(
            dtDecompressTileCacheLayer(&alloc, &Codec(), tile.data, tile.dataSize, &s.layer)))
        return false;
    // Area 0 is Detour's null area, so the covered cells are left out of the regions and of the
    // polygons made from them.
    for (const Cut* c : cuts) {
        if (c->box)
            dtMarkBoxArea(*s.layer, h.bmin, p.cs, p.ch, c->pos, c->half, c->rotAux, 0);
        else
            dtMarkCylinderArea(*s.layer, h.bmin, p.cs, p.ch, c->pos, c->radius, c->height, 0);
    }
    // From world units to whole cells, rounded down: a climb of 0.5 with cells 0.2 high gives 2.
    const int climb = static_cast<int>(p.walkableClimb / p.ch);
    if (dtStatusFailed(dtBuildTileCacheRegions(&alloc, *s.layer, climb))) return false;
    s.contours = dtAllocTileCacheContourSet(&alloc);
    if (!s.contours || dtStatusFailed(dtBuildTileCacheContours(
                           &alloc, *s.layer, climb, p.maxSimplificationError, *s.contours)))
        return false;
    s.polys = dtAllocTileCachePolyMesh(&alloc);
    if (!s.polys || dtStatusFailed(dtBuildTileCachePolyMesh(&alloc, *s.contours, *s.polys)))
        return false;
    // Stops here because Detour cannot create tile data without polygons; the empty out tells
    // Replace to clear the place.
    if (s.polys->npolys == 0) return true;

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
    // Has to run before the data is created, as params points at these arrays and Detour leaves
    // the flags at zero for the caller to fill.
    MeshProcess().process(&params, s.polys->areas, s.polys->flags);
    unsigned char* data = nullptr;
    int size = 0;
    if (!dtCreateNavMeshData(&params, &data, &size)) return false;
    TakeDetourData(data, size, out);
    return true;
}

bool NavCuts::Build(dtCompressedTileRef ref) {
    const dtCompressedTile* tile = mCache->getTileByRef(ref);
    if (!tile || !tile->header) return false;
    const dtTileCacheLayerHeader& h = *tile->header;
    mScratch.clear();
    for (const auto& [id, cut] : mCuts)
        if (cut.Touches(ref)) mScratch.push_back(&cut);
    auto& baked = mBaked[static_cast<size_t>(Index(tile))];
    // Raised before the outcome is known, so a build that fails counts too.
    ++mTileEdits;
    if (mScratch.empty() && baked)
        return Replace(*mMesh, h, baked->data(), static_cast<int>(baked->size()));
    // Either call leaves its result in mData, and the tile is built here only when there was
    // nothing ready to take.
    if (!TakeAhead(ref) && !BuildData(*mCache->getParams(), *tile, mScratch, mAlloc, mData))
        return false;
    // Results from the worker are counted here as they are used; putting baked data back is not
    // counted.
    CountTileBuild();
    // The first build of a tile is the bake's; keep it for when no cut touches the tile.
    if (!baked && mScratch.empty()) baked = mData;
    return Replace(*mMesh, h, mData.data(), static_cast<int>(mData.size()));
}

}  // namespace engine::nav
