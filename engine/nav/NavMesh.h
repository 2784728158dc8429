#pragma once
// The navigation mesh of the loaded scene and the queries game code makes on it. One mesh is
// live at a time; a NavMeshSurface builds it when its scene starts, or code builds one from
// its own triangles. Areas follow the original engine: 0 Walkable, 1 Not Walkable, 2 Jump,
// and an area mask has bit N set for area N.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class Transform;

struct NavMeshHit {
    Vec3 position{0};
    Vec3 normal{0};
    float distance = 0;
    // Area mask of the polygon at the point (0 when the query never reached the mesh).
    int mask = 0;
    bool hit = false;
};

struct NavMeshBuildSettings {
    float agentRadius = 0.5f;
    float agentHeight = 2.0f;
    float maxSlope = 45.0f;  // degrees
    float stepHeight = 0.4f;
    float cellSize = 0.0f;  // 0: a third of the agent radius
    float cellHeight = 0.1f;
    int tileSize = 32;  // cells per tile side; a small tile is cheap to build again when cut; a
                        // small tile is cheap to build again when cut
    bool operator==(const NavMeshBuildSettings&) const = default;
};

enum class NavMeshPathStatus { Complete, Partial, Invalid };

struct NavMeshPath {
    std::vector<Vec3> corners;
    NavMeshPathStatus status = NavMeshPathStatus::Invalid;
};

class NavMesh {
public:
    static constexpr int AllAreas = -1;
    static constexpr int kMaxAreas = 16;

    // "Walkable" 0, "Not Walkable" 1, "Jump" 2, and names set with SetAreaName; -1 if unknown.
    static int GetAreaFromName(std::string_view name);
    static void SetAreaName(int area, std::string name);
    // Path cost multiplier of an area (1 by default).
    static void SetAreaCost(int area, float cost);
    static float GetAreaCost(int area);

    // Geometry added by code, in world space; kept for every later build until cleared.
    // Faces whose normal (cross of the first two edges) points up within the slope are walkable.
    static void AddSourceTriangles(std::span<const Vec3> vertices, std::span<const int> indices,
                                   int area = 0);
    static void ClearSourceTriangles();

    // Builds from the code triangles and every active NavMeshSource of the loaded scenes,
    // reading the cache when one matches. False when there is nothing walkable.
    static bool Build(const NavMeshBuildSettings& settings = {});
    // Drops the mesh; agents leave it and carving obstacles wait for the next one.
    static void Clear();
    static bool HasMesh();
    static Bounds MeshBounds();

    // Built meshes are cached under PersistentDataPath()/navcache unless set here.
    static void SetCacheDir(std::string dir);
    static std::string CacheDir();
    // Full builds from geometry so far (a cache hit does not count).
    static uint64_t BuildCount();
    static uint64_t CacheLoadCount();
    // Tiles built from the tile cache so far, loads and carving rebuilds alike (a debug count).
    static uint64_t TileBuildCount();

    // Along the mesh surface from `from` to `to`; true when something blocks the way.
    static bool Raycast(const Vec3& from, const Vec3& to, NavMeshHit& hit, int areaMask);
    // The nearest point of the mesh within maxDistance.
    static bool SamplePosition(const Vec3& source, NavMeshHit& hit, float maxDistance,
                               int areaMask);
    // A full path; false (status Invalid) when either end is off the mesh.
    static bool CalculatePath(const Vec3& from, const Vec3& to, int areaMask, NavMeshPath& path);

    // Applies carving changes now instead of at the next frame's navigation step.
    static void UpdateObstacles();
};

}  // namespace engine
