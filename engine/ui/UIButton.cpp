/*
 * Paints a button's state onto a widget and runs its click list. OnPress, OnHover and SetIsEnabled
 * go through SetState, which stores the state and has Apply write the matching colour and sprite
 * to the target's widget. The pointer notices are gated by IsEnabled, but SetState is not, so a
 * direct call repaints a disabled button too.
 */
#include "engine/ui/UIButton.h"

#include "engine/ui/UISprite.h"
#ifdef PUPPY_UI_HAVE_PHYSICS
#include "engine/physics/Physics.h"
#endif

namespace engine {

ENGINE_REGISTER(UIButton)

UIButton* UIButton::Current = nullptr;

void UIButton::Describe(TypeBuilder<UIButton>& t) {
    t.Setting("TweenTarget", &UIButton::TweenTarget)
        .Setting("Hover", &UIButton::Hover)
        .Setting("Pressed", &UIButton::Pressed)
        .Setting("Disabled", &UIButton::Disabled)
        .Setting("NormalSprite", &UIButton::NormalSprite)
        .Setting("HoverSprite", &UIButton::HoverSprite)
        .Setting("PressedSprite", &UIButton::PressedSprite)
        .Setting("DisabledSprite", &UIButton::DisabledSprite)
        .Setting("OnClick", &UIButton::OnClickList)
        .Property("IsEnabled", &UIButton::SetIsEnabled);
}

// A collider switched off elsewhere also disables the button; an object without a collider depends
// on the two flags alone.
bool UIButton::IsEnabled() const {
    if (!mEnabled || !Enabled()) return false;
#ifdef PUPPY_UI_HAVE_PHYSICS
    if (auto* c = GetComponent<Collider>()) return c->Enabled();
#endif
    return true;
}

void UIButton::SetIsEnabled(bool enabled) {
    mEnabled = enabled;
#ifdef PUPPY_UI_HAVE_PHYSICS
    // A disabled button lets touches through, like the original kit.
    if (auto* c = GetComponent<Collider>()) c->SetEnabled(enabled);
#endif
    SetState(enabled ? State::Normal : State::Disabled);
}

void UIButton::Awake() {
    if (!TweenTarget) TweenTarget = &GetGameObject();
}

void UIButton::SetState(State s) {
    mState = s;
    Apply();
}

void UIButton::Apply() {
    GameObject* target = TweenTarget ? TweenTarget.Get() : &GetGameObject();
    if (!target) return;
    auto* w = target->GetComponent<UIWidget>();
    if (!w) return;
    // The widget's own colour is read once, before the first tint is written; a later read would
    // take a tint for the normal colour.
    if (!mColorSaved) {
        mDefault = w->GetColor();
        mColorSaved = true;
    }
    Color c = mDefault;
    const std::string* sprite = &NormalSprite;
    switch (mState) {
        case State::Normal:
            break;
        case State::Hover:
            c = Hover, sprite = &HoverSprite;
            break;
        case State::Pressed:
            c = Pressed, sprite = &PressedSprite;
            break;
        case State::Disabled:
            c = Disabled, sprite = &DisabledSprite;
            break;
    }
    // Only red, green and blue come from the state, so a faded widget stays faded.
    c.a = w->Alpha();
    w->SetColor(c);
    if (auto* sp = dynamic_cast<UISprite*>(w)) {
        // A state without a sprite name falls back to NormalSprite; with both empty the sprite
        // stays as it is.
        if (!sprite->empty())
            sp->SetSpriteName(*sprite);
        else if (!NormalSprite.empty())
            sp->SetSpriteName(NormalSprite);
    }
}

void UIButton::OnPress(bool down) {
    if (!IsEnabled()) return;
    SetState(down ? State::Pressed : State::Normal);
}

void UIButton::OnHover(bool over) {
    if (!IsEnabled()) return;
    SetState(over ? State::Hover : State::Normal);
}

void UIButton::OnClick() {
    // Notices reach disabled components too; a disabled button ignores them.
    if (!IsEnabled() || Current == this) return;
    // A click list may click another button, so the outer one is put back as Current afterwards.
    UIButton* prev = Current;
    Current = this;
    EventDelegate::Execute(OnClickList);
    Current = prev;
}

}  // namespace engine
