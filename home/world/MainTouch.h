#pragma once
// The yard's one full-screen touch surface under the HUD. A release sends a tap to the
// touched puppy or bubble, or reports the ground point; a drag reports its steps in UI
// units; a double tap goes to what is under the finger.
#include "engine/core/Core.h"

namespace engine {
class UIRoot;
struct RaycastHit;
}  // namespace engine

class MainTouch : public engine::Component {
    ENGINE_COMPONENT(MainTouch, engine::Component)
public:
    using EventTouch = engine::Event<void()>;
    using EventTouchGround = engine::Event<void(engine::Vec3)>;
    using EventMoving = engine::Event<void(engine::Vec2)>;
    EventTouch OnTouchEnd;
    EventTouch OnTouchBegin;
    EventTouchGround OnTouchGround;
    EventMoving OnMoving;

    void Enable(bool b);
    bool Ray2Go(engine::RaycastHit& hit) const;
    bool IsMoved() const { return mIsMoved; }

    void Start() override;
    void OnPress(bool pressed) override;
    void OnDrag(engine::Vec2 delta) override;
    void OnDoubleClick() override;

private:
    engine::Ref<engine::UIRoot> mRoot;
    bool mIsMoved = false;
};
