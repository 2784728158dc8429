#include "engine/render/MeshSimplify.h"

#include <meshoptimizer.h>

#include <algorithm>
#include <limits>

namespace engine::detail {

namespace {

// Every per-vertex array either empty or as long as the positions.
bool ArraysAgree(const Mesh& m) {
    const size_t n = m.vertices.size();
    const auto ok = [n](size_t s) { return s == 0 || s == n; };
    return ok(m.normals.size()) && ok(m.uv.size()) && ok(m.colors.size()) &&
           ok(m.boneWeights.size()) && ok(m.boneIndices.size());
}

template <class T>
std::vector<T> Gathered(const std::vector<T>& v, const std::vector<uint32_t>& sources) {
    if (v.empty()) return {};
    std::vector<T> out;
    out.reserve(sources.size());
    for (const uint32_t s : sources) out.push_back(v[s]);
    return out;
}

void GatherInto(const Mesh& from, const std::vector<uint32_t>& sources, Mesh& to) {
    to.vertices = Gathered(from.vertices, sources);
    to.normals = Gathered(from.normals, sources);
    to.uv = Gathered(from.uv, sources);
    to.colors = Gathered(from.colors, sources);
    to.boneWeights = Gathered(from.boneWeights, sources);
    to.boneIndices = Gathered(from.boneIndices, sources);
}

// `from`'s vertices that `indices` use, in first-use order, into `to`; their numbers in
// `from` into `sources`.
void CompactInto(const Mesh& from, std::vector<uint32_t> indices, Mesh& to,
                 std::vector<uint32_t>& sources) {
    std::vector<unsigned> remap(from.vertices.size());
    const size_t count = meshopt_optimizeVertexFetchRemap(remap.data(), indices.data(),
                                                          indices.size(), from.vertices.size());
    meshopt_remapIndexBuffer(indices.data(), indices.data(), indices.size(), remap.data());
    sources.assign(count, 0);
    for (size_t i = 0; i < remap.size(); ++i)
        if (remap[i] != ~0u) sources[remap[i]] = uint32_t(i);
    GatherInto(from, sources, to);
    to.triangles = std::move(indices);
}

bool IndicesInRange(const Mesh& m) {
    const size_t n = m.vertices.size();
    if (m.triangles.size() % 3) return false;
    if (!std::all_of(m.triangles.begin(), m.triangles.end(), [n](uint32_t i) { return i < n; }))
        return false;
    for (int s = 0; s < m.SubMeshCount(); ++s) {
        const Mesh::SubMesh r = m.GetSubMesh(s);
        if (r.count % 3 || r.start > m.triangles.size() || r.count > m.triangles.size() - r.start)
            return false;
    }
    return true;
}

}  // namespace

void OptimizeTriangleOrder(Mesh& mesh, const KeptOrder& kept) {
    if (mesh.vertices.empty() || !IndicesInRange(mesh)) return;
    for (int s = 0; s < mesh.SubMeshCount(); ++s) {
        if (size_t(s) < kept.size() && kept[size_t(s)]) continue;
        const Mesh::SubMesh r = mesh.GetSubMesh(s);
        meshopt_optimizeVertexCache(mesh.triangles.data() + r.start,
                                    mesh.triangles.data() + r.start, r.count, mesh.vertices.size());
    }
    mesh.MarkChanged();
}

namespace {

// A vertex at least this much on one bone moves with that bone alone, near enough.
constexpr float kRigidWeight = 0.999f;

// The bone a vertex follows alone, or -1.
int RigidBone(const Mesh& m, uint32_t v) {
    for (int k = 0; k < 4; ++k)
        if (m.boneWeights[v][k] >= kRigidWeight) return m.boneIndices[v][k];
    return -1;
}

// A sub-mesh's triangles split into those that may collapse and those that stay: in a
// plain mesh all may; in a skinned one, only those whose corners all follow the same one
// bone. Their shape then moves rigidly, so an error measured at bind time holds in every
// pose; where bones blend every vertex stays, since a collapse there would show once the
// joint bends. Corners on two different bones never share a triangle, so the rigid parts
// of different bones touch only through blended triangles and simplify apart in one go.
struct Part {
    std::vector<uint32_t> loose, fixed;
};

Part Split(const Mesh& m, Mesh::SubMesh r, bool keepAll) {
    const uint32_t* tris = m.triangles.data() + r.start;
    Part out;
    if (keepAll || !m.HasSkin()) {
        (keepAll ? out.fixed : out.loose).assign(tris, tris + r.count);
        return out;
    }
    for (uint32_t i = 0; i < r.count; i += 3) {
        const int b = RigidBone(m, tris[i]);
        const bool rigid =
            b >= 0 && RigidBone(m, tris[i + 1]) == b && RigidBone(m, tris[i + 2]) == b;
        auto& to = rigid ? out.loose : out.fixed;
        to.insert(to.end(), tris + i, tris + i + 3);
    }
    return out;
}

// Cuts `indices` as far as they go while the error stays at most `maxError` (in mesh
// units). In a skinned mesh the outline, where the rigid parts meet the blended ones, holds
// still. Returns the error reached, or a negative number, leaving `indices` as they are,
// when the part would collapse to nothing.
float Simplify(const Mesh& m, std::vector<uint32_t>& indices, float scale, float maxError,
               bool lockOutline, std::vector<uint32_t>& scratch) {
    scratch.resize(indices.size());
    float relative = 0;
    const size_t got = meshopt_simplify(
        scratch.data(), indices.data(), indices.size(), &m.vertices[0].x, m.vertices.size(),
        sizeof(Vec3), 0, maxError / scale, lockOutline ? meshopt_SimplifyLockBorder : 0, &relative);
    if (got == 0) return -1;
    indices.assign(scratch.begin(), scratch.begin() + std::ptrdiff_t(got));
    return relative * scale;
}

}  // namespace

std::vector<Mesh::Lod> MakeStandIns(const Mesh& mesh, const KeptOrder& kept,
                                    std::vector<std::vector<uint32_t>>* sources) {
    std::vector<Mesh::Lod> lods;
    if (sources) sources->clear();
    if (mesh.vertices.empty() || mesh.triangles.empty() || !ArraysAgree(mesh) ||
        !IndicesInRange(mesh))
        return lods;
    // Each stand-in as coarse as it can be while it strays from the full surface by at most
    // a pixel at these densities (screen pixels a mesh unit spans), finest first.
    constexpr float kPixelsPerUnit[] = {280, 220, 170, 135, 105, 70};
    // Within a pixel of the full surface: below what an aliased edge wobbles by anyway.
    constexpr float kMaxErrorPixels = 1.0f;
    constexpr size_t kFewest = 3 * 16;  // groups smaller than this stay whole
    const int subMeshes = mesh.SubMeshCount();
    std::vector<Part> parts;
    for (int s = 0; s < subMeshes; ++s)
        parts.push_back(
            Split(mesh, mesh.GetSubMesh(s), size_t(s) < kept.size() && kept[size_t(s)]));
    const bool skinned = mesh.HasSkin();
    // The simplifier's errors are relative to the extent of all the vertices.
    const float scale =
        meshopt_simplifyScale(&mesh.vertices[0].x, mesh.vertices.size(), sizeof(Vec3));
    if (!(scale > 0)) return lods;

    size_t lastTotal = mesh.triangles.size();
    float lastError = 0;
    // Each level simplified from the full mesh: going on from the level before would add up
    // the steps' errors and stall well short of what the budget allows. The stand-ins are
    // made when the art is built, so the extra time costs no load.
    std::vector<uint32_t> scratch;
    // Per sub-mesh, the part as the level before left it.
    std::vector<std::vector<uint32_t>> before;
    for (const Part& p : parts) before.push_back(p.loose);
    std::vector<float> beforeError(parts.size(), 0);
    for (const float density : kPixelsPerUnit) {
        std::vector<Part> work = parts;
        auto lod = std::make_shared<Mesh>();
        std::vector<uint32_t> all;
        all.reserve(lastTotal);
        float step = 0;
        for (int s = 0; s < subMeshes; ++s) {
            Part& p = work[size_t(s)];
            if (p.loose.size() >= kFewest) {
                float e =
                    Simplify(mesh, p.loose, scale, kMaxErrorPixels / density, skinned, scratch);
                // A part too small to keep at this size stays as the level before had it
                // rather than vanishing or growing back.
                if (e < 0) p.loose = before[size_t(s)], e = beforeError[size_t(s)];
                step = std::max(step, e);
            }
            const uint32_t start = uint32_t(all.size());
            all.insert(all.end(), p.fixed.begin(), p.fixed.end());
            all.insert(all.end(), p.loose.begin(), p.loose.end());
            if (!mesh.subMeshes.empty())
                lod->subMeshes.push_back({start, uint32_t(all.size()) - start});
            if (size_t(s) < kept.size() && kept[size_t(s)]) continue;
            meshopt_optimizeVertexCache(all.data() + start, all.data() + start, all.size() - start,
                                        mesh.vertices.size());
        }
        // Never finer than the level before, so the limits fall as the list goes on.
        const float error = std::max(step, lastError);
        lastError = error;
        // Not worth a stand-in unless it drops a good share of the triangles.
        const size_t total = all.size();
        if (total > lastTotal * 90 / 100) continue;
        for (size_t s = 0; s < parts.size(); ++s) {
            before[s] = work[s].loose;
            beforeError[s] = error;
        }
        lod->Name = mesh.Name;
        lod->bindPoses = mesh.bindPoses;
        std::vector<uint32_t> used;
        CompactInto(mesh, std::move(all), *lod, used);
        if (sources) sources->push_back(std::move(used));
        lod->MarkChanged();
        lods.push_back({std::move(lod), kMaxErrorPixels / std::max(error, 1e-6f)});
        lastTotal = total;
    }
    return lods;
}

std::shared_ptr<Mesh> StandInFrom(const Mesh& mesh, const std::vector<uint32_t>& sources,
                                  std::vector<uint32_t> triangles,
                                  const std::vector<uint32_t>& counts) {
    auto lod = std::make_shared<Mesh>();
    lod->Name = mesh.Name;
    lod->bindPoses = mesh.bindPoses;
    GatherInto(mesh, sources, *lod);
    lod->triangles = std::move(triangles);
    if (!mesh.subMeshes.empty()) {
        uint32_t start = 0;
        for (const uint32_t c : counts) {
            lod->subMeshes.push_back({start, c});
            start += c;
        }
    }
    lod->MarkChanged();
    return lod;
}

}  // namespace engine::detail
