#pragma once
// A clickable widget: tints (or swaps the sprite of) its target by state and runs its click
// list on a click while enabled.
#include <string>
#include <vector>

#include "engine/ui/EventDelegate.h"

namespace engine {

class UIButton : public Component {
    ENGINE_COMPONENT(UIButton, Component)
public:
    enum class State { Normal, Hover, Pressed, Disabled };

    Ref<GameObject> TweenTarget;  // the object whose widget shows the state (self when null)
    Color Hover{225 / 255.0f, 200 / 255.0f, 150 / 255.0f, 1};
    Color Pressed{183 / 255.0f, 163 / 255.0f, 123 / 255.0f, 1};
    Color Disabled{0.5f, 0.5f, 0.5f, 1};
    std::string NormalSprite, HoverSprite, PressedSprite, DisabledSprite;
    std::vector<EventDelegate> OnClickList;
    // The button whose click list runs right now.
    static UIButton* Current;

    bool IsEnabled() const;
    void SetIsEnabled(bool enabled);
    State GetState() const { return mState; }
    void SetState(State s);

    void Awake() override;
    void OnPress(bool down) override;
    void OnHover(bool over) override;
    void OnClick() override;

    static void Describe(TypeBuilder<UIButton>& t);

private:
    void Apply();
    bool mEnabled = true;
    bool mColorSaved = false;
    Color mDefault = Color::White();
    State mState = State::Normal;
};

}  // namespace engine
