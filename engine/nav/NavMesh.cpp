/*
 * Forwards the static navigation calls to the one NavSystem and answers the three mesh queries.
 * Each query clears its result, snaps its points to the mesh with Nearest under the area mask, and
 * turns what it finds into a hit or a path. Raycast and CalculatePath also run a Detour query with
 * a filter made from the same mask, so the snapped start and the search obey the same areas.
 */
#include "engine/nav/NavMesh.h"

#include <cfloat>
#include <cmath>

#include "engine/nav/NavSystem.h"

namespace engine {

namespace {

// Gives -1 for a zero ref or one the mesh no longer accepts, so that MaskOf can tell this from
// area 0.
int AreaOf(dtNavMesh* mesh, dtPolyRef ref) {
    unsigned char area = 0;
    if (!ref || dtStatusFailed(mesh->getPolyArea(ref, &area))) return -1;
    return area;
}

int MaskOf(dtNavMesh* mesh, dtPolyRef ref) {
    const int area = AreaOf(mesh, ref);
    // One bit per area: area 3 gives 8, and no area gives an empty mask.
    return area < 0 ? 0 : 1 << area;
}

// How far from the mesh a query's start may be and still count as on it.
Vec3 StartExtents() {
    const NavMeshBuildSettings& s = NavSystem::Get().Settings();
    // Half sizes of the search box. A radius of 0.6 gives 1.2 to each side, while 0.2 would give
    // 0.4 and is raised to 0.5.
    const float r = std::max(s.agentRadius * 2.0f, 0.5f);
    return {r, std::max(s.agentHeight, 1.0f), r};
}

float SurfaceHeight(dtNavMeshQuery* q, dtPolyRef ref, const Vec3& p, float fallback) {
    float h = fallback;
    // Detour fails here when the point lies outside the polygon seen from above, and the fallback
    // is used then.
    if (dtStatusFailed(q->getPolyHeight(ref, &p.x, &h))) return fallback;
    return h;
}

}  // namespace

// Unnamed areas are passed over, so an empty name gives -1. With a name used twice, the lowest
// area wins.
int NavMesh::GetAreaFromName(std::string_view name) {
    NavSystem& ns = NavSystem::Get();
    for (int i = 0; i < kMaxAreas; ++i)
        if (!ns.AreaName(i).empty() && ns.AreaName(i) == name) return i;
    return -1;
}

void NavMesh::SetAreaName(int area, std::string name) {
    if (area >= 0 && area < kMaxAreas) NavSystem::Get().AreaName(area) = std::move(name);
}

void NavMesh::SetAreaCost(int area, float cost) {
    NavSystem::Get().SetAreaCost(area, cost);
}

float NavMesh::GetAreaCost(int area) {
    return NavSystem::Get().AreaCost(area);
}

void NavMesh::AddSourceTriangles(std::span<const Vec3> vertices, std::span<const int> indices,
                                 int area) {
    // Copies both spans, so the caller's arrays may go afterwards. Batches add up until
    // ClearSourceTriangles.
    NavSystem::Get().codeBatches.push_back({std::vector<Vec3>(vertices.begin(), vertices.end()),
                                            std::vector<int>(indices.begin(), indices.end()),
                                            area});
}

void NavMesh::ClearSourceTriangles() {
    NavSystem::Get().codeBatches.clear();
}

bool NavMesh::Build(const NavMeshBuildSettings& settings) {
    NavSystem& ns = NavSystem::Get();
    return ns.Build(ns.Gather(nullptr, ~0u), settings, nullptr);
}

void NavMesh::Clear() {
    NavSystem::Get().Clear();
}

bool NavMesh::HasMesh() {
    NavSystem::Get().EnsureBuilt();
    return NavSystem::Get().HasMesh();
}

Bounds NavMesh::MeshBounds() {
    return NavSystem::Get().MeshBounds();
}

void NavMesh::SetCacheDir(std::string dir) {
    NavSystem::Get().cacheDir = std::move(dir);
}

std::string NavMesh::CacheDir() {
    return NavSystem::Get().cacheDir;
}

uint64_t NavMesh::BuildCount() {
    return NavSystem::Get().buildCount;
}

uint64_t NavMesh::CacheLoadCount() {
    return NavSystem::Get().cacheLoads;
}

uint64_t NavMesh::TileBuildCount() {
    return nav::TileBuilds();
}

void NavMesh::UpdateObstacles() {
    NavSystem::Get().FlushObstacles();
}

// True means blocked. That includes a start off the mesh, a target that is not finite and a failed
// query, which all report the hit at from.
bool NavMesh::Raycast(const Vec3& from, const Vec3& to, NavMeshHit& hit, int areaMask) {
    NavSystem& ns = NavSystem::Get();
    hit = NavMeshHit{};
    hit.position = from;
    Vec3 start;
    const dtPolyRef startRef = ns.Nearest(from, StartExtents(), areaMask, &start);
    if (!startRef || !std::isfinite(to.x) || !std::isfinite(to.y) || !std::isfinite(to.z)) {
        hit.hit = true;
        return true;
    }
    dtNavMeshQuery* q = ns.Query();
    const dtQueryFilter filter = ns.Filter(areaMask);
    float t = 0, normal[3] = {0, 0, 0};
    dtPolyRef path[256];
    int count = 0;
    if (dtStatusFailed(
            q->raycast(startRef, &start.x, &to.x, &filter, &t, normal, path, &count, 256))) {
        hit.hit = true;
        return true;
    }
    const dtPolyRef last = count > 0 ? path[count - 1] : startRef;
    // Detour leaves t at a huge value when the ray reaches its end. Otherwise t is the fraction
    // covered: from x 0 to x 10, a t of 0.25 stops at 2.5.
    const bool blocked = t <= 1.0f;
    Vec3 p = blocked ? start + (to - start) * t : to;
    // The ray is walked in the ground plane only, so the height has to come from the last polygon
    // reached.
    p.y = SurfaceHeight(q, last, p, blocked ? p.y : start.y);
    hit.position = p;
    hit.normal = blocked ? Vec3(normal[0], normal[1], normal[2]) : Vec3(0);
    // Measured from the snapped start, not from the point passed in.
    hit.distance = math::Distance(start, p);
    hit.mask = MaskOf(ns.Mesh(), last);
    hit.hit = blocked;
    return blocked;
}

bool NavMesh::SamplePosition(const Vec3& source, NavMeshHit& hit, float maxDistance, int areaMask) {
    NavSystem& ns = NavSystem::Get();
    hit = NavMeshHit{};
    // Written as a negation so that NaN is refused along with zero and negative distances.
    if (!(maxDistance > 0)) return false;
    // The cap keeps the search box finite when the caller passes infinity.
    const float reach = std::min(maxDistance, 1e4f);
    Vec3 p;
    const dtPolyRef ref = ns.Nearest(source, Vec3(reach), areaMask, &p);
    // The search covers a box, whose corners lie further off than its sides: with a distance of 2
    // a corner is about 3.46 away, so the real distance is checked.
    if (!ref || math::Distance(source, p) > maxDistance) return false;
    hit.position = p;
    // Straight up whatever the slope of the polygon.
    hit.normal = Vec3(0, 1, 0);
    hit.distance = math::Distance(source, p);
    hit.mask = MaskOf(ns.Mesh(), ref);
    hit.hit = true;
    return true;
}

bool NavMesh::CalculatePath(const Vec3& from, const Vec3& to, int areaMask, NavMeshPath& path) {
    NavSystem& ns = NavSystem::Get();
    path = NavMeshPath{};
    Vec3 a, b;
    const dtPolyRef startRef = ns.Nearest(from, StartExtents(), areaMask, &a);
    const dtPolyRef endRef = ns.Nearest(to, StartExtents(), areaMask, &b);
    if (!startRef || !endRef) return false;
    dtNavMeshQuery* q = ns.Query();
    const dtQueryFilter filter = ns.Filter(areaMask);
    dtPolyRef polys[256];
    int count = 0;
    if (dtStatusFailed(q->findPath(startRef, endRef, &a.x, &b.x, &filter, polys, &count, 256)) ||
        count == 0)
        return false;
    Vec3 end = b;
    // When the target cannot be reached, Detour returns the way to the polygon nearest to it. The
    // end is then moved onto that polygon, so the last corner lies on ground the path does reach.
    if (polys[count - 1] != endRef) q->closestPointOnPoly(polys[count - 1], &b.x, &end.x, nullptr);
    float straight[256 * 3];
    int n = 0;
    q->findStraightPath(&a.x, &end.x, polys, count, straight, nullptr, nullptr, &n, 256);
    for (int i = 0; i < n; ++i)
        path.corners.emplace_back(straight[i * 3], straight[i * 3 + 1], straight[i * 3 + 2]);
    // A way cut short by the 256 polygon limit ends before the target's polygon and so is Partial
    // as well.
    path.status =
        polys[count - 1] == endRef ? NavMeshPathStatus::Complete : NavMeshPathStatus::Partial;
    return true;
}

}  // namespace engine
