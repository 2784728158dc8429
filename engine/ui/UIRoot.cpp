/*
 * Keeps each enabled root scaled so that its active height spans two local units of its parent,
 * and converts screen pixels to UI units for drag code. The scale is checked again every frame, so
 * it follows window resizes and changed settings.
 */
#include "engine/ui/UIRoot.h"

#include <algorithm>

#include "engine/ui/UIAnchor.h"
#include "engine/ui/UIKit.h"

namespace engine {

ENGINE_REGISTER(UIRoot)

namespace {
// Holds the enabled roots; built on first use, so it does not depend on static initialisation
// order.
std::vector<UIRoot*>& Roots() {
    static std::vector<UIRoot*> roots;
    return roots;
}
}  // namespace

void UIRoot::Describe(TypeBuilder<UIRoot>& t) {
    t.Enum("ScalingStyle", &UIRoot::ScalingStyle,
           {{"PixelPerfect", UIScaling::PixelPerfect},
            {"FixedSize", UIScaling::FixedSize},
            {"FixedSizeOnMobiles", UIScaling::FixedSizeOnMobiles}})
        .Setting("ManualHeight", &UIRoot::ManualHeight)
        .Setting("MinimumHeight", &UIRoot::MinimumHeight)
        .Setting("MaximumHeight", &UIRoot::MaximumHeight);
}

// Pixel-perfect keeps the screen's own height within the limits: by default 200 pixels give 320
// units and 1080 give 1080.
int UIRoot::ActiveHeight() const {
    if (ScalingStyle != UIScaling::PixelPerfect) return std::max(ManualHeight, 2);
    const int h = std::max(Screen::Height(), 2);
    return std::clamp(h, std::max(MinimumHeight, 2), std::max(MaximumHeight, MinimumHeight));
}

float UIRoot::PixelSizeAdjustment() const {
    return float(ActiveHeight()) / float(std::max(Screen::Height(), 1));
}

void UIRoot::UpdateScale() {
    const float s = 2.0f / float(ActiveHeight());
    const Vec3 want(s, s, s);
    // Written only on a difference, so a steady root leaves its transform alone.
    if (GetTransform().LocalScale() != want) GetTransform().SetLocalScale(want);
}

void UIRoot::Start() {
    UpdateScale();
}
void UIRoot::Update() {
    UpdateScale();
    // A live resize moves every anchored widget to its new place.
    UIAnchor::FollowScreen();
}
void UIRoot::OnEnable() {
    InstallUIHooks();
    Roots().push_back(this);
    UpdateScale();
}
void UIRoot::OnDisable() {
    std::erase(Roots(), this);
}

// A copy, so callers may enable or disable roots while walking it.
std::vector<UIRoot*> UIRoot::List() {
    return Roots();
}

UIRoot* UIRoot::FindInParents(const GameObject& go) {
    return go.GetComponentInParent<UIRoot>();
}

float UIRoot::GetPixelSizeAdjustment(const GameObject& go) {
    const UIRoot* r = FindInParents(go);
    return r ? r->PixelSizeAdjustment() : 1.0f;
}

}  // namespace engine
