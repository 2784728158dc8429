#pragma once
#include "engine/core/Component.h"
#include "engine/core/Settings.h"
#include "engine/nav/NavMesh.h"

namespace engine {

// Bakes the scene's navigation mesh from NavMeshSource components when the scene starts
// (or earlier, at the first navigation query). The last surface built owns the mesh; it
// goes when that surface is disabled or destroyed.
class NavMeshSurface : public Component {
    ENGINE_COMPONENT(NavMeshSurface, Component)
public:
    enum class Collect { All, Children };
    float AgentRadius = 0.5f;
    float AgentHeight = 2.0f;
    float MaxSlope = 45.0f;
    float StepHeight = 0.4f;
    float CellSize = 0.0f;  // 0: a third of the radius
    int TileSize = 32;
    int LayerMask = -1;  // layers whose sources count
    Collect CollectObjects = Collect::All;

    NavMeshBuildSettings BuildSettings() const;
    // Bakes now (or loads the cached bake); false when nothing is walkable.
    bool BuildNavMesh();

    void OnEnable() override;
    void Start() override;
    void OnDisable() override;

    static void Describe(TypeBuilder<NavMeshSurface>& t) {
        t.Setting("AgentRadius", &NavMeshSurface::AgentRadius)
            .Setting("AgentHeight", &NavMeshSurface::AgentHeight)
            .Setting("MaxSlope", &NavMeshSurface::MaxSlope)
            .Setting("StepHeight", &NavMeshSurface::StepHeight)
            .Setting("CellSize", &NavMeshSurface::CellSize)
            .Setting("TileSize", &NavMeshSurface::TileSize)
            .Setting("LayerMask", &NavMeshSurface::LayerMask)
            .Enum("CollectObjects", &NavMeshSurface::CollectObjects,
                  {{"All", Collect::All}, {"Children", Collect::Children}})
            .Method("BuildNavMesh", &NavMeshSurface::BuildNavMeshByName);
    }

private:
    void BuildNavMeshByName() { BuildNavMesh(); }
};

}  // namespace engine
