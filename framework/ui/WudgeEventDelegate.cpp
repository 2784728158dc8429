/*
 * Raises OnTouchBegin, OnTouchEnd or OnMoving with itself as the argument; the drag distance is
 * not passed on.
 */
#include "framework/ui/WudgeEventDelegate.h"

void WudgeEventDelegate::OnPress(bool pressed) {
    (pressed ? OnTouchBegin : OnTouchEnd).Raise(this);
}

void WudgeEventDelegate::OnDrag(engine::Vec2 /*delta*/) {
    OnMoving.Raise(this);
}

void WudgeEventDelegate::Describe(engine::TypeBuilder<WudgeEventDelegate>& /*t*/) {}

ENGINE_REGISTER(WudgeEventDelegate)
