/*
 * Checks how queued pointer, key and mouse events turn into per-frame touches, buttons and axes.
 * Events are queued first and take effect when the world ticks, so the tests alternate between
 * queueing, running a frame and reading the state. That state is static and shared by the whole
 * process, which is why the fixture resets it around each test. Parameterized suites run the same
 * button and axis checks over several keys.
 */
#include <gtest/gtest.h>

#include "engine/core/Core.h"
#include "engine/input/Input.h"

using engine::Input;
using engine::PointerAction;
using engine::TouchPhase;
using engine::Vec2;
using Key = engine::Input::Key;

namespace {

class InputTest : public ::testing::Test {
protected:
    // Reset comes first to clear what an earlier test left, and the screen size is fixed because
    // mirrored touches are computed from it. Install ties input to this world, so that its ticks
    // process the queue.
    void SetUp() override {
        Input::Reset();
        engine::Screen::SetSize(800, 600);
        Input::Install(w);
    }
    void TearDown() override { Input::Reset(); }
    void Frame() { w.Tick(1.0f / 60.0f); }
    // Lists the phases in touch order, so one comparison covers both the number of touches and
    // their states.
    std::vector<TouchPhase> Phases() {
        std::vector<TouchPhase> out;
        for (const auto& t : Input::Touches()) out.push_back(t.phase);
        return out;
    }

    engine::World w;
};

TEST_F(InputTest, PhasesFollowPressMoveRelease) {
    Input::QueuePointer(0, PointerAction::Down, {10, 20});
    Frame();
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(Input::GetTouch(0).position, Vec2(10, 20));
    // Pointer 0 also acts as the left mouse button, so a touch can be read through either
    // interface.
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_EQ(Input::MousePosition(), Vec2(10, 20));

    Frame();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
    EXPECT_FALSE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButton(0));

    Input::QueuePointer(0, PointerAction::Move, {15, 20});
    Input::QueuePointer(0, PointerAction::Move, {30, 25});  // coalesced into one move
    Frame();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    // Measured from the last reported position and not from the first queued move: (30, 25) - (10,
    // 20) = (20, 5).
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vec2(20, 5));
    EXPECT_GT(Input::GetTouch(0).deltaTime, 0.0f);

    Input::QueuePointer(0, PointerAction::Up, {30, 25});
    Frame();
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_TRUE(Input::GetMouseButtonUp(0));

    // A lifted touch is reported as Ended for one frame and is gone in the next.
    Frame();
    EXPECT_EQ(Input::TouchCount(), 0);
    EXPECT_FALSE(Input::GetMouseButton(0));
}

TEST_F(InputTest, DownAndUpInOneFrameAreSeenOnTwoFrames) {
    Input::QueuePointer(0, PointerAction::Down, {5, 5});
    Input::QueuePointer(0, PointerAction::Up, {5, 5});
    Input::QueueKey(Key::Space, true);
    Input::QueueKey(Key::Space, false);
    // The release is held back for a frame; applied together with the press, it would hide a fast
    // tap from code that polls once a frame.
    Frame();
    EXPECT_EQ(Phases(), std::vector{TouchPhase::Began});
    EXPECT_TRUE(Input::GetKeyDown(Key::Space));
    Frame();
    EXPECT_EQ(Phases(), std::vector{TouchPhase::Ended});
    EXPECT_TRUE(Input::GetKeyUp(Key::Space));
    EXPECT_FALSE(Input::GetKey(Key::Space));
    Frame();
    EXPECT_EQ(Input::TouchCount(), 0);
}

TEST_F(InputTest, MoveRightAfterDownKeepsTheDownPositionForBegan) {
    Input::QueuePointer(0, PointerAction::Down, {5, 5});
    Input::QueuePointer(0, PointerAction::Move, {50, 5});
    // The move waits for the next frame, so Began reports where the finger landed and not where it
    // went.
    Frame();
    EXPECT_EQ(Input::GetTouch(0).position, Vec2(5, 5));
    Frame();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(Input::GetTouch(0).position, Vec2(50, 5));
}

TEST_F(InputTest, QuickSecondTapCountsUp) {
    for (int i = 0; i < 2; ++i) {
        Input::QueuePointer(0, PointerAction::Down, {100, 100});
        Input::QueuePointer(0, PointerAction::Up, {100, 100});
        // The press shows in this frame and its release in the second one below, so a tap takes
        // two frames. The second tap at the same spot soon after reads a count of 2.
        Frame();
        EXPECT_EQ(Input::GetTouch(0).tapCount, i + 1);
        Frame();
    }
}

