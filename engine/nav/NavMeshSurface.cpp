#include "engine/nav/NavMeshSurface.h"

#include "engine/nav/NavSystem.h"

namespace engine {

ENGINE_REGISTER(NavMeshSurface)

NavMeshBuildSettings NavMeshSurface::BuildSettings() const {
    NavMeshBuildSettings s;
    s.agentRadius = AgentRadius;
    s.agentHeight = AgentHeight;
    s.maxSlope = MaxSlope;
    s.stepHeight = StepHeight;
    s.cellSize = CellSize;
    s.tileSize = TileSize;
    return s;
}

bool NavMeshSurface::BuildNavMesh() {
    NavSystem& ns = NavSystem::Get();
    ns.CancelBuild(this);
    const GameObject* root = CollectObjects == Collect::Children ? &GetGameObject() : nullptr;
    return ns.Build(ns.Gather(root, static_cast<uint32_t>(LayerMask)), BuildSettings(), this);
}

// Sources of the same scene may still be arriving while it loads, so the bake waits for Start
// (or the first query, whichever comes first).
void NavMeshSurface::OnEnable() {
    NavSystem::Get().RequestBuild(this);
}

void NavMeshSurface::Start() {
    NavSystem::Get().EnsureBuilt();
}

void NavMeshSurface::OnDisable() {
    NavSystem& ns = NavSystem::Get();
    ns.CancelBuild(this);
    if (ns.Owner() == this) ns.Clear();
}

}  // namespace engine
