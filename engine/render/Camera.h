#pragma once
// Cameras render their layers into the screen or a render texture, lowest depth first.
// Screen points are pixels from the bottom-left; viewport points are 0..1 over the
// camera's rect; z of a screen/viewport point is the distance along the view direction.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/core/Settings.h"

namespace engine {

class RenderTexture;
class Shader;
class Material;
class CommandBuffer;
enum class CameraEvent;

enum class CameraClearFlags { Skybox, SolidColor, Depth, Nothing };

class Camera : public Component {
    ENGINE_COMPONENT(Camera, Component)
public:
    bool Orthographic = false;
    float OrthographicSize = 5;  // half the view height in world units
    float FieldOfView = 60;      // vertical, degrees
    float NearClipPlane = 0.3f;
    float FarClipPlane = 1000;
    float Depth = 0;
    CameraClearFlags ClearFlags = CameraClearFlags::Skybox;
    Color BackgroundColor{0.19f, 0.30f, 0.47f, 0};
    uint32_t CullingMask = 0xffffffffu;
    engine::Rect Rect{0, 0, 1, 1};  // normalised viewport
    std::shared_ptr<RenderTexture> TargetTexture;
    // Sort transparent objects by distance along the view (false: by distance to the eye).
    bool OrthographicSorting = false;

    // Raised after the camera drew its objects, with its target still bound (GL drawing
    // lands on the camera's image).
    Event<void(Camera&)> PostRender;
    // Raised before drawing, after the clear.
    Event<void(Camera&)> PreRender;

    static Camera* Main();
    // Enabled cameras on active objects, lowest depth first (stable by creation).
    static std::vector<Camera*> AllCameras();
    // The same into a buffer the caller keeps, for per-frame use.
    static void AllCameras(std::vector<Camera*>& out);
    // The camera drawn last among those whose culling mask shows `layer`, or null.
    static Camera* LastShowing(int layer);
    // Creation order, which breaks ties of depth.
    uint64_t DrawOrder() const { return mOrder; }
    // The camera whose render is running, or null.
    static Camera* Current();

    // Target size in pixels (render texture, else the screen).
    Vec2 TargetSize() const;
    engine::Rect PixelRect() const;
    int PixelWidth() const { return int(PixelRect().width); }
    int PixelHeight() const { return int(PixelRect().height); }
    float Aspect() const;
    // Set to override the aspect from the pixel rect; ResetAspect goes back.
    void SetAspect(float aspect) { mAspect = aspect; }
    void ResetAspect() { mAspect = 0; }

    // Left-handed view (camera looks along +Z) and GL clip-space projection.
    Mat4 WorldToCameraMatrix() const;
    Mat4 ProjectionMatrix() const;
    Mat4 ViewProjection() const { return ProjectionMatrix() * WorldToCameraMatrix(); }

    Vec3 WorldToScreenPoint(const Vec3& world) const;
    Vec3 WorldToViewportPoint(const Vec3& world) const;
    Vec3 ScreenToWorldPoint(const Vec3& screen) const;
    Vec3 ViewportToWorldPoint(const Vec3& viewport) const;
    Vec3 ScreenToViewportPoint(const Vec3& screen) const;
    Vec3 ViewportToScreenPoint(const Vec3& viewport) const;
    Ray ScreenPointToRay(const Vec2& screen) const;
    Ray ViewportPointToRay(const Vec2& viewport) const;

    // Renders once now into the target (the screen image or TargetTexture).
    void Render();

    // Draws every object it sees with `shader` instead of its own material, when the
    // object's shader has the same value for `tag` as `shader` (all objects for an empty
    // tag); objects with another value are left out.
    void SetReplacementShader(std::shared_ptr<engine::Shader> shader, std::string tag);
    void ResetReplacementShader();
    const std::shared_ptr<engine::Shader>& ReplacementShader() const { return mReplacement; }

    // Command buffers run at `evt` of each render, in the order added; a buffer may be
    // attached once per event.
    void AddCommandBuffer(CameraEvent evt, std::shared_ptr<CommandBuffer> buffer);
    void RemoveCommandBuffer(CameraEvent evt, const std::shared_ptr<CommandBuffer>& buffer);
    void RemoveCommandBuffers(CameraEvent evt);
    void RemoveAllCommandBuffers();
    std::vector<std::shared_ptr<CommandBuffer>> GetCommandBuffers(CameraEvent evt) const;
    size_t CommandBufferCount() const { return mCommandBuffers.size(); }

    void OnEnable() override;
    void OnDisable() override;
    static void Describe(TypeBuilder<Camera>& t);

private:
    friend struct RenderSystem;
    // The material an item is drawn with under the replacement shader, or null to leave it out.
    const Material* Replaced(const Material& own);
    void RunCommandBuffers(CameraEvent evt);

    std::shared_ptr<engine::Shader> mReplacement;
    std::string mReplacementTag;
    std::string mReplacementValue;
    std::shared_ptr<Material> mReplacementMaterial;
    std::vector<std::pair<CameraEvent, std::shared_ptr<CommandBuffer>>> mCommandBuffers;
    float mAspect = 0;
    uint64_t mOrder = 0;
    friend struct CameraRegistry;
};

}  // namespace engine
