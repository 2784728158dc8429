#pragma once
// ProjectorShadow: one shared shadow for a crowd. A camera added to the projector's object
// draws the shadow casters, seen from the projector, into a one-channel texture that the
// projector lays on the ground as "_ShadowTex". The casters are chosen by layer (the camera
// draws them with the caster shader as replacement) or listed in a command buffer: the units
// of the scene's unit manager whose collider bounds lie in the camera's view. Space switches
// between the two. The object follows a target from 50 behind along its own forward axis.
// With `mFitView` the box is fitted each frame to what the main camera sees of the ground,
// so every unit in view casts its shadow wherever the view goes.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/Core.h"

namespace engine {
class Camera;
class Collider;
class CommandBuffer;
class Material;
class Projector;
class RenderTexture;
class Renderer;
}  // namespace engine

namespace effects {

class ProjectorShadow : public engine::Component {
    ENGINE_COMPONENT(ProjectorShadow, engine::Component)
public:
    static constexpr const char* kCasterShader = "ProjectorShadow/ShadowCaster";
    static constexpr float kFollowDistance = 50;

    float mProjectorSize = 23;
    int mRenderTexSize = 2048;
    uint32_t mLayerCaster = 0;
    uint32_t mLayerIgnoreReceiver = 0;
    engine::Ref<engine::Transform> mFollowObj;
    bool mUseCommandBuf = false;
    // Fit the box to the main camera's view of the ground, up to `kCasterHeight` above it.
    bool mFitView = false;
    // Units stand within this height above the ground, and a unit seen at all reaches at
    // most this far out of the view's slice.
    static constexpr float kCasterHeight = 2.5f;
    static constexpr float kCasterReach = 1.5f;

    void Start() override;
    void Update() override;
    void LateUpdate() override;
    void OnDestroy() override;
    void SwitchCommandBuffer();
    void FillCommandBuffer();
    // Moves and sizes the projector and its camera so that their box holds the part of the
    // main camera's view between the ground and `kCasterHeight` above it; false (nothing
    // changed) without a main camera or when the view misses that layer.
    bool FitView();

    engine::Camera* ShadowCamera() const { return mShadowCam.Get(); }
    // The texture drawn into this frame (after a frame: the one just drawn).
    const std::shared_ptr<engine::RenderTexture>& ShadowTexture() const { return mShadowRT; }
    const std::shared_ptr<engine::CommandBuffer>& CommandBuf() const { return mCommandBuf; }
    const std::shared_ptr<engine::Material>& ReplaceMaterial() const { return mReplaceMat; }

    static void Describe(engine::TypeBuilder<ProjectorShadow>& t);

private:
    engine::Ref<engine::Projector> mProjector;
    engine::Ref<engine::Camera> mShadowCam;
    // The texture the camera draws into this frame, one of three taken in turn.
    std::shared_ptr<engine::RenderTexture> mShadowRT;
    std::array<std::shared_ptr<engine::RenderTexture>, 3> mShadowRing;
    size_t mRingIndex = 0;
    // World to the box that the last texture drawn was drawn in.
    std::optional<engine::Mat4> mDrawnBox;
    std::shared_ptr<engine::CommandBuffer> mCommandBuf;
    std::shared_ptr<engine::Material> mReplaceMat;
    // Kept between fills: the renderers of one unit.
    std::vector<engine::Renderer*> mUnitRenderers;
};

}  // namespace effects
