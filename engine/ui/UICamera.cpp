/*
 * Turns a screen point into a hit through the working UI cameras. CameraRaycast is handed to the
 * routing core during static initialization, and UICamera::Raycast calls it from then on. The
 * first camera, deepest first, whose ray leaves a visible hit wins. The list is rebuilt from the
 * registered cameras on each call, so a changed depth applies at once.
 */
#include "engine/ui/UICamera.h"

#include <algorithm>

#include "engine/render/Render.h"
#include "engine/ui/UICameraState.h"
#include "engine/ui/UIPanel.h"
#include "engine/ui/UIWidget.h"

namespace engine {

Camera* UICamera::GetCamera() const {
    return GetGameObject().GetComponent<Camera>();
}

namespace {
// The working UI cameras, the deepest first and in order of making among equals. An insertion
// sort: there are few cameras, and stable_sort would take a buffer from the heap each call.
void ListInto(std::vector<UICamera*>& out) {
    out.clear();
    for (UICamera* c : UICameraState::Cameras())
        if (c->IsActiveAndEnabled() && c->GetCamera() && c->GetCamera()->Enabled())
            out.push_back(c);
    // The strict comparison keeps equals in order: depths 1, 3, 3 become 3, 3, 1 with the earlier
    // 3 in front.
    for (size_t i = 1; i < out.size(); ++i)
        for (size_t j = i; j > 0 && out[j]->GetCamera()->Depth > out[j - 1]->GetCamera()->Depth;
             --j)
            std::swap(out[j], out[j - 1]);
}
}  // namespace

std::vector<UICamera*> UICamera::List() {
    std::vector<UICamera*> out;
    ListInto(out);
    return out;
}

UICamera* UICamera::First() {
    auto l = List();
    return l.empty() ? nullptr : l.front();
}

UICamera* UICamera::FindCameraForLayer(int layer) {
    // Layer 5 tests bit 1u << 5 = 32; layer must lie in 0 to 31, since a wider shift is undefined.
    for (UICamera* c : List())
        if (c->GetCamera()->CullingMask & (1u << layer)) return c;
    return nullptr;
}

namespace {
bool CameraRaycast(Vec2 pos, UIHit& hit, Camera** cameraOut) {
    // Hover casts every frame: the list keeps its buffer between calls.
    static std::vector<UICamera*> cams;
    ListInto(cams);
    if (cams.empty()) return UICameraState::ScreenRaycast(pos, hit, cameraOut);
    for (UICamera* uc : cams) {
        Camera* cam = uc->GetCamera();
        const Rect r = cam->PixelRect();
        if (pos.x < r.x || pos.y < r.y || pos.x > r.x + r.width || pos.y > r.y + r.height) continue;
        const Ray ray = cam->ScreenPointToRay(pos);
        // Without a range, clip planes at 0.5 and 100 give a ray of 99.5.
        const float dist =
            uc->RangeDistance > 0 ? uc->RangeDistance : cam->FarClipPlane - cam->NearClipPlane;
        const uint32_t mask = cam->CullingMask & uc->EventReceiverMask;
        static std::vector<UIHit> hits;
        UICameraState::CastAll(ray, dist, mask, hits);
        if (!UICameraState::PickBest(hits, uc->EventType == UIEventType::UI, hit)) continue;
        hit.eventCamera = uc;
        UICamera::LastHitPoint = hit.point;
        if (cameraOut) *cameraOut = cam;
        return true;
    }
    return false;
}
const bool kRegistered = (UICameraState::SetCameraRaycast(&CameraRaycast), true);
}  // namespace

bool UICamera::IsOverUI(Vec2 pos) {
    UIHit h;
    Camera* cam = nullptr;
    if (!Raycast(pos, h, &cam)) return false;
    // A hit from ScreenRaycast leaves cam null, which matches no listed camera, so the answer is
    // false.
    for (UICamera* uc : List())
        if (uc->GetCamera() == cam) return uc->EventType == UIEventType::UI;
    return false;
}

}  // namespace engine
