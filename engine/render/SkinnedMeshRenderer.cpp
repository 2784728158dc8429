#include "engine/render/SkinnedMeshRenderer.h"

#include <limits>

#include "engine/core/GameObject.h"
#include "engine/render/RenderSystem.h"

namespace engine {

ENGINE_REGISTER(SkinnedMeshRenderer)

void SkinnedMeshRenderer::Describe(TypeBuilder<SkinnedMeshRenderer>&) {}

void SkinnedMeshRenderer::SetSharedMesh(std::shared_ptr<engine::Mesh> mesh) {
    mShared = std::move(mesh);
    mDraw.reset();
    mBoneBounds.clear();
    mPosedAt = ~uint64_t(0);
    if (!mShared) return;
    mDraw = mShared->Clone();
    mDraw->Name = mShared->Name;
    // The stand-ins too carry this instance's pose, so each renderer draws copies of its own.
    std::vector<engine::Mesh::Lod> lods;
    for (const engine::Mesh::Lod& l : mShared->Lods()) {
        if (!l.mesh) continue;
        auto copy = l.mesh->Clone();
        copy->Name = l.mesh->Name;
        lods.push_back({std::move(copy), l.maxPixelsPerUnit});
    }
    if (!lods.empty()) mDraw->SetLods(std::move(lods));
    const size_t bones = mShared->bindPoses.size();
    std::vector<Vec3> lo(bones, Vec3(std::numeric_limits<float>::max()));
    std::vector<Vec3> hi(bones, Vec3(-std::numeric_limits<float>::max()));
    for (size_t v = 0; v < mShared->vertices.size() && v < mShared->boneWeights.size(); ++v) {
        for (int k = 0; k < 4; ++k) {
            const size_t b = mShared->boneIndices[v][k];
            if (mShared->boneWeights[v][k] <= 0 || b >= bones) continue;
            lo[b] = glm::min(lo[b], mShared->vertices[v]);
            hi[b] = glm::max(hi[b], mShared->vertices[v]);
        }
    }
    mBoneBounds.resize(bones);
    for (size_t b = 0; b < bones; ++b)
        if (lo[b].x <= hi[b].x)
            mBoneBounds[b] = engine::Bounds::FromMinMax(lo[b], hi[b]);
        else
            mBoneBounds[b] = {Vec3(0), Vec3(-1)};  // moves nothing
}

void SkinnedMeshRenderer::SetBones(std::vector<Ref<Transform>> bones) {
    mBones = std::move(bones);
    mPosedAt = ~uint64_t(0);
}

void SkinnedMeshRenderer::UpdatePose() {
    if (!mDraw) return;
    const size_t count = mShared->bindPoses.size();
    std::vector<Mat4>& pose = mDraw->skinMatrices;
    pose.resize(count, Mat4(1));
    const Mat4 toLocal = glm::inverse(DrawMatrix());
    for (size_t b = 0; b < count; ++b) {
        // A bone that is gone keeps its last pose.
        if (b >= mBones.size() || !mBones[b]) continue;
        pose[b] = toLocal * mBones[b]->LocalToWorldMatrix() * mShared->bindPoses[b];
    }
    // The posed mesh's box: each bone's own box, moved as that bone moves.
    Vec3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
    for (size_t b = 0; b < count; ++b) {
        if (mBoneBounds[b].extents.x < 0) continue;
        const engine::Bounds w = RenderSystem::WorldBounds(mBoneBounds[b], pose[b]);
        lo = glm::min(lo, w.center - w.extents);
        hi = glm::max(hi, w.center + w.extents);
    }
    if (lo.x <= hi.x) mDraw->SetBounds(engine::Bounds::FromMinMax(lo, hi));
    // Whichever stand-in the camera picks draws in the same pose; the box stays the full
    // mesh's, as culling reads it from the drawn copy.
    for (const engine::Mesh::Lod& l : mDraw->Lods())
        l.mesh->skinMatrices.assign(pose.begin(), pose.end());
}

const std::vector<Mat4>& SkinnedMeshRenderer::CurrentPose() {
    static const std::vector<Mat4> kNone;
    if (!mDraw) return kNone;
    UpdatePose();
    // Read after the pose: reading moved matrices settles them without counting a change.
    mPosedAt = Transform::ChangeCount();
    return mDraw->skinMatrices;
}

engine::Mesh* SkinnedMeshRenderer::DrawMesh() {
    if (!mDraw) return nullptr;
    // Posed again only when some transform moved, however many cameras draw it.
    if (mPosedAt != Transform::ChangeCount()) CurrentPose();
    return mDraw.get();
}

void SkinnedMeshRenderer::Skin(const engine::Mesh& src, const std::vector<Mat4>& pose,
                               engine::Mesh& out) {
    out.Clear();
    out.Name = src.Name;
    out.uv = src.uv;
    out.colors = src.colors;
    out.triangles = src.triangles;
    out.subMeshes = src.subMeshes;
    const size_t n = src.vertices.size();
    out.vertices.resize(n);
    out.normals.resize(src.normals.size());
    const bool skinned = src.boneWeights.size() == n && src.boneIndices.size() == n;
    for (size_t v = 0; v < n; ++v) {
        Mat4 m(0);
        if (skinned) {
            for (int k = 0; k < 4; ++k) {
                const float w = src.boneWeights[v][k];
                const size_t b = src.boneIndices[v][k];
                if (w != 0) m += w * (b < pose.size() ? pose[b] : Mat4(1));
            }
        } else {
            m = Mat4(1);
        }
        out.vertices[v] = Vec3(m * Vec4(src.vertices[v], 1));
        if (v < src.normals.size()) {
            const Vec3 nrm = glm::mat3(m) * src.normals[v];
            const float len = glm::length(nrm);
            out.normals[v] = len > 1e-12f ? nrm / len : Vec3(0, 1, 0);
        }
    }
    out.MarkChanged();
}

void SkinnedMeshRenderer::BakeMesh(engine::Mesh& out) {
    if (!mDraw) {
        out.Clear();
        out.MarkChanged();
        return;
    }
    Skin(*mShared, CurrentPose(), out);
}

}  // namespace engine