TEST_F(InputTest, CtrlOrRightButtonAddsMirroredFinger) {
    Input::QueueKey(Key::LeftCtrl, true);
    Input::QueuePointer(0, PointerAction::Down, {100, 150});
    Frame();
    ASSERT_EQ(Input::TouchCount(), 2);
    EXPECT_EQ(Input::GetTouch(1).fingerId, 1);
    // The second finger is the first mirrored through the screen centre: (800 - 100, 600 - 150) =
    // (700, 450).
    EXPECT_EQ(Input::GetTouch(1).position, Vec2(700, 450));
    EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Began);

    Input::QueuePointer(0, PointerAction::Move, {200, 150});
    Frame();
    EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Moved);
    EXPECT_EQ(Input::GetTouch(1).position, Vec2(600, 450));

    Input::QueueKey(Key::LeftCtrl, false);  // letting go of Ctrl lifts the mirror only
    Frame();
    EXPECT_EQ(Phases(), (std::vector{TouchPhase::Stationary, TouchPhase::Ended}));
    Input::QueuePointer(0, PointerAction::Up, {200, 150});
    // Two frames are needed, one to report Ended and one for the touch to go.
    Frame();
    Frame();
    EXPECT_EQ(Input::TouchCount(), 0);

    // The right button alone brings down both fingers, while the left mouse button still reads as
    // up.
    Input::QueueMouseButton(1, true, {400, 100});
    Frame();
    ASSERT_EQ(Input::TouchCount(), 2);
    EXPECT_EQ(Input::GetTouch(0).position, Vec2(400, 100));
    EXPECT_EQ(Input::GetTouch(1).position, Vec2(400, 500));
    EXPECT_TRUE(Input::GetMouseButton(1));
    EXPECT_FALSE(Input::GetMouseButton(0));
    Input::QueueMouseButton(1, false, {400, 100});
    Frame();
    EXPECT_EQ(Phases(), (std::vector{TouchPhase::Ended, TouchPhase::Ended}));
}

TEST_F(InputTest, MultiTouchOffReportsOnlyTheFirstFinger) {
    Input::QueuePointer(3, PointerAction::Down, {1, 1});
    Input::QueuePointer(4, PointerAction::Down, {2, 2});
    Frame();
    EXPECT_EQ(Input::TouchCount(), 2);
    // Takes effect at once, without a frame, on touches already down. The finger that landed first
    // remains and keeps its id of 3.
    Input::SetMultiTouchEnabled(false);
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::Touches().front().fingerId, 3);
}

TEST_F(InputTest, ReleaseAllCancelsTouchesAndLiftsKeys) {
    Input::QueuePointer(0, PointerAction::Down, {1, 1});
    Input::QueueKey(Key::W, true);
    Frame();
    // Touches end as Canceled and not Ended, so a lost press can be told from a real release,
    // while keys and mouse buttons report an ordinary up.
    Input::QueueReleaseAll();
    Frame();
    EXPECT_EQ(Phases(), std::vector{TouchPhase::Canceled});
    EXPECT_TRUE(Input::GetKeyUp(Key::W));
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
}

TEST_F(InputTest, GetTouchOutOfRangeIsSoft) {
    engine::LogCapture log;
    // An index past the end yields a touch with finger id 0 and an error in the log, so the caller
    // carries on.
    EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "out of range"));
}

struct ButtonCase {
    const char* button;
    Key key;  // Key::None: the left mouse button
};

class ButtonTest : public InputTest, public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(ButtonTest, DownHeldUpFollowItsSource) {
    const ButtonCase c = GetParam();
    // Sends the press or release to the source the case names, so the checks below serve keys and
    // the mouse button alike.
    const auto press = [&](bool down) {
        if (c.key == Key::None)
            Input::QueueMouseButton(0, down, {1, 1});
        else
            Input::QueueKey(c.key, down);
    };
    press(true);
    Frame();
    EXPECT_TRUE(Input::GetButtonDown(c.button));
    EXPECT_TRUE(Input::GetButton(c.button));
    Frame();
    EXPECT_FALSE(Input::GetButtonDown(c.button));
    EXPECT_TRUE(Input::GetButton(c.button));
    press(false);
    Frame();
    EXPECT_TRUE(Input::GetButtonUp(c.button));
    EXPECT_FALSE(Input::GetButton(c.button));
}

