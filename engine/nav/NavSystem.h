#pragma once
// The live navigation state behind NavMesh and the components: Detour's mesh, queries, tile
// cache and crowd, plus the agents and obstacles that step each frame. Internal to engine/nav.
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <DetourTileCache.h>
#include <DetourTileCacheBuilder.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/nav/NavBuild.h"
#include "engine/nav/NavCuts.h"
#include "engine/nav/NavMesh.h"

namespace engine {

class NavMeshAgent;
class NavMeshObstacle;
class NavMeshSurface;

class NavSystem {
public:
    static NavSystem& Get();

    // Makes the mesh from the input, from the cache when it holds this bake.
    bool Build(const nav::BuildInput& input, const NavMeshBuildSettings& settings,
               const NavMeshSurface* owner);
    void Clear();
    bool HasMesh() const { return mMesh != nullptr; }
    const NavMeshSurface* Owner() const { return mOwner; }

    // Surfaces waiting for their bake; the first query or frame step builds them.
    void RequestBuild(NavMeshSurface* s);
    void CancelBuild(NavMeshSurface* s);
    void EnsureBuilt();

    // Ready for a query: pending bakes done and carving applied.
    dtNavMeshQuery* Query();
    // The query as it stands, for the frame's own step (flushed already) and for callers that
    // have just called Query().
    dtNavMeshQuery* ReadyQuery() { return mQuery.get(); }
    dtNavMesh* Mesh() { return mMesh.get(); }
    dtCrowd* Crowd() { return mCrowd.get(); }
    // Carving shapes; null without a mesh.
    nav::NavCuts* Cuts() { return mCache ? mCuts.get() : nullptr; }
    uint64_t Generation() const { return mGeneration; }
    // Tiles of the mesh replaced so far (carving); paths through them may be stale.
    uint64_t TileEdits() const { return mCuts ? mCuts->TileEdits() : 0; }
    // Frames the crowd has stepped.
    uint64_t Steps() const { return mSteps; }
    const NavMeshBuildSettings& Settings() const { return mSettings; }
    Bounds MeshBounds() const { return mBounds; }

    dtQueryFilter Filter(int areaMask) const;
    int CrowdFilterSlot(int areaMask);
    // Nearest polygon within the half extents; 0 when none (or the point is far outside).
    dtPolyRef Nearest(const Vec3& p, const Vec3& halfExtents, int areaMask, Vec3* snapped);
    // The same on ReadyQuery().
    dtPolyRef NearestReady(const Vec3& p, const Vec3& halfExtents, int areaMask, Vec3* snapped);
    void FlushObstacles();

    void AddAgent(NavMeshAgent* a);
    void RemoveAgent(NavMeshAgent* a);
    void AddObstacle(NavMeshObstacle* o);
    void RemoveObstacle(NavMeshObstacle* o);

    void SetAreaCost(int area, float cost);
    float AreaCost(int area) const;
    std::string& AreaName(int area) { return mAreaNames[area]; }

    std::string cacheDir;
    uint64_t buildCount = 0;
    uint64_t cacheLoads = 0;
    struct CodeBatch {
        std::vector<Vec3> vertices;
        std::vector<int> indices;
        int area;
    };
    std::vector<CodeBatch> codeBatches;
    // Code triangles plus the active sources under root (every loaded scene when null).
    nav::BuildInput Gather(const class GameObject* root, uint32_t layerMask) const;

private:
    NavSystem();
    bool Load(const nav::BakedMesh& baked);
    void EnsureHook();
    void Step();
    void StepObstacles(float dt);
    void RankAgents();
    void ApplyCosts();

    std::unique_ptr<dtTileCacheAlloc> mAlloc;
    std::unique_ptr<dtTileCache, void (*)(dtTileCache*)> mCache{nullptr, dtFreeTileCache};
    std::unique_ptr<dtNavMesh, void (*)(dtNavMesh*)> mMesh{nullptr, dtFreeNavMesh};
    std::unique_ptr<dtNavMeshQuery, void (*)(dtNavMeshQuery*)> mQuery{nullptr, dtFreeNavMeshQuery};
    std::unique_ptr<dtCrowd, void (*)(dtCrowd*)> mCrowd{nullptr, dtFreeCrowd};
    std::unique_ptr<nav::NavCuts> mCuts;
    NavMeshBuildSettings mSettings;
    Bounds mBounds;
    const NavMeshSurface* mOwner = nullptr;
    uint64_t mGeneration = 0;
    uint64_t mSteps = 0;
    std::vector<NavMeshSurface*> mPending;
    std::vector<NavMeshAgent*> mAgents;
    std::vector<NavMeshAgent*> mStepAgents;
    std::vector<NavMeshObstacle*> mObstacles;
    // Transform::ChangeCount() and the mesh generation when the obstacles last read their poses.
    uint64_t mObstaclesSeenMoves = ~0ull;
    uint64_t mObstaclesSeenGeneration = ~0ull;
    struct RankSeen {
        Vec3 position;
        bool onMesh;
    };
    std::vector<RankSeen> mRankScratch;
    int mFilterMasks[DT_CROWD_MAX_QUERY_FILTER_TYPE];
    int mFilterCount = 0;
    float mCosts[NavMesh::kMaxAreas];
    std::string mAreaNames[NavMesh::kMaxAreas];
    // The frame hook lives in one World; this token dies with the hook.
    std::weak_ptr<void> mHookAlive;
    bool mMovingHook = false;
    void* mHookWorld = nullptr;
    int mHookId = 0;
};

}  // namespace engine
