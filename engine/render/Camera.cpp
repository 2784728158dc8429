/*
 * Keeps enabled cameras listed in RenderSystem, picks and orders them, and converts points between
 * world, viewport and screen space. Screen conversions rest on PixelRect, which combines the
 * normalised Rect with the target's size. Going from world to viewport multiplies the view and
 * projection matrices, while the way back is worked out directly from the size or field of view. A
 * change to the projection must therefore be made in both directions.
 */
#include "engine/render/Camera.h"

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture.h"

namespace engine {

ENGINE_REGISTER(Camera)

void Camera::Describe(TypeBuilder<Camera>& t) {
    t.Setting("Orthographic", &Camera::Orthographic)
        .Setting("OrthographicSize", &Camera::OrthographicSize)
        .Setting("FieldOfView", &Camera::FieldOfView)
        .Setting("NearClipPlane", &Camera::NearClipPlane)
        .Setting("FarClipPlane", &Camera::FarClipPlane)
        .Setting("Depth", &Camera::Depth)
        .Enum("ClearFlags", &Camera::ClearFlags,
              {{"Skybox", CameraClearFlags::Skybox},
               {"SolidColor", CameraClearFlags::SolidColor},
               {"Depth", CameraClearFlags::Depth},
               {"Nothing", CameraClearFlags::Nothing}})
        .Setting("BackgroundColor", &Camera::BackgroundColor)
        .Setting("CullingMask", &Camera::CullingMask)
        .Setting("Rect", &Camera::Rect);
}

// The order number is fetched on every enable, not once at construction, so switching a camera off
// and on can change how it ranks against others of equal depth.
void Camera::OnEnable() {
    mOrder = RenderSystem::NextOrder();
    RenderSystem::Cameras().push_back(this);
}

// The list holds raw pointers, so a camera has to leave it before it goes away.
void Camera::OnDisable() {
    std::erase(RenderSystem::Cameras(), this);
}

namespace {
// The order cameras draw in: lowest depth first, then by creation.
bool DrawsBefore(const Camera* a, const Camera* b) {
    return a->Depth != b->Depth ? a->Depth < b->Depth : a->DrawOrder() < b->DrawOrder();
}
}  // namespace

// Asked many times a frame: a scan, not a sorted copy.
Camera* Camera::Main() {
    // Keeps the tagged camera that draws first, or null if no enabled one carries the tag.
    Camera* best = nullptr;
    for (Camera* c : RenderSystem::Cameras())
        if (c->IsActiveAndEnabled() && c->GetGameObject().CompareTag("MainCamera") &&
            (!best || DrawsBefore(c, best)))
            best = c;
    return best;
}

// The mirror of Main: the arguments of DrawsBefore are swapped, so the camera drawn last is kept.
// Masking the layer with 31 keeps the shift in range, which means layer 33 tests bit 1.
Camera* Camera::LastShowing(int layer) {
    Camera* best = nullptr;
    for (Camera* c : RenderSystem::Cameras())
        if (c->IsActiveAndEnabled() && (c->CullingMask & (1u << (layer & 31))) &&
            (!best || DrawsBefore(best, c)))
            best = c;
    return best;
}

// Clearing keeps the caller's capacity, so repeated calls needn't allocate. Depths 2, 0, 1 become
// 0, 2, 1 and then 0, 1, 2.
void Camera::AllCameras(std::vector<Camera*>& out) {
    out.clear();
    for (Camera* c : RenderSystem::Cameras())
        if (c->IsActiveAndEnabled()) out.push_back(c);
    // Insertion sort: a handful of cameras, and stable_sort would take a buffer every call.
    for (size_t i = 1; i < out.size(); ++i)
        for (size_t j = i; j > 0 && DrawsBefore(out[j], out[j - 1]); --j)
            std::swap(out[j], out[j - 1]);
}

std::vector<Camera*> Camera::AllCameras() {
    std::vector<Camera*> out;
    AllCameras(out);
    return out;
}

Camera* Camera::Current() {
    return RenderSystem::Current();
}

Vec2 Camera::TargetSize() const {
    if (TargetTexture) return {float(TargetTexture->Width()), float(TargetTexture->Height())};
    return {float(Screen::Width()), float(Screen::Height())};
}

engine::Rect Camera::PixelRect() const {
    const Vec2 size = TargetSize();
    const float x0 = std::clamp(Rect.x, 0.0f, 1.0f), y0 = std::clamp(Rect.y, 0.0f, 1.0f);
    const float x1 = std::clamp(Rect.x + Rect.width, 0.0f, 1.0f);
    const float y1 = std::clamp(Rect.y + Rect.height, 0.0f, 1.0f);
    return {x0 * size.x, y0 * size.y, std::max(x1 - x0, 0.0f) * size.x,
            std::max(y1 - y0, 0.0f) * size.y};
}

// Zero means no override, which is what ResetAspect stores. A rect without height falls back to 1
// to avoid dividing by zero.
float Camera::Aspect() const {
    if (mAspect > 0) return mAspect;
    const engine::Rect r = PixelRect();
    return r.height > 0 ? r.width / r.height : 1.0f;
}

// Uses position and rotation only. Leaving out the transform's scale keeps view-space z a distance
// in world units.
Mat4 Camera::WorldToCameraMatrix() const {
    const Transform& t = GetTransform();
    const Mat4 camToWorld = glm::translate(Mat4(1), t.Position()) * glm::mat4_cast(t.Rotation());
    return glm::inverse(camToWorld);
}

Mat4 Camera::ProjectionMatrix() const {
    const float aspect = Aspect();
    // Lifts far just past near when it is set at or below it, since both projections divide by the
    // difference.
    const float n = NearClipPlane, f = std::max(FarClipPlane, NearClipPlane + 1e-4f);
    if (Orthographic) {
        const float h = OrthographicSize, w = h * aspect;
        return glm::orthoLH_NO(-w, w, -h, h, n, f);
    }
    // A field of view of 0 or 180 degrees has no usable tangent, and a near plane of 0 would give
    // every point the same depth, so both are kept off those values.
    return glm::perspectiveLH_NO(glm::radians(std::clamp(FieldOfView, 1e-3f, 179.0f)), aspect,
                                 std::max(n, 1e-5f), f);
}

// Maps clip x and y from -1..1 to 0..1, but returns view-space z instead of clip depth, because
// ViewportToWorldPoint needs that distance to undo the conversion.
Vec3 Camera::WorldToViewportPoint(const Vec3& world) const {
    const Vec4 view = WorldToCameraMatrix() * Vec4(world, 1);
    const Vec4 clip = ProjectionMatrix() * view;
    // In perspective, w is the distance along the view, so it is 0 for a point level with the eye.
    // Points behind the camera keep their negative w and come out mirrored; callers can tell them
    // by a negative z.
    const float w = std::abs(clip.w) > 1e-12f ? clip.w : 1e-12f;
    return {clip.x / w * 0.5f + 0.5f, clip.y / w * 0.5f + 0.5f, view.z};
}

Vec3 Camera::ViewportToScreenPoint(const Vec3& v) const {
    const engine::Rect r = PixelRect();
    return {r.x + v.x * r.width, r.y + v.y * r.height, v.z};
}

Vec3 Camera::ScreenToViewportPoint(const Vec3& s) const {
    const engine::Rect r = PixelRect();
    return {r.width > 0 ? (s.x - r.x) / r.width : 0, r.height > 0 ? (s.y - r.y) / r.height : 0,
            s.z};
}

Vec3 Camera::WorldToScreenPoint(const Vec3& world) const {
    return ViewportToScreenPoint(WorldToViewportPoint(world));
}

Vec3 Camera::ScreenToWorldPoint(const Vec3& screen) const {
    return ViewportToWorldPoint(ScreenToViewportPoint(screen));
}

// Rebuilds the camera-space point, then rotates and moves it into the world. Orthographic with
// size 5 and aspect 2, viewport (1, 0.5, 10) gives local (10, 0, 10). In perspective the half
// height grows with distance: at 90 degrees and z 10 it is 10.
Vec3 Camera::ViewportToWorldPoint(const Vec3& v) const {
    const float nx = v.x * 2 - 1, ny = v.y * 2 - 1;
    Vec3 local;
    if (Orthographic) {
        local = {nx * OrthographicSize * Aspect(), ny * OrthographicSize, v.z};
    } else {
        const float t = std::tan(glm::radians(FieldOfView) * 0.5f);
        local = {nx * t * Aspect() * v.z, ny * t * v.z, v.z};
    }
    const Transform& tr = GetTransform();
    return tr.Position() + tr.Rotation() * local;
}

// Rays start on the near plane, not at the eye. Orthographic rays all run parallel to the view
// direction; a perspective ray takes its direction from two points on the same line of sight, one
// unit apart in depth.
Ray Camera::ViewportPointToRay(const Vec2& v) const {
    const Vec3 a = ViewportToWorldPoint({v.x, v.y, NearClipPlane});
    if (Orthographic) return {a, GetTransform().Forward()};
    const Vec3 b = ViewportToWorldPoint({v.x, v.y, NearClipPlane + 1});
    return {a, glm::normalize(b - a)};
}

Ray Camera::ScreenPointToRay(const Vec2& screen) const {
    // The z of 0 is a filler, as ViewportPointToRay supplies its own depths.
    const Vec3 v = ScreenToViewportPoint({screen.x, screen.y, 0});
    return ViewportPointToRay({v.x, v.y});
}

void Camera::Render() {
    RenderSystem::RenderCamera(*this);
}

}  // namespace engine