// "Submit" appears twice because two different keys drive it.
INSTANTIATE_TEST_SUITE_P(Buttons, ButtonTest,
                         ::testing::Values(ButtonCase{"Submit", Key::Return},
                                           ButtonCase{"Submit", Key::Space},
                                           ButtonCase{"Cancel", Key::Escape},
                                           ButtonCase{"Fire1", Key::None}));

struct AxisCase {
    std::vector<Key> held;
    float horizontal, vertical;
};

class AxisTest : public InputTest, public ::testing::WithParamInterface<AxisCase> {};

TEST_P(AxisTest, RawAxesFromArrowsAndWasd) {
    // The keys stay down for the whole test, since no release is queued.
    for (Key k : GetParam().held) Input::QueueKey(k, true);
    Frame();
    EXPECT_EQ(Input::GetAxisRaw("Horizontal"), GetParam().horizontal);
    EXPECT_EQ(Input::GetAxisRaw("Vertical"), GetParam().vertical);
    // Smoothed axes start on the way and settle on the raw value.
    EXPECT_LE(std::abs(Input::GetAxis("Horizontal")), std::abs(GetParam().horizontal));
    // One second of frames gives the smoothed axes time to reach the raw value.
    for (int i = 0; i < 60; ++i) Frame();
    EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), GetParam().horizontal);
    EXPECT_FLOAT_EQ(Input::GetAxis("Vertical"), GetParam().vertical);
}

// Opposite keys add up, so left and right held together give -1 + 1 = 0.
INSTANTIATE_TEST_SUITE_P(Axes, AxisTest,
                         ::testing::Values(AxisCase{{}, 0, 0}, AxisCase{{Key::RightArrow}, 1, 0},
                                           AxisCase{{Key::A}, -1, 0},
                                           AxisCase{{Key::W, Key::D}, 1, 1},
                                           AxisCase{{Key::DownArrow}, 0, -1},
                                           AxisCase{{Key::LeftArrow, Key::RightArrow}, 0, 0}));

TEST_F(InputTest, AxisSnapsToZeroWhenDirectionFlips) {
    Input::QueueKey(Key::D, true);
    for (int i = 0; i < 60; ++i) Frame();
    Input::QueueKey(Key::D, false);
    Input::QueueKey(Key::A, true);
    // After two frames the axis is already negative. Sliding down from 1 without the snap, it
    // would need far longer to cross zero; the limit of -0.5 shows that it still eases in from
    // there.
    Frame();
    Frame();
    const float h = Input::GetAxis("Horizontal");
    EXPECT_LT(h, 0.0f);
    EXPECT_GT(h, -0.5f);
}

TEST_F(InputTest, UnknownNamesReadNeutralAndLogOnce) {
    engine::LogCapture log;
    EXPECT_FALSE(Input::GetButton("Jump"));
    EXPECT_FALSE(Input::GetButtonDown("Jump"));
    EXPECT_EQ(Input::GetAxis("Mouse Wheel"), 0.0f);
    int jumps = 0;
    // Counts the log lines that name the button. Two different queries used it, yet one line is
    // expected.
    for (const auto& l : log.Lines()) jumps += l.text.find("'Jump'") != std::string::npos;
    EXPECT_EQ(jumps, 1);
    EXPECT_TRUE(log.Contains("'Mouse Wheel'"));
}

// Case does not matter, and a key may have more than one name, as "back" and "Escape" do. Empty
// and unknown names give None.
TEST(KeyNames, ScriptNamesMapToKeys) {
    const std::pair<const char*, Key> cases[] = {
        {"back", Key::Escape},   {"Escape", Key::Escape},  {"space", Key::Space},
        {"RETURN", Key::Return}, {"left", Key::LeftArrow}, {"a", Key::A},
        {"z", Key::Z},           {"7", Key::Alpha7},       {"f12", Key::F12},
        {"ctrl", Key::LeftCtrl}, {"", Key::None},          {"hyper", Key::None}};
    for (const auto& [name, key] : cases) EXPECT_EQ(Input::KeyFromName(name), key) << name;
    // The name given out for a key must read back as the same key.
    EXPECT_EQ(Input::KeyFromName(Input::KeyName(Key::RightShift)), Key::RightShift);
}

}  // namespace
