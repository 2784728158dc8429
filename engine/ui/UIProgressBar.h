#pragma once
// A bar showing a value in 0..1: a filled sprite's fill amount, or the foreground widget's
// width / height as a part of the background's. A slider also takes the value from touches.
#include <vector>

#include "engine/ui/EventDelegate.h"

namespace engine {

class UIWidget;

enum class UIBarFill { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

class UIProgressBar : public Component {
    ENGINE_COMPONENT(UIProgressBar, Component)
public:
    Ref<UIWidget> Foreground;
    Ref<UIWidget> Background;
    Ref<GameObject> Thumb;
    UIBarFill FillDirection = UIBarFill::LeftToRight;
    int NumberOfSteps = 0;  // 0 or 1: continuous
    std::vector<EventDelegate> OnChange;
    static UIProgressBar* Current;

    float Value() const { return mValue; }
    void SetValue(float v);
    void ForceUpdate();
    void Start() override;
    static void Describe(TypeBuilder<UIProgressBar>& t);

protected:
    float mValue = 1;
};

class UISlider : public UIProgressBar {
    ENGINE_COMPONENT(UISlider, UIProgressBar)
public:
    // Sets the value from a point in the bar's local space.
    void SetValueFromLocalPoint(Vec3 local);
    void OnPress(bool down) override;
    void OnDrag(Vec2 delta) override;
    static void Describe(TypeBuilder<UISlider>&) {}
};

}  // namespace engine
