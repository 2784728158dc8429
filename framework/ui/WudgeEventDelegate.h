#pragma once
// Relays the widget kit's press, release and drag notices on its object as events, for
// touch surfaces that want none of DragObject's ownership, pop or go-back. Every touch the
// kit routes here is relayed, second fingers and a disabled component included.
#include "engine/core/Core.h"

class WudgeEventDelegate : public engine::Component {
    ENGINE_COMPONENT(WudgeEventDelegate, engine::Component)
public:
    using EventParams = engine::Event<void(WudgeEventDelegate*)>;

    EventParams OnTouchBegin;
    EventParams OnTouchEnd;
    EventParams OnMoving;

    void OnPress(bool pressed) override;
    void OnDrag(engine::Vec2 delta) override;

    static void Describe(engine::TypeBuilder<WudgeEventDelegate>& t);
};
