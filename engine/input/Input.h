#pragma once
// Touches, mouse, keys, named buttons and axes as the game reads them. Every source (the
// window, input scripts, tests) feeds one queue; the queue is applied at the start of each
// frame, so the game sees a stable picture for the whole frame.
//
// The left mouse button and finger 0 are the same pointer: a touch on finger 0 also reads
// as the left button and moves MousePosition, and a left click is a touch on finger 0.
// Read one or the other, not both. A held Ctrl, or the right button, adds a second finger
// (id 1) mirrored about the screen centre so pinches can be made with a mouse.
//
// Positions are pixels with the origin at the bottom-left.
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class World;

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vec2 position{0};
    Vec2 deltaPosition{0};
    float deltaTime = 0;
    int tapCount = 1;
    TouchPhase phase = TouchPhase::Began;
};

enum class PointerAction { Down, Move, Up };

class Input {
public:
    enum class Key {
        None,
        Escape,  // the phone's back key
        Space,
        Return,
        Backspace,
        Tab,
        Delete,
        Insert,
        Home,
        End,
        PageUp,
        PageDown,
        UpArrow,
        DownArrow,
        LeftArrow,
        RightArrow,
        LeftCtrl,
        RightCtrl,
        LeftShift,
        RightShift,
        LeftAlt,
        RightAlt,
        A,
        B,
        C,
        D,
        E,
        F,
        G,
        H,
        I,
        J,
        K,
        L,
        M,
        N,
        O,
        P,
        Q,
        R,
        S,
        T,
        U,
        V,
        W,
        X,
        Y,
        Z,
        Alpha0,
        Alpha1,
        Alpha2,
        Alpha3,
        Alpha4,
        Alpha5,
        Alpha6,
        Alpha7,
        Alpha8,
        Alpha9,
        F1,
        F2,
        F3,
        F4,
        F5,
        F6,
        F7,
        F8,
        F9,
        F10,
        F11,
        F12,
        Minus,
        Equals,
        Comma,
        Period,
        Slash,
        COUNT
    };

    // Touches of this frame, in the order their fingers went down. With multi-touch off
    // only the first one is reported.
    static int TouchCount();
    // Out of range gives a default Touch (and a logged error).
    static Touch GetTouch(int index);
    // Valid until the next call; copy it to keep it.
    static const std::vector<Touch>& Touches();
    static bool MultiTouchEnabled();
    static void SetMultiTouchEnabled(bool enabled);

    static Vec2 MousePosition();
    // Wheel notches turned during this frame: y up (away from the player) is positive.
    static Vec2 MouseScrollDelta();
    // 0 left, 1 right, 2 middle.
    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);

    static bool GetKey(Key key);
    static bool GetKeyDown(Key key);
    static bool GetKeyUp(Key key);

    // "Submit" (Return, Space), "Cancel" (Escape), "Pause" (P), "Fire1" (left mouse). An
    // unknown name reads false and logs once.
    static bool GetButton(std::string_view name);
    static bool GetButtonDown(std::string_view name);
    static bool GetButtonUp(std::string_view name);
    // "Horizontal" and "Vertical" from the arrows and WASD: -1, 0 or 1 raw; GetAxis eases
    // toward the raw value (and snaps to 0 when the direction flips). Unknown: 0, logged once.
    static float GetAxisRaw(std::string_view name);
    static float GetAxis(std::string_view name);

    // Script and test key names, case-insensitive: "back"/"escape", "space", "return",
    // "left", "a", "7", "f1", "ctrl", ... Key::None when unknown.
    static Key KeyFromName(std::string_view name);
    static std::string_view KeyName(Key key);

    // The queue. Events take effect at the start of the next frame, in order. A finger,
    // key or button changes at most once per frame: a down and up queued together are
    // seen as down this frame and up the next.
    static void QueuePointer(int fingerId, PointerAction action, Vec2 position);
    static void QueueKey(Key key, bool down);
    static void QueueMouseButton(int button, bool down, Vec2 position);
    // Pointer motion without a button change (hover, or a drag while a button is held).
    static void QueueMouseMove(Vec2 position);
    static void QueueMouseWheel(Vec2 notches);
    // Ends every touch, releases every key and button (focus lost).
    static void QueueReleaseAll();

    // Adds the frame hook that applies the queue; once per World.
    static void Install(World& world);
    // Forgets all state, the queue and the installed World (tests).
    static void Reset();
    // Applies the queue now; the hook calls this at the start of each frame.
    static void Apply();
};

}  // namespace engine
