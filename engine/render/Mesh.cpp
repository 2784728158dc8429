#include "engine/render/Mesh.h"

#include "engine/core/GameObject.h"
#include "engine/render/Device.h"
#include "engine/render/Renderers.h"
#include "engine/render/SkinnedMeshRenderer.h"

namespace engine {

// The GPU state belongs to this one mesh, which is why meshes can't be copied and Clone leaves it
// out.
Mesh::~Mesh() {
    detail::ReleaseMesh(mGpu);
}

std::shared_ptr<Mesh> Mesh::Clone() const {
    auto m = std::make_shared<Mesh>();
    m->Name = Name;
    m->vertices = vertices;
    m->normals = normals;
    m->uv = uv;
    m->colors = colors;
    m->boneWeights = boneWeights;
    m->boneIndices = boneIndices;
    m->bindPoses = bindPoses;
    m->triangles = triangles;
    m->subMeshes = subMeshes;
    m->mBounds = mBounds;
    m->mDynamic = mDynamic;
    return m;
}

Mesh::SubMesh Mesh::GetSubMesh(int index) const {
    // Without explicit ranges the whole index array is one sub-mesh, whatever index is asked for.
    if (subMeshes.empty()) return {0, uint32_t(triangles.size())};
    if (index < 0 || index >= int(subMeshes.size())) return {};
    return subMeshes[size_t(index)];
}

// Replaces one sub-mesh and shifts the ranges after it. With 12 indices and no ranges, setting 6
// indices on sub-mesh 1 first records {0, 12}, adds an empty {12, 0}, and ends with {0, 12} and
// {12, 6}.
void Mesh::SetTriangles(const std::vector<uint32_t>& indices, int subMesh) {
    if (subMesh < 0) return;
    // The implicit single sub-mesh must be written down before others are added, or its triangles
    // would belong to no range.
    if (subMeshes.empty()) subMeshes.push_back({0, uint32_t(triangles.size())});
    while (int(subMeshes.size()) <= subMesh) subMeshes.push_back({uint32_t(triangles.size()), 0});
    // Rebuild the index array with this sub-mesh replaced.
    std::vector<uint32_t> all;
    std::vector<SubMesh> ranges;
    for (int i = 0; i < int(subMeshes.size()); ++i) {
        // The old ranges index the old array, so both stay untouched until the new ones are
        // complete.
        const SubMesh r = subMeshes[size_t(i)];
        const uint32_t start = uint32_t(all.size());
        if (i == subMesh)
            all.insert(all.end(), indices.begin(), indices.end());
        else
            all.insert(all.end(), triangles.begin() + r.start,
                       triangles.begin() + r.start + r.count);
        ranges.push_back({start, uint32_t(all.size()) - start});
    }
    triangles = std::move(all);
    subMeshes = std::move(ranges);
    MarkChanged();
}

void Mesh::Clear() {
    vertices.clear();
    normals.clear();
    uv.clear();
    colors.clear();
    boneWeights.clear();
    boneIndices.clear();
    bindPoses.clear();
    skinMatrices.clear();
    triangles.clear();
    subMeshes.clear();
    mBounds = {};
    ++mVersion;
}

void Mesh::RecalculateNormals() {
    normals.assign(vertices.size(), Vec3(0));
    // Stops before an incomplete last triangle and copes with an empty array.
    for (size_t i = 0; i + 2 < triangles.size(); i += 3) {
        const uint32_t a = triangles[i], b = triangles[i + 1], c = triangles[i + 2];
        if (a >= vertices.size() || b >= vertices.size() || c >= vertices.size()) continue;
        // Clockwise winding is the front face in our left-handed world.
        const Vec3 n = glm::cross(vertices[b] - vertices[a], vertices[c] - vertices[a]);
        // The cross product's length is twice the triangle's area, so larger triangles weigh more
        // in the shared normal.
        normals[a] += n, normals[b] += n, normals[c] += n;
    }
    for (Vec3& n : normals) {
        const float len = glm::length(n);
        // Vertices that no triangle uses, or only zero-area ones, get an up normal instead of a
        // division by zero.
        n = len > 1e-12f ? n / len : Vec3(0, 1, 0);
    }
    ++mVersion;
}

void Mesh::RecalculateBounds() {
    if (vertices.empty()) {
        mBounds = {};
        return;
    }
    Vec3 mn = vertices[0], mx = vertices[0];
    for (const Vec3& v : vertices) mn = glm::min(mn, v), mx = glm::max(mx, v);
    mBounds = engine::Bounds::FromMinMax(mn, mx);
}

// Call this after the last edit, since the list is valid only for the version it is stamped with.
// It must run from finest to coarsest.
void Mesh::SetLods(std::vector<Lod> lods) {
    mLods = std::move(lods);
    mLodVersion = mVersion;
}

const std::vector<Mesh::Lod>& Mesh::Lods() const {
    // Returned by reference, so the empty list has to outlive the call.
    static const std::vector<Lod> kNone;
    return mLodVersion == mVersion ? mLods : kNone;
}

// Walks towards coarser levels while they still suffice. With limits of 280 and 70, a density of
// 100 picks the first level, 50 the second and 300 this mesh.
const Mesh& Mesh::ForPixelsPerUnit(float pixelsPerUnit) const {
    const Mesh* pick = this;
    for (const Lod& l : Lods()) {
        // A level with another sub-mesh count ends the walk, as its ranges wouldn't line up with
        // this mesh's.
        if (!l.mesh || pixelsPerUnit > l.maxPixelsPerUnit ||
            l.mesh->SubMeshCount() != SubMeshCount())
            break;
        pick = l.mesh.get();
    }
    if (mLevelSource) mLevelSource->FillLevel(*pick);
    return *pick;
}

void Mesh::MarkChanged() {
    RecalculateBounds();
    ++mVersion;
}

void Mesh::MarkPosed() {
    const bool lodsCurrent = mLodVersion == mVersion;
    ++mVersion;
    if (lodsCurrent) mLodVersion = mVersion;
}

std::shared_ptr<Mesh> BakeMesh(GameObject& root) {
    auto out = std::make_shared<Mesh>();
    out->Name = "Baked " + std::string(root.Path());
    // Goes through world space: each part's draw matrix leads there, and this one leads back into
    // root's space.
    const Mat4 toRoot = root.GetTransform().WorldToLocalMatrix();
    // Skinned parts join in their current pose.
    std::vector<std::pair<Renderer*, std::shared_ptr<Mesh>>> parts;
    for (MeshRenderer* r : root.GetComponentsInChildren<MeshRenderer>())
        if (r->Enabled()) parts.emplace_back(r, nullptr);
    for (SkinnedMeshRenderer* r : root.GetComponentsInChildren<SkinnedMeshRenderer>()) {
        if (!r->Enabled()) continue;
        auto posed = std::make_shared<Mesh>();
        // Posed into a temporary mesh, which `parts` keeps alive until its vertices are appended.
        r->BakeMesh(*posed);
        parts.emplace_back(r, std::move(posed));
    }
    for (const auto& [r, posed] : parts) {
        Mesh* part = posed ? posed.get() : r->DrawMesh();
        if (!part || part->vertices.empty()) continue;
        const Mat4 m = toRoot * r->DrawMatrix();
        // Normals need the inverse transpose to stay perpendicular under uneven scale: stretching
        // x by 2 turns (1, 1, 0) into (0.5, 1, 0) before normalising.
        const glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(m)));
        // Reads the shared material, so baking doesn't give the renderer a private copy.
        const auto mat = r->SharedMaterial();
        const Color tint = mat ? mat->Color() : Color::White();
        // Part indices count from zero, so they move up by the vertices already written: after a
        // part with 24, index 0 becomes 24.
        const uint32_t base = uint32_t(out->vertices.size());
        for (size_t i = 0; i < part->vertices.size(); ++i) {
            out->vertices.push_back(Vec3(m * Vec4(part->vertices[i], 1)));
            // Missing normals, coordinates and colours are filled in so that every output array
            // stays as long as the vertices.
            const Vec3 n = i < part->normals.size() ? part->normals[i] : Vec3(0, 1, 0);
            out->normals.push_back(glm::normalize(nm * n));
            out->uv.push_back(i < part->uv.size() ? part->uv[i] : Vec2(0));
            Color c = i < part->colors.size() ? part->colors[i] : Color::White();
            out->colors.push_back({c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a * tint.a});
        }
        // A mirrored part would turn inside out; flip its winding back.
        const bool mirrored = glm::determinant(glm::mat3(m)) < 0;
        // A mirrored triangle (0, 1, 2) is written as (0, 2, 1). A scale of -1 on one axis gives a
        // negative determinant; on two axes it is a plain rotation and needs no flip.
        for (size_t i = 0; i + 2 < part->triangles.size(); i += 3) {
            out->triangles.push_back(base + part->triangles[i]);
            out->triangles.push_back(base + part->triangles[i + (mirrored ? 2 : 1)]);
            out->triangles.push_back(base + part->triangles[i + (mirrored ? 1 : 2)]);
        }
    }
    // Computes the bounds, which the appended vertices haven't updated.
    out->MarkChanged();
    return out;
}

}  // namespace engine
