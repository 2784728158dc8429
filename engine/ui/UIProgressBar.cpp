/*
 * Turns a number in 0..1 into the look of a bar and, for the slider, turns presses and drags back
 * into that number. Slider input ends in SetValue, which clamps and snaps the value, redraws
 * through ForceUpdate and then runs the listeners. The slider's handlers measure in the local
 * space of the background, or of the foreground when there is no background.
 */
#include "engine/ui/UIProgressBar.h"

#include <cmath>

#include "engine/ui/UICamera.h"
#include "engine/ui/UIRoot.h"
#include "engine/ui/UISprite.h"

namespace engine {

ENGINE_REGISTER(UIProgressBar)
ENGINE_REGISTER(UISlider)

UIProgressBar* UIProgressBar::Current = nullptr;

void UIProgressBar::Describe(TypeBuilder<UIProgressBar>& t) {
    t.Setting("Foreground", &UIProgressBar::Foreground)
        .Setting("Background", &UIProgressBar::Background)
        .Setting("Thumb", &UIProgressBar::Thumb)
        .Enum("FillDirection", &UIProgressBar::FillDirection,
              {{"LeftToRight", UIBarFill::LeftToRight},
               {"RightToLeft", UIBarFill::RightToLeft},
               {"BottomToTop", UIBarFill::BottomToTop},
               {"TopToBottom", UIBarFill::TopToBottom}})
        .Setting("NumberOfSteps", &UIProgressBar::NumberOfSteps)
        .Setting("OnChange", &UIProgressBar::OnChange)
        .Property("Value", &UIProgressBar::SetValue)
        .Method("ForceUpdate", &UIProgressBar::ForceUpdate);
}

// Snaps to NumberOfSteps evenly spaced values, both ends included: with 5 steps 0.6 becomes
// round(2.4) / 4 = 0.5. Landing on the present value runs no listeners, so a listener that sets
// the same value again does not loop.
void UIProgressBar::SetValue(float v) {
    v = math::Clamp01(v);
    if (NumberOfSteps > 1) v = std::round(v * float(NumberOfSteps - 1)) / float(NumberOfSteps - 1);
    if (v == mValue) return;
    mValue = v;
    ForceUpdate();
    // Listeners can read the sender from Current. The previous one is put back because a listener
    // may set another bar, and that nested call must not leave Current changed for the listeners
    // still to run.
    UIProgressBar* prev = Current;
    Current = this;
    EventDelegate::Execute(OnChange);
    Current = prev;
}

void UIProgressBar::Start() {
    ForceUpdate();
}

void UIProgressBar::ForceUpdate() {
    UIWidget* fg = Foreground.Get();
    // Without a foreground nothing is updated, the thumb included.
    if (!fg) return;
    const bool horizontal =
        FillDirection == UIBarFill::LeftToRight || FillDirection == UIBarFill::RightToLeft;
    const bool inverted =
        FillDirection == UIBarFill::RightToLeft || FillDirection == UIBarFill::TopToBottom;
    if (auto* sp = dynamic_cast<UISprite*>(fg); sp && sp->Type() == UISpriteType::Filled) {
        sp->SetFillDirection(horizontal ? UIFillDirection::Horizontal : UIFillDirection::Vertical);
        sp->SetInvert(inverted);
        sp->SetFillAmount(mValue);
    } else if (UIWidget* bg = Background.Get()) {
        if (horizontal)
            fg->SetWidth(int(std::round(float(bg->Width()) * mValue)));
        else
            fg->SetHeight(int(std::round(float(bg->Height()) * mValue)));
    }
    if (GameObject* th = Thumb.Get()) {
        const UIWidget* area = Background.Get() ? Background.Get() : fg;
        // Left, bottom, right, top in the area's space. With edges at -100 and 100 and a value of
        // 0.25 the thumb sits at x = -50, or at 50 when inverted.
        const Vec4 d = area->DrawingDimensions();
        const float f = inverted ? 1 - mValue : mValue;
        const Vec3 local = horizontal ? Vec3(d.x + (d.z - d.x) * f, (d.y + d.w) * 0.5f, 0)
                                      : Vec3((d.x + d.z) * 0.5f, d.y + (d.w - d.y) * f, 0);
        th->GetTransform().SetPosition(area->GetTransform().TransformPoint(local));
    }
}

void UISlider::SetValueFromLocalPoint(Vec3 p) {
    const UIWidget* area = Background.Get() ? Background.Get() : Foreground.Get();
    if (!area) return;
    const Vec4 d = area->DrawingDimensions();
    const bool horizontal =
        FillDirection == UIBarFill::LeftToRight || FillDirection == UIBarFill::RightToLeft;
    // The floor keeps a zero-sized area from dividing by zero; points beyond the ends are clamped
    // in SetValue.
    float f = horizontal ? (p.x - d.x) / std::max(d.z - d.x, 1e-3f)
                         : (p.y - d.y) / std::max(d.w - d.y, 1e-3f);
    if (FillDirection == UIBarFill::RightToLeft || FillDirection == UIBarFill::TopToBottom)
        f = 1 - f;
    SetValue(f);
}

void UISlider::OnPress(bool down) {
    if (down && UICamera::CurrentTouch) {
        const UIWidget* area = Background.Get() ? Background.Get() : Foreground.Get();
        if (area)
            SetValueFromLocalPoint(
                area->GetTransform().InverseTransformPoint(UICamera::LastHitPoint));
    }
}

void UISlider::OnDrag(Vec2 delta) {
    const UIWidget* area = Background.Get() ? Background.Get() : Foreground.Get();
    if (!area) return;
    // Screen pixels to the bar's units.
    const float adj = UIRoot::GetPixelSizeAdjustment(GetGameObject());
    const Vec4 d = area->DrawingDimensions();
    const bool horizontal =
        FillDirection == UIBarFill::LeftToRight || FillDirection == UIBarFill::RightToLeft;
    const float span = horizontal ? d.z - d.x : d.w - d.y;
    // A drag of 50 pixels at 0.5 units per pixel over a span of 200 changes the value by 0.125.
    float step = (horizontal ? delta.x : delta.y) * adj / std::max(span, 1e-3f);
    if (FillDirection == UIBarFill::RightToLeft || FillDirection == UIBarFill::TopToBottom)
        step = -step;
    SetValue(mValue + step);
}

}  // namespace engine
