/*
 * Places an object at a side, corner or the center of a rectangle: a camera's view, or a
 * container's panel or widget. Update does this through Apply each frame, or until it first
 * succeeds when RunOnlyOnce is set. FollowScreen covers all anchors from Awake to OnDestroy,
 * disabled ones too, and places them again when the screen size changes. Both ways end in Place,
 * which works in screen pixels and converts the result back to a world position.
 */
#include "engine/ui/UIAnchor.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/render/Camera.h"
#include "engine/ui/UICamera.h"
#include "engine/ui/UIPanel.h"
#include "engine/ui/UIWidget.h"

namespace engine {

ENGINE_REGISTER(UIAnchor)

void UIAnchor::Describe(TypeBuilder<UIAnchor>& t) {
    t.Enum("Side", &UIAnchor::Side,
           {{"BottomLeft", UIAnchorSide::BottomLeft},
            {"Left", UIAnchorSide::Left},
            {"TopLeft", UIAnchorSide::TopLeft},
            {"Top", UIAnchorSide::Top},
            {"TopRight", UIAnchorSide::TopRight},
            {"Right", UIAnchorSide::Right},
            {"BottomRight", UIAnchorSide::BottomRight},
            {"Bottom", UIAnchorSide::Bottom},
            {"Center", UIAnchorSide::Center}})
        .Setting("RunOnlyOnce", &UIAnchor::RunOnlyOnce)
        .Setting("RelativeOffset", &UIAnchor::RelativeOffset)
        .Setting("PixelOffset", &UIAnchor::PixelOffset)
        .Setting("Container", &UIAnchor::Container)
        .Setting("UICamera", &UIAnchor::UICameraOverride)
        .Method("Apply", &UIAnchor::Apply);
}

namespace {
// Where the side lies within a rectangle, as fractions from its bottom-left corner.
Vec2 SideFraction(UIAnchorSide s) {
    switch (s) {
        case UIAnchorSide::BottomLeft:
            return {0, 0};
        case UIAnchorSide::Left:
            return {0, 0.5f};
        case UIAnchorSide::TopLeft:
            return {0, 1};
        case UIAnchorSide::Top:
            return {0.5f, 1};
        case UIAnchorSide::TopRight:
            return {1, 1};
        case UIAnchorSide::Right:
            return {1, 0.5f};
        case UIAnchorSide::BottomRight:
            return {1, 0};
        case UIAnchorSide::Bottom:
            return {0.5f, 0};
        case UIAnchorSide::Center:
            break;
    }
    return {0.5f, 0.5f};
}
}  // namespace

// Tries the override, then the UI camera for the object's layer, then the main camera. The result
// can still be null, which Place reports as false.
Camera* UIAnchor::ViewCamera() const {
    if (Camera* c = UICameraOverride.Get()) return c;
    if (UICamera* uc = UICamera::FindCameraForLayer(GetGameObject().Layer()))
        return uc->GetCamera();
    return Camera::Main();
}

namespace {
struct AnchorList {
    std::vector<UIAnchor*> all;
    std::vector<UIAnchor*> stale;  // placed again once their objects are active
    int width = -1, height = -1;   // the screen at the last look
};

AnchorList& Anchors() {
    static AnchorList list;
    return list;
}
}  // namespace

void UIAnchor::Awake() {
    Anchors().all.push_back(this);
}

void UIAnchor::OnDestroy() {
    std::erase(Anchors().all, this);
    std::erase(Anchors().stale, this);
}

void UIAnchor::OnEnable() {
    // An anchor that RunOnlyOnce switched off is placed once more when it is enabled again.
    mPending = true;
}

void UIAnchor::Update() {
    if (!mPending && RunOnlyOnce) return;
    Apply();
}

void UIAnchor::FollowScreen() {
    AnchorList& list = Anchors();
    const int w = Screen::Width(), h = Screen::Height();
    const bool changed = w != list.width || h != list.height;
    // The width starts at -1, so the first call only records the size and places nothing.
    const bool first = list.width < 0;
    list.width = w;
    list.height = h;
    if (changed && !first) {
        // A copy: placing may create or destroy widgets, and with them anchors.
        const std::vector<UIAnchor*> all = list.all;
        for (UIAnchor* a : all) {
            // Looked up before it is touched, since an earlier Place may have destroyed this
            // anchor.
            if (std::find(list.all.begin(), list.all.end(), a) == list.all.end()) continue;
            if (!a->GetGameObject().ActiveInHierarchy()) {
                // The flag keeps an anchor from entering the list twice when the size changes
                // again while its object is inactive.
                if (!a->mStale) list.stale.push_back(a);
                a->mStale = true;
                continue;
            }
            // Calls Place directly, so an anchor already switched off by RunOnlyOnce follows the
            // new size and stays off.
            a->Place();
        }
    }
    if (list.stale.empty()) return;
    const std::vector<UIAnchor*> stale = list.stale;
    for (UIAnchor* a : stale) {
        if (!a->GetGameObject().ActiveInHierarchy()) continue;
        std::erase(list.stale, a);
        a->mStale = false;
        a->Place();
    }
}

void UIAnchor::Apply() {
    // Without a camera yet it tries again next frame.
    if (Place() && RunOnlyOnce) SetEnabled(false);
}

bool UIAnchor::Place() {
    Camera* cam = ViewCamera();
    if (!cam) return false;
    // The rectangle in screen pixels: the camera's view, or the container's corners.
    Rect r = cam->PixelRect();
    if (GameObject* box = Container.Get()) {
        std::array<Vec3, 4> corners{};
        bool have = false;
        // A clipping panel comes before a widget on the same object. A container with neither
        // leaves the camera's view in use.
        if (auto* p = box->GetComponent<UIPanel>(); p && p->HasClipRect()) {
            corners = p->WorldCorners();
            have = true;
        } else if (auto* w = box->GetComponent<UIWidget>()) {
            corners = w->WorldCorners();
            have = true;
        }
        if (have) {
            const Vec3 bl = cam->WorldToScreenPoint(corners[0]);
            const Vec3 tr = cam->WorldToScreenPoint(corners[2]);
            // Minimum and absolute size keep the rectangle upright when the container appears
            // mirrored on screen.
            r = {std::min(bl.x, tr.x), std::min(bl.y, tr.y), std::fabs(tr.x - bl.x),
                 std::fabs(tr.y - bl.y)};
        }
    }
    // For TopRight in a view 800 wide starting at 0, a RelativeOffset.x of -0.1 gives 0.9 and so
    // 720; a PixelOffset.x of -10 makes it 710.
    const Vec2 f = SideFraction(Side) + RelativeOffset;
    Vec3 v(r.x + r.width * f.x + PixelOffset.x, r.y + r.height * f.y + PixelOffset.y, 0);
    // Whole pixels keep pixel art crisp under an orthographic camera.
    if (cam->Orthographic) v = Vec3(std::round(v.x), std::round(v.y), 0);
    Transform& t = GetTransform();
    // Takes the object's present depth from the camera, so anchoring moves it across the view but
    // not nearer or farther.
    v.z = cam->WorldToScreenPoint(t.Position()).z;
    const Vec3 world = cam->ScreenToWorldPoint(v);
    // Skips the write when the object is already in place, as it will be in most frames of a still
    // screen.
    if (glm::length(world - t.Position()) > 1e-6f) t.SetPosition(world);
    mPending = false;
    return true;
}

}  // namespace engine
