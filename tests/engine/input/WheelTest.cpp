/*
 * Wheel turns queued between ticks are summed into one delta, visible for one tick and zero after
 * the next. Input is shared static state, so it is reset before being installed in the world and
 * again at the end.
 */
#include <gtest/gtest.h>

#include "engine/core/Core.h"
#include "engine/input/Input.h"

using engine::Input;
using engine::Vec2;

TEST(MouseWheel, NotchesAddUpWithinTheirFrameAndAreGoneTheNext) {
    Input::Reset();
    engine::World w;
    engine::Screen::SetSize(800, 600);
    Input::Install(w);
    EXPECT_EQ(Input::MouseScrollDelta(), Vec2(0));
    Input::QueueMouseWheel(Vec2(0, 1));
    Input::QueueMouseWheel(Vec2(0, 2));
    Input::QueueMouseWheel(Vec2(-1, 0));
    w.Tick(1.0f / 60);
    EXPECT_EQ(Input::MouseScrollDelta(), Vec2(-1, 3));
    w.Tick(1.0f / 60);
    EXPECT_EQ(Input::MouseScrollDelta(), Vec2(0));
    // A wheel turn behind a press waits with it, so a pinch-by-wheel sees the finger first.
    Input::QueuePointer(0, engine::PointerAction::Down, Vec2(10, 10));
    Input::QueuePointer(0, engine::PointerAction::Up, Vec2(10, 10));
    Input::QueueMouseWheel(Vec2(0, -1));
    w.Tick(1.0f / 60);
    // The touch still counts here although its release is already queued; the wheel turn behind
    // both shows up one tick later.
    EXPECT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::MouseScrollDelta(), Vec2(0));
    w.Tick(1.0f / 60);
    EXPECT_EQ(Input::MouseScrollDelta(), Vec2(0, -1));
    Input::Reset();
}
