#pragma once
// A mesh posed by bones: each vertex follows up to four bone transforms by weight. On a GPU
// the vertex stage moves the vertices; on a software rasteriser, which shades vertices on the
// calling thread and pays more for the skinned program than for the pose, the renderer poses
// the level the camera picks into a plain mesh of its own. BakeMesh poses on the CPU too.
#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/render/Renderers.h"

namespace engine {

class SkinnedMeshRenderer : public Renderer {
    ENGINE_COMPONENT(SkinnedMeshRenderer, Renderer)
public:
    // The bind-pose mesh with its bone weights and bind poses, shared between instances;
    // the renderer draws a copy of its own that carries this instance's pose.
    const std::shared_ptr<engine::Mesh>& SharedMesh() const { return mShared; }
    void SetSharedMesh(std::shared_ptr<engine::Mesh> mesh);
    // One transform per bind pose of the mesh, in the same order.
    const std::vector<Ref<Transform>>& Bones() const { return mBones; }
    void SetBones(std::vector<Ref<Transform>> bones);

    // Per bone: from bind-time mesh space to this renderer's local space now.
    const std::vector<Mat4>& CurrentPose();
    // The current pose as a plain mesh (no bone data) in this renderer's local space.
    void BakeMesh(engine::Mesh& out);
    // The same skinning on the CPU, for any mesh and pose.
    static void Skin(const engine::Mesh& source, const std::vector<Mat4>& pose, engine::Mesh& out);

    engine::Mesh* DrawMesh() override;
    static void Describe(TypeBuilder<SkinnedMeshRenderer>& t);

    // Whether renderers pose on the CPU: PUPPY_CPU_SKINNING=0/1, else on a software
    // rasteriser only (never with no GL). Override sets it for the process (nullopt: back to
    // the automatic choice); renderers follow on their next draw.
    static bool CpuSkinning();
    static void OverrideCpuSkinning(std::optional<bool> cpu);

    // One bone's 3x4 matrix as rows.
    using BoneRows = std::array<Vec4, 3>;
    // Poses the source's vertices and normals (normals not renormalised: the lit stage does)
    // into out's arrays, which must already be the source's size.
    static void PoseVertices(const engine::Mesh& source, const std::vector<BoneRows>& rows,
                             engine::Mesh& out);

private:
    void Build();
    void UpdatePose();
    void FillLevel(const engine::Mesh& level);

    struct LevelFiller final : engine::Mesh::LevelSource {
        SkinnedMeshRenderer* owner = nullptr;
        void FillLevel(const engine::Mesh& level) override { owner->FillLevel(level); }
    };
    // Posed on the CPU: each drawn level, the bind-pose level it is posed from, and the pose
    // it was last posed in.
    struct CpuLevel {
        engine::Mesh* draw = nullptr;
        std::shared_ptr<const engine::Mesh> source;
        uint64_t posedAt = 0;
    };

    std::shared_ptr<engine::Mesh> mShared;
    std::shared_ptr<engine::Mesh> mDraw;
    std::vector<Ref<Transform>> mBones;
    // Per bone, the bind-pose box of the vertices it moves: posed, they bound the mesh.
    std::vector<engine::Bounds> mBoneBounds;
    uint64_t mPosedAt = ~uint64_t(0);  // transform change count it was posed at
    bool mCpu = false;
    uint64_t mPoseSerial = 1;  // bumped by each new pose
    std::vector<BoneRows> mRows;
    std::vector<CpuLevel> mCpuLevels;
    LevelFiller mFiller;
};

}  // namespace engine
