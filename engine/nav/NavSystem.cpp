/*
 * Owns the single live navigation mesh and everything that runs on it. A build gathers triangles,
 * takes the bake from disk or makes it, and swaps in a complete new set of Detour objects, raising
 * the generation so users can tell the mesh changed. Both the frame step and queries first finish
 * pending bakes and then apply obstacle cuts, so neither works on an outdated mesh. A hook in the
 * current World drives the frame step, and the mesh is cleared when that hook dies.
 */
#include "engine/nav/NavSystem.h"

#include <cfloat>
#include <cmath>
#include <cstring>

#include <DetourAlloc.h>
#include <DetourCommon.h>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshObstacle.h"
#include "engine/nav/NavMeshSource.h"
#include "engine/nav/NavMeshSurface.h"

namespace engine {

namespace {

constexpr int kMaxAgents = 256;
constexpr float kMaxAgentRadius = 4.0f;
constexpr int kMaxQueryNodes = 4096;
// Agents step with the animation hooks, ahead of tweens and clip players.
constexpr int kHookOrder = -100;

bool Finite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace

NavSystem& NavSystem::Get() {
    static NavSystem system;
    return system;
}

NavSystem::NavSystem() {
    // 1 is also the lowest cost SetAreaCost accepts.
    for (float& c : mCosts) c = 1.0f;
    mAreaNames[0] = "Walkable";
    mAreaNames[1] = "Not Walkable";
    mAreaNames[2] = "Jump";
}

nav::BuildInput NavSystem::Gather(const GameObject* root, uint32_t layerMask) const {
    nav::BuildInput input;
    for (const CodeBatch& b : codeBatches) input.Append(b.vertices, b.indices, b.area, true);
    std::vector<Vec3> verts;
    std::vector<int> indices;
    auto visit = [&](GameObject& g) {
        if (!g.ActiveInHierarchy()) return true;
        // The mask on the layer keeps the shift within 32 bits; layer 33 would test bit 1.
        // Returning true here only skips this object's own sources.
        if (!(layerMask & (1u << (g.Layer() & 31)))) return true;
        for (NavMeshSource* s : g.GetComponents<NavMeshSource>()) {
            if (!s->Enabled()) continue;
            verts.clear();
            indices.clear();
            s->AppendTriangles(verts, indices);
            input.Append(verts, indices, s->Area, s->Walkable);
        }
        return true;
    };
    if (root)
        const_cast<GameObject*>(root)->Visit(visit, true);
    else
        GameObject::ForEachObject(visit);
    return input;
}

bool NavSystem::Build(const nav::BuildInput& input, const NavMeshBuildSettings& settings,
                      const NavMeshSurface* owner) {
    // Taken off first, so a failed bake is not tried again by every later query.
    std::erase(mPending, owner);
    // The hash covers geometry and settings and names the cache file, so a change in either looks
    // for a different file instead of reusing the old bake.
    const uint64_t hash = nav::ContentHash(input, settings);
    const std::string dir =
        cacheDir.empty() ? Application::PersistentDataPath() + "/navcache" : cacheDir;
    const std::string file = nav::CacheFilePath(dir, hash);
    mSettings = nav::Resolve(settings);
    bool loaded = false;
    if (auto cached = nav::ReadCache(file, hash)) {
        // A cached bake that Detour refuses leaves loaded false, and the mesh is baked afresh
        // below.
        loaded = Load(*cached);
        if (loaded) ++cacheLoads;
    }
    if (!loaded) {
        auto baked = nav::Bake(input, settings);
        ++buildCount;
        // Load leaves the previous mesh in place when it fails, so it is cleared here: after a
        // false return there is no mesh, rather than one for other geometry.
        if (!baked || !Load(*baked)) {
            Clear();
            return false;
        }
        // A failed write costs only a new bake next time; the mesh just loaded stays in use.
        if (!nav::WriteCache(file, hash, *baked))
            Log::WarningF("Navigation mesh cache could not be written to {}", dir);
    }
    mOwner = owner;
    EnsureHook();
    // Carving obstacles cut the new mesh at once, so the first query already sees them.
    StepObstacles(0);
    FlushObstacles();
    return true;
}

// Everything is built in locals and moved into the members only once every step has succeeded. A
// failure at any point frees the locals and leaves the current mesh, agents and obstacles as they
// were.
bool NavSystem::Load(const nav::BakedMesh& baked) {
    auto alloc = std::make_unique<dtTileCacheAlloc>();
    std::unique_ptr<dtTileCache, void (*)(dtTileCache*)> cache(dtAllocTileCache(), dtFreeTileCache);
    std::unique_ptr<dtNavMesh, void (*)(dtNavMesh*)> mesh(dtAllocNavMesh(), dtFreeNavMesh);
    std::unique_ptr<dtNavMeshQuery, void (*)(dtNavMeshQuery*)> query(dtAllocNavMeshQuery(),
                                                                     dtFreeNavMeshQuery);
    std::unique_ptr<dtCrowd, void (*)(dtCrowd*)> crowd(dtAllocCrowd(), dtFreeCrowd);
    if (!cache || !mesh || !query || !crowd) return false;
    if (dtStatusFailed(
            cache->init(&baked.cacheParams, alloc.get(), &nav::Codec(), &nav::MeshProcess())))
        return false;
    if (dtStatusFailed(mesh->init(&baked.meshParams))) return false;

    Bounds bounds;
    bool first = true;
    for (const auto& layer : baked.layers) {
        // The flag makes the tile cache free the buffer itself, so it cannot be given the storage
        // of the layer's own container.
        if (!nav::AddCopy(layer.data(), layer.size(), [&](unsigned char* data, int size) {
                return cache->addTile(data, size, DT_COMPRESSEDTILE_FREE_DATA, nullptr);
            }))
            return false;
        dtTileCacheLayerHeader header;
        // Copied out because the layer is raw bytes, with no promise of the header's alignment.
        // The joined layer boxes become mBounds, which NearestReady uses to turn away far points.
        std::memcpy(&header, layer.data(), sizeof header);
        const Bounds b = Bounds::FromMinMax(Vec3(header.bmin[0], header.bmin[1], header.bmin[2]),
                                            Vec3(header.bmax[0], header.bmax[1], header.bmax[2]));
        if (first)
            bounds = b;
        else
            bounds.Encapsulate(b);
        first = false;
    }
    auto cuts = std::make_unique<nav::NavCuts>();
    if (!cuts->Load(*cache, *mesh)) return false;
    if (dtStatusFailed(query->init(mesh.get(), kMaxQueryNodes))) return false;
    if (!crowd->init(kMaxAgents, kMaxAgentRadius, mesh.get())) return false;
    // Medium-quality adaptive sampling: good steering at a modest cost per agent.
    dtObstacleAvoidanceParams avoid = *crowd->getObstacleAvoidanceParams(0);
    avoid.velBias = 0.5f;
    avoid.adaptiveDivs = 5;
    avoid.adaptiveRings = 2;
    avoid.adaptiveDepth = 1;
    crowd->setObstacleAvoidanceParams(0, &avoid);

    // The old crowd goes; its agents join the new one at their next step.
    for (NavMeshAgent* a : mAgents) a->mIndex = -1;
    // These numbers belong to the old cut set. Zero marks each obstacle as uncut, so the step
    // after a build can cut it into the new mesh.
    for (NavMeshObstacle* o : mObstacles) o->mCarved = 0;
    // The old cuts first: their worker may still read the old cache.
    mCuts = std::move(cuts);
    // Users go before what they point to: crowd and query hold the mesh, and the tile cache holds
    // the allocator, which is therefore replaced last.
    mCrowd = std::move(crowd);
    mQuery = std::move(query);
    mMesh = std::move(mesh);
    mCache = std::move(cache);
    mAlloc = std::move(alloc);
    mBounds = bounds;
    // The new crowd has default filters, so the old slot numbers mean nothing and slots are handed
    // out again on demand.
    mFilterCount = 0;
    ++mGeneration;
    ApplyCosts();
    return true;
}

// Agents, obstacles, pending surfaces, area costs and names all stay registered, so a later build
// picks them up. The generation rises here too, so a pose or cut noted for the old mesh is not
// taken as current.
void NavSystem::Clear() {
    for (NavMeshAgent* a : mAgents) {
        a->mIndex = -1;
        a->mHasPath = false;
    }
    for (NavMeshObstacle* o : mObstacles) o->mCarved = 0;
    mCrowd.reset();
    mQuery.reset();
    mMesh.reset();
    mCuts.reset();
    mCache.reset();
    mAlloc.reset();
    mOwner = nullptr;
    mFilterCount = 0;
    ++mGeneration;
}

void NavSystem::RequestBuild(NavMeshSurface* s) {
    if (std::find(mPending.begin(), mPending.end(), s) == mPending.end()) mPending.push_back(s);
    EnsureHook();
}

void NavSystem::CancelBuild(NavMeshSurface* s) {
    std::erase(mPending, s);
}

void NavSystem::EnsureBuilt() {
    // The front is read anew on each pass because a build edits the list. With two surfaces
    // waiting, both bake in the order requested and the second replaces the first's mesh, or
    // leaves none if its bake fails.
    while (!mPending.empty()) {
        NavMeshSurface* s = mPending.front();
        s->BuildNavMesh();  // takes itself off the list
        std::erase(mPending, s);
    }
}

dtNavMeshQuery* NavSystem::Query() {
    EnsureBuilt();
    // Obstacles changed by code since the last step cut before the query looks.
    if (mCache) StepObstacles(0);
    // Stepping the obstacles may only queue cuts, so the flush must follow it. The result is null
    // when no mesh exists.
    FlushObstacles();
    return mQuery.get();
}

dtQueryFilter NavSystem::Filter(int areaMask) const {
    dtQueryFilter f;
    // Detour keeps polygon flags in 16 bits. A mask of -1 becomes 0xffff and accepts a polygon
    // with any flag set.
    f.setIncludeFlags(static_cast<unsigned short>(areaMask & 0xffff));
    f.setExcludeFlags(0);
    for (int i = 0; i < NavMesh::kMaxAreas; ++i) f.setAreaCost(i, mCosts[i]);
    return f;
}

int NavSystem::CrowdFilterSlot(int areaMask) {
    // Agents with the same mask share a slot, since the crowd has only a fixed number of filters.
    for (int i = 0; i < mFilterCount; ++i)
        if (mFilterMasks[i] == areaMask) return i;
    // Without a crowd, or with all slots taken, the caller gets slot 0, which holds the first mask
    // asked for and not necessarily this one.
    if (!mCrowd || mFilterCount >= DT_CROWD_MAX_QUERY_FILTER_TYPE) return 0;
    mFilterMasks[mFilterCount] = areaMask;
    *mCrowd->getEditableFilter(mFilterCount) = Filter(areaMask);
    return mFilterCount++;
}

void NavSystem::ApplyCosts() {
    if (!mCrowd) return;
    // The crowd holds copies of the filters, so a changed cost reaches it only when each used slot
    // is rebuilt from its mask.
    for (int i = 0; i < mFilterCount; ++i) *mCrowd->getEditableFilter(i) = Filter(mFilterMasks[i]);
}

void NavSystem::SetAreaCost(int area, float cost) {
    // Written as a negated comparison so that NaN is refused as well. Costs under 1 would make
    // Detour's straight-line estimate too high and its paths no longer the cheapest.
    if (area < 0 || area >= NavMesh::kMaxAreas || !(cost >= 1.0f)) return;
    mCosts[area] = cost;
    ApplyCosts();
}

float NavSystem::AreaCost(int area) const {
    return area >= 0 && area < NavMesh::kMaxAreas ? mCosts[area] : 1.0f;
}

dtPolyRef NavSystem::Nearest(const Vec3& p, const Vec3& halfExtents, int areaMask, Vec3* snapped) {
    // Called for its effect: it may bake, cut and replace mQuery, so NearestReady must fetch the
    // pointer afterwards.
    Query();
    return NearestReady(p, halfExtents, areaMask, snapped);
}

dtPolyRef NavSystem::NearestReady(const Vec3& p, const Vec3& halfExtents, int areaMask,
                                  Vec3* snapped) {
    dtNavMeshQuery* q = mQuery.get();
    if (!q || !Finite(p)) return 0;
    // Far points (the game uses the lowest float as "no destination") never reach Detour.
    const Vec3 lo = mBounds.Min() - halfExtents, hi = mBounds.Max() + halfExtents;
    // The box is grown by the search extents so that points just outside still find an edge. For a
    // mesh from x 0 to 10 and an extent of 2, x = -1.5 is searched and x = -3 returns 0.
    if (p.x < lo.x || p.y < lo.y || p.z < lo.z || p.x > hi.x || p.y > hi.y || p.z > hi.z) return 0;
    const dtQueryFilter filter = Filter(areaMask);
    dtPolyRef ref = 0;
    float nearest[3];
    if (dtStatusFailed(q->findNearestPoly(&p.x, &halfExtents.x, &filter, &ref, nearest))) return 0;
    // Detour reports success even when it finds no polygon, so ref decides; snapped is left
    // untouched on a miss.
    if (ref && snapped) *snapped = Vec3(nearest[0], nearest[1], nearest[2]);
    return ref;
}

void NavSystem::FlushObstacles() {
    if (!mCache || !mMesh || !mCuts) return;
    mCuts->Flush();
}

// With dt 0 this is a query's pass, and it may tell obstacles that nothing moved if the transform
// count and generation match the last pass. A frame with time passing never makes that claim. Both
// remembered values start at the largest number, so the first pass reads every pose.
void NavSystem::StepObstacles(float dt) {
    // Every pose is read below, so any later move counts as a change.
    const bool unmoved = dt == 0 && mObstaclesSeenMoves == Transform::ChangeCount() &&
                         mObstaclesSeenGeneration == mGeneration;
    // An obstacle's step only cuts or lifts its own shape; none joins or leaves the list.
    for (size_t i = 0; i < mObstacles.size(); ++i) mObstacles[i]->Step(dt, unmoved, mGeneration);
    mObstaclesSeenMoves = Transform::ChangeCount();
    mObstaclesSeenGeneration = mGeneration;
}

void NavSystem::AddAgent(NavMeshAgent* a) {
    if (std::find(mAgents.begin(), mAgents.end(), a) == mAgents.end()) mAgents.push_back(a);
    EnsureHook();
}

void NavSystem::RemoveAgent(NavMeshAgent* a) {
    std::erase(mAgents, a);
}

void NavSystem::AddObstacle(NavMeshObstacle* o) {
    if (std::find(mObstacles.begin(), mObstacles.end(), o) == mObstacles.end())
        mObstacles.push_back(o);
    EnsureHook();
    // Unmoved is false because the remembered counts say nothing about an obstacle that was not in
    // the list at the last pass.
    if (mCache) o->Step(0, false, mGeneration);
}

void NavSystem::RemoveObstacle(NavMeshObstacle* o) {
    std::erase(mObstacles, o);
}

void NavSystem::EnsureHook() {
    World* world = World::TryCurrent();
    if (!world) return;
    // The token expires with the hook, so mHookWorld is only used while its World still holds the
    // hook.
    if (!mHookAlive.expired() && mHookWorld == world) return;
    if (!mHookAlive.expired() && mHookWorld) {
        // Removing the hook destroys its Binding, which would clear the mesh. The flag tells the
        // destructor that the hook is only moving to another World.
        mMovingHook = true;
        static_cast<World*>(mHookWorld)->RemoveHook(mHookId);
        mMovingHook = false;
    }
    // The binding lives in the hook: when its World goes, the mesh made in it goes too.
    struct Binding {
        ~Binding() {
            if (!NavSystem::Get().mMovingHook) NavSystem::Get().Clear();
        }
    };
    // The local pointer ends with this call, leaving the copy in the hook's lambda as the sole
    // owner. That ties the Binding's destructor to the hook's removal.
    auto binding = std::make_shared<Binding>();
    mHookAlive = binding;
    mHookWorld = world;
    mHookId = world->AddHook(
        FramePhase::Animation, [binding] { NavSystem::Get().Step(); }, kHookOrder);
}

// Detour's avoidance has no priorities, so an agent that outranks all its neighbours simply
// stops avoiding them; the others keep steering round it.
void NavSystem::RankAgents() {
    // Positions read once, not once per pair.
    mRankScratch.clear();
    for (NavMeshAgent* a : mAgents) {
        a->mOutranks = false;
        const bool on = a->IsOnNavMesh();
        // An entry is pushed even for agents off the mesh, so that index i means the same agent in
        // both lists.
        mRankScratch.push_back({on ? a->NextPosition() : Vec3(0), on});
    }
    for (size_t i = 0; i < mAgents.size(); ++i) {
        if (!mRankScratch[i].onMesh) continue;
        NavMeshAgent* a = mAgents[i];
        const Vec3 pa = mRankScratch[i].position;
        const float range = std::max(a->Radius, 0.01f) * NavMeshAgent::kNeighbourRadii;
        bool outranks = false;
        for (size_t j = 0; j < mAgents.size(); ++j) {
            if (j == i || !mRankScratch[j].onMesh) continue;
            if (math::Distance(pa, mRankScratch[j].position) > range) continue;
            // A lower number ranks higher, and one neighbour of equal or higher rank is enough to
            // lose. Of two close agents with 30 and 50, the first outranks and the second does
            // not; with 50 and 50 both keep avoiding. An agent with no neighbour in range stays
            // false.
            if (mAgents[j]->AvoidancePriority <= a->AvoidancePriority) {
                outranks = false;
                break;
            }
            outranks = true;
        }
        a->mOutranks = outranks;
    }
}

void NavSystem::Step() {
    EnsureBuilt();
    const float dt = Time::DeltaTime();
    StepObstacles(dt);
    FlushObstacles();
    if (!mCrowd) return;
    // The same agents before and after the crowd's update; the copy keeps its capacity.
    mStepAgents.assign(mAgents.begin(), mAgents.end());
    // Ranked before BeforeStep, so each agent's mOutranks is current when that runs.
    RankAgents();
    for (NavMeshAgent* a : mStepAgents) a->BeforeStep();
    // With no time passing the crowd stands still, but agents still get both calls around it.
    if (dt > 0) mCrowd->update(dt, nullptr);
    ++mSteps;
    for (NavMeshAgent* a : mStepAgents) a->AfterStep(dt);
}

}  // namespace engine
