#pragma once
// A mesh posed by bones: each vertex follows up to four bone transforms by weight. The
// vertices are moved on the GPU; BakeMesh does the same on the CPU into a plain mesh.
#include <memory>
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

private:
    void UpdatePose();

    std::shared_ptr<engine::Mesh> mShared;
    std::shared_ptr<engine::Mesh> mDraw;
    std::vector<Ref<Transform>> mBones;
    // Per bone, the bind-pose box of the vertices it moves: posed, they bound the mesh.
    std::vector<engine::Bounds> mBoneBounds;
    uint64_t mPosedAt = ~uint64_t(0);  // transform change count it was posed at
};

}  // namespace engine
