#pragma once
// Pins its object to a side of the UI camera's view (or of a container widget or panel),
// plus a fraction of that rectangle and a number of screen pixels. Runs once and then
// disables itself unless RunOnlyOnce is off; enabling it again places it again. When the
// screen changes size every anchor places its object again, run-once ones included (an
// anchor under an inactive object does so when it next becomes active).
#include "engine/core/Core.h"

namespace engine {

class Camera;

enum class UIAnchorSide {
    BottomLeft,
    Left,
    TopLeft,
    Top,
    TopRight,
    Right,
    BottomRight,
    Bottom,
    Center
};

class UIAnchor : public Component {
    ENGINE_COMPONENT(UIAnchor, Component)
public:
    UIAnchorSide Side = UIAnchorSide::Center;
    bool RunOnlyOnce = true;
    // Fraction of the rectangle's size added to the side point.
    Vec2 RelativeOffset{0, 0};
    // Screen pixels added after the relative offset.
    Vec2 PixelOffset{0, 0};
    // Anchor to this object's widget or clipping panel instead of the whole view.
    Ref<GameObject> Container;
    // The camera whose view is used; unset: the UI camera drawing this object's layer.
    Ref<Camera> UICameraOverride;

    // Places the object now.
    void Apply();

    void Awake() override;
    void OnEnable() override;
    void Update() override;
    void OnDestroy() override;

    // Places every anchor again when the screen's size differs from the last call's; the
    // widget roots call it each frame. Cheap when nothing changed.
    static void FollowScreen();

    static void Describe(TypeBuilder<UIAnchor>& t);

private:
    Camera* ViewCamera() const;
    // Places the object without disabling the anchor; false without a camera.
    bool Place();
    bool mPending = true;
    // The screen changed while its object was inactive.
    bool mStale = false;
};

}  // namespace engine
