/*
 * Poses a shared bind-pose mesh by its bones and hands the renderer's own copy to the drawing
 * code. SetSharedMesh makes the copies and measures a box per bone; DrawMesh then refreshes the
 * bone matrices when a transform has moved and returns the copy. With GPU skinning the matrices
 * travel with each level of detail, while with CPU skinning they are kept as rows and a level's
 * vertices are computed only once it is asked for. Two counters avoid repeated work: one tells
 * whether the matrices are current, the other whether a level has been posed from them. BakeMesh
 * takes the same matrices through a separate, normalising path.
 */
#include "engine/render/SkinnedMeshRenderer.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/render/Device.h"
#include "engine/render/Display.h"
#include "engine/render/RenderSystem.h"

namespace engine {

ENGINE_REGISTER(SkinnedMeshRenderer)

void SkinnedMeshRenderer::Describe(TypeBuilder<SkinnedMeshRenderer>&) {}

namespace {

// Empty means the automatic choice; a value wins over both the environment and the renderer's
// name.
std::optional<bool>& CpuOverride() {
    static std::optional<bool> cpu;
    return cpu;
}

bool DecideCpuSkinning() {
    if (!detail::GlReady()) return false;  // nothing draws: the palette alone is cheapest
    // Only the first character counts: a leading 0 turns CPU posing off and anything else turns it
    // on. An empty variable counts as unset, and the renderer's name decides.
    if (const char* env = std::getenv("PUPPY_CPU_SKINNING"); env && *env) return env[0] != '0';
    const std::string name = Display::RendererName();
    return name.find("llvmpipe") != std::string::npos ||
           name.find("softpipe") != std::string::npos || name.find("swrast") != std::string::npos;
}

}  // namespace

bool SkinnedMeshRenderer::CpuSkinning() {
    if (CpuOverride()) return *CpuOverride();
    // Decided again for each GL context, as the renderer may change with it.
    static uint64_t decidedFor = ~uint64_t(0);
    static bool cpu = false;
    // Until GL is ready the answer is worked out on every call, so a false given early does not
    // stick once a context exists.
    if (decidedFor != detail::GlGeneration() || !detail::GlReady()) {
        decidedFor = detail::GlGeneration();
        cpu = DecideCpuSkinning();
    }
    return cpu;
}

void SkinnedMeshRenderer::OverrideCpuSkinning(std::optional<bool> cpu) {
    CpuOverride() = cpu;
}

// Build runs first because it empties the bone boxes when the mesh is null; the boxes are then
// measured from the bind pose, once per mesh rather than once per pose.
void SkinnedMeshRenderer::SetSharedMesh(std::shared_ptr<engine::Mesh> mesh) {
    mShared = std::move(mesh);
    Build();
    if (!mShared) return;
    const size_t bones = mShared->bindPoses.size();
    std::vector<Vec3> lo(bones, Vec3(std::numeric_limits<float>::max()));
    std::vector<Vec3> hi(bones, Vec3(-std::numeric_limits<float>::max()));
    for (size_t v = 0; v < mShared->vertices.size() && v < mShared->boneWeights.size(); ++v) {
        for (int k = 0; k < 4; ++k) {
            const size_t b = mShared->boneIndices[v][k];
            // Zero weights do not widen a bone's box, and an index past the bind poses has no box
            // to widen.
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

// Throws away all copies and starts again, for a new mesh or a changed skinning mode. mCpuLevels
// holds bare pointers into the copies, so both are always dropped together, and the reset mPosedAt
// makes the next draw pose the new ones.
void SkinnedMeshRenderer::Build() {
    mDraw.reset();
    mCpuLevels.clear();
    mPosedAt = ~uint64_t(0);
    if (!mShared) {
        mBoneBounds.clear();
        return;
    }
    mCpu = CpuSkinning();
    // Posed on the CPU the copies are plain meshes streamed each pose, drawn by the plain
    // programs; otherwise they keep the bone data and take the palette.
    auto copyOf = [this](const engine::Mesh& m) {
        auto copy = m.Clone();
        copy->Name = m.Name;
        if (mCpu) {
            copy->boneWeights.clear();
            copy->boneIndices.clear();
            copy->bindPoses.clear();
            copy->MarkDynamic();
        }
        return copy;
    };
    mDraw = copyOf(*mShared);
    // A posedAt of 0 marks the level as not yet posed, since mPoseSerial starts at 1 and only
    // rises.
    if (mCpu) mCpuLevels.push_back({mDraw.get(), mShared, 0});
    // The stand-ins too carry this instance's pose, so each renderer draws copies of its own.
    std::vector<engine::Mesh::Lod> lods;
    for (const engine::Mesh::Lod& l : mShared->Lods()) {
        if (!l.mesh) continue;
        lods.push_back({copyOf(*l.mesh), l.maxPixelsPerUnit});
        if (mCpu) mCpuLevels.push_back({lods.back().mesh.get(), l.mesh, 0});
    }
    if (!lods.empty()) mDraw->SetLods(std::move(lods));
    if (mCpu) {
        // The drawn mesh calls back through mFiller, which passes the level on to FillLevel of
        // this renderer.
        mFiller.owner = this;
        mDraw->SetLevelSource(&mFiller);
    }
}

void SkinnedMeshRenderer::SetBones(std::vector<Ref<Transform>> bones) {
    mBones = std::move(bones);
    // Other bones need a new pose even if no transform has moved since the last one.
    mPosedAt = ~uint64_t(0);
}

// Each matrix takes a vertex from bind space to its bone, on to the world, and back into the
// renderer's space. With a bone bound at x = 3 and now at 5, and the renderer at 1, it shifts by 5
// - 3 - 1 = 1: a vertex at 3 lands at local 4, which is world 5.
void SkinnedMeshRenderer::UpdatePose() {
    if (!mDraw) return;
    const size_t count = mShared->bindPoses.size();
    std::vector<Mat4>& pose = mDraw->skinMatrices;
    // Only added entries become identity; the others must survive, as a missing bone relies on its
    // old value.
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
    // If no bone moves a vertex, lo stays above hi and the box the copy already has is left alone.
    if (lo.x <= hi.x) mDraw->SetBounds(engine::Bounds::FromMinMax(lo, hi));
    if (mCpu) {
        // Levels are posed from these rows when a camera picks them.
        mRows.resize(count);
        // glm stores columns, so row r gathers component r of all four: the x translation,
        // pose[b][3][0], ends up in the w of row 0. The bottom row is dropped, as an affine matrix
        // always has 0, 0, 0, 1 there.
        for (size_t b = 0; b < count; ++b)
            for (int r = 0; r < 3; ++r)
                mRows[b][size_t(r)] = {pose[b][0][r], pose[b][1][r], pose[b][2][r], pose[b][3][r]};
        // Makes every level stale at once without posing any of them.
        ++mPoseSerial;
        return;
    }
    // Whichever stand-in the camera picks draws in the same pose; the box stays the full
    // mesh's, as culling reads it from the drawn copy.
    for (const engine::Mesh::Lod& l : mDraw->Lods())
        l.mesh->skinMatrices.assign(pose.begin(), pose.end());
}

// Poses a level at most once per pose, so a second camera picking it costs only the lookup. A mesh
// that is not among this renderer's levels is ignored.
void SkinnedMeshRenderer::FillLevel(const engine::Mesh& level) {
    for (CpuLevel& l : mCpuLevels) {
        if (l.draw != &level) continue;
        if (l.posedAt == mPoseSerial) return;
        PoseVertices(*l.source, mRows, *l.draw);
        l.draw->MarkPosed();
        l.posedAt = mPoseSerial;
        return;
    }
}

void SkinnedMeshRenderer::PoseVertices(const engine::Mesh& src, const std::vector<BoneRows>& rows,
                                       engine::Mesh& out) {
    const size_t n = std::min(src.vertices.size(), out.vertices.size());
    const bool normals = src.normals.size() >= n && out.normals.size() >= n;
    // Without weights for every vertex the mesh cannot follow bones, so it is copied in its bind
    // pose.
    if (src.boneWeights.size() < n || src.boneIndices.size() < n) {
        std::copy_n(src.vertices.begin(), n, out.vertices.begin());
        if (normals) std::copy_n(src.normals.begin(), n, out.normals.begin());
        return;
    }
    static const BoneRows kIdentity = {Vec4(1, 0, 0, 0), Vec4(0, 1, 0, 0), Vec4(0, 0, 1, 0)};
    const BoneRows* palette = rows.data();
    const size_t bones = rows.size();
    // An index beyond the palette leaves its share of the vertex at the bind position instead of
    // reading past the array.
    auto bone = [&](unsigned b) -> const BoneRows& { return b < bones ? palette[b] : kIdentity; };
    const Vec3* pos = src.vertices.data();
    const Vec3* nrm = src.normals.data();
    const Vec4* weights = src.boneWeights.data();
    const glm::u8vec4* joints = src.boneIndices.data();
    Vec3* outPos = out.vertices.data();
    Vec3* outNrm = out.normals.data();
    for (size_t v = 0; v < n; ++v) {
        // The blended rows, as the vertex stage makes them; most vertices follow one bone.
        const Vec4 w = weights[v];
        const glm::u8vec4 j = joints[v];
        const BoneRows& a = bone(j.x);
        // The first weight is applied even when zero, because it initialises the rows. Weights of
        // 0.75 and 0.25 on bones shifted by 0 and 4 along x give row 0 as (1, 0, 0, 1), a shift of
        // 1. Weights are used as given, so they should sum to 1.
        Vec4 r0 = a[0] * w.x, r1 = a[1] * w.x, r2 = a[2] * w.x;
        if (w.y != 0) {
            const BoneRows& b = bone(j.y);
            r0 += b[0] * w.y, r1 += b[1] * w.y, r2 += b[2] * w.y;
        }
        if (w.z != 0) {
            const BoneRows& b = bone(j.z);
            r0 += b[0] * w.z, r1 += b[1] * w.z, r2 += b[2] * w.z;
        }
        if (w.w != 0) {
            const BoneRows& b = bone(j.w);
            r0 += b[0] * w.w, r1 += b[1] * w.w, r2 += b[2] * w.w;
        }
        const Vec3 p = pos[v];
        outPos[v] = {r0.x * p.x + r0.y * p.y + r0.z * p.z + r0.w,
                     r1.x * p.x + r1.y * p.y + r1.z * p.z + r1.w,
                     r2.x * p.x + r2.y * p.y + r2.z * p.z + r2.w};
        if (normals) {
            const Vec3 q = nrm[v];
            // Normals are directions, so the translation in each row's w is left out.
            outNrm[v] = {r0.x * q.x + r0.y * q.y + r0.z * q.z, r1.x * q.x + r1.y * q.y + r1.z * q.z,
                         r2.x * q.x + r2.y * q.y + r2.z * q.z};
        }
    }
}

// Poses on every call, unlike DrawMesh, which checks the change count first. The reference is to
// the drawn copy's own matrices, so the next pose alters it and a rebuild ends it.
const std::vector<Mat4>& SkinnedMeshRenderer::CurrentPose() {
    static const std::vector<Mat4> kNone;
    if (!mDraw) return kNone;
    UpdatePose();
    // Read after the pose: reading moved matrices settles them without counting a change.
    mPosedAt = Transform::ChangeCount();
    return mDraw->skinMatrices;
}

engine::Mesh* SkinnedMeshRenderer::DrawMesh() {
    if (!mShared) return nullptr;
    // Build clears mPosedAt, so a change of mode is followed by a fresh pose just below.
    if (!mDraw || mCpu != CpuSkinning()) Build();
    // Posed again only when some transform moved, however many cameras draw it.
    if (mPosedAt != Transform::ChangeCount()) CurrentPose();
    // With no stand-ins to pick from, the one level draws whenever it is seen.
    if (mCpu && mDraw->Lods().empty()) FillLevel(*mDraw);
    return mDraw.get();
}

// The output is cleared before the source is read, so the two must be different meshes. Whole
// matrices are blended, with identity for an index past the pose, and normals come out at unit
// length, which PoseVertices does not do.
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
            // A normal that the blend has collapsed to almost nothing points up instead of being
            // divided by zero.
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
    // mDraw exists only while mShared does, so the test above covers both. Baking works before the
    // first draw, as SetSharedMesh has already made the copy.
    Skin(*mShared, CurrentPose(), out);
}

}  // namespace engine
