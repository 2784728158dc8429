/*
 * Turns queued device events into a per-frame snapshot of touches, mouse, keys and axes. The Queue
 * functions only append; Apply, hooked into the frame by Install, clears last frame's edges, plays
 * the queue into the shared State, adds the mirrored second finger, then works out touch phases,
 * deltas and eased axes. The getters read that snapshot, so answers hold still between two Apply
 * calls. An event that would change the same finger, key or button twice in a frame waits for the
 * next one, which keeps a quick press and release both visible. The left mouse button and finger 0
 * drive each other's state.
 */
#include "engine/input/Input.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <deque>
#include <set>
#include <string>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"

namespace engine {

namespace {

constexpr int kKeyCount = static_cast<int>(Input::Key::COUNT);
constexpr int kButtonCount = 3;
constexpr int kMirrorFinger = 1;
// Taps closer than this in time and distance count up tapCount.
constexpr float kMultiTapSeconds = 0.5f;
constexpr float kMultiTapPixels = 24.0f;
// Axis easing, in units per second.
constexpr float kAxisSpeed = 3.0f;

// One shape for all kinds, so some fields go unused. For MouseWheel, position carries the notches
// rather than a place.
struct Event {
    enum class Kind { Pointer, Key, MouseButton, MouseMove, MouseWheel, ReleaseAll } kind;
    int id = 0;  // finger, key or button
    PointerAction action = PointerAction::Move;
    bool down = false;
    Vec2 position{0};
};

// previous is the position at the start of the frame, from which the delta is taken. sinceChange
// adds up time since the touch last moved or began.
struct TouchRecord {
    Touch touch;
    Vec2 previous{0};
    float sinceChange = 0;
    bool mirrored = false;  // made from the mouse, not a real finger
};

struct LastTap {
    Vec2 position{0};
    double time = -1e9;
    int count = 0;
};

// Everything the module remembers between frames. Held flags last until a release; the Down and Up
// flags and the scroll are wiped at the start of each Apply.
struct State {
    std::deque<Event> queue;
    std::vector<TouchRecord> touches;
    std::vector<Touch> touchList;  // what Touches() hands out
    // Kept apart from touches, whose ended records are dropped a frame later, so that a following
    // tap can still be matched by finger id.
    std::vector<std::pair<int, LastTap>> lastTaps;
    std::array<bool, kKeyCount> keyHeld{}, keyDown{}, keyUp{};
    std::array<bool, kButtonCount> buttonHeld{}, buttonDown{}, buttonUp{};
    Vec2 mouse{0};
    Vec2 scroll{0};  // wheel notches this frame
    bool multiTouch = true;
    float axisH = 0, axisV = 0;
    World* installed = nullptr;
    std::set<std::string, std::less<>> warned;
    // Channels that changed during the frame being applied.
    std::set<int> fingersChanged;
    std::set<int> keysChanged;
    std::set<int> buttonsChanged;
};

State& S() {
    static State s;
    return s;
}

// Ended records stay in the list for one frame and are passed over here, so a live touch is found
// even beside one. The pointer goes into the vector: BeginTouch may move the records and leave it
// dangling.
TouchRecord* FindTouch(int finger) {
    for (auto& t : S().touches)
        if (t.touch.fingerId == finger && t.touch.phase != TouchPhase::Ended &&
            t.touch.phase != TouchPhase::Canceled)
            return &t;
    return nullptr;
}

void WarnOnce(std::string_view what, std::string_view name) {
    std::string key = std::string(what) + ":" + std::string(name);
    // insert reports true only for a new entry, so a bad name polled every frame is logged once.
    // The prefix keeps an axis and a button of the same name apart.
    if (S().warned.insert(key).second) Log::ErrorF("Input: unknown {} '{}'", what, name);
}

// Measures from where and when this finger's last touch ended. A count of 1 ended at (100, 100),
// followed by a touch at (110, 100) 0.3 seconds later, gives 2; after 0.6 seconds it starts again
// at 1.
int TapCountFor(int finger, Vec2 at) {
    auto& taps = S().lastTaps;
    auto it = std::find_if(taps.begin(), taps.end(), [&](auto& p) { return p.first == finger; });
    if (it == taps.end()) return 1;
    const LastTap& last = it->second;
    const bool near = glm::length(at - last.position) <= kMultiTapPixels;
    const bool soon = Time::UnscaledTime() - last.time <= kMultiTapSeconds;
    return near && soon ? last.count + 1 : 1;
}

// Runs for every touch that ends, however long or far it went and also when canceled. One entry
// per finger is kept and overwritten.
void RememberTap(const Touch& t) {
    auto& taps = S().lastTaps;
    auto it =
        std::find_if(taps.begin(), taps.end(), [&](auto& p) { return p.first == t.fingerId; });
    const LastTap tap{t.position, Time::UnscaledTime(), t.tapCount};
    if (it == taps.end())
        taps.emplace_back(t.fingerId, tap);
    else
        it->second = tap;
}

void BeginTouch(int finger, Vec2 pos, bool mirrored) {
    TouchRecord r;
    r.touch.fingerId = finger;
    r.touch.position = pos;
    r.touch.phase = TouchPhase::Began;
    r.touch.tapCount = TapCountFor(finger, pos);
    // Starts level with the position, so the new touch has no movement to report.
    r.previous = pos;
    r.mirrored = mirrored;
    S().touches.push_back(r);
}

// The record stays in the list so game code can see the final phase; the next Apply removes it.
// Callers with a final position must store it first, as the tap memory copies it here.
void EndTouch(TouchRecord& r, TouchPhase phase) {
    r.touch.phase = phase;
    RememberTap(r.touch);
}

// Applies one event; false when it must wait for the next frame.
bool ApplyEvent(const Event& e) {
    State& s = S();
    switch (e.kind) {
        case Event::Kind::Pointer: {
            // Moves wait too once the finger has changed this frame, so a new touch shows the
            // place where it went down.
            if (s.fingersChanged.count(e.id)) return false;
            TouchRecord* t = FindTouch(e.id);
            if (e.id == 0) s.mouse = e.position;
            if (e.action == PointerAction::Move) {
                // A move for a finger that isn't down is used up without effect, except that
                // finger 0 still moves the mouse.
                if (t) t->touch.position = e.position;
                return true;
            }
            const bool down = e.action == PointerAction::Down;
            if (e.id == 0) {
                // While the right button holds finger 0 down, a left press changes the button but
                // not the finger, so the finger check above would let its release through in the
                // same frame.
                if (s.buttonsChanged.count(0)) return false;
                // A repeated down or up changes nothing and sets no edge.
                if (s.buttonHeld[0] != down) {
                    s.buttonHeld[0] = down;
                    (down ? s.buttonDown : s.buttonUp)[0] = true;
                    s.buttonsChanged.insert(0);
                }
                // The right button keeps finger 0 down after the left one lets go.
                if (!down && s.buttonHeld[1]) return true;
            }
            // A down for a finger already touching, or an up for one that isn't, falls through
            // both branches and is dropped.
            if (down && !t) {
                BeginTouch(e.id, e.position, false);
                s.fingersChanged.insert(e.id);
            } else if (!down && t) {
                t->touch.position = e.position;
                EndTouch(*t, TouchPhase::Ended);
                s.fingersChanged.insert(e.id);
            }
            return true;
        }
        case Event::Kind::MouseButton: {
            if (e.id == 0) {
                // The left button is replayed as finger 0, so mouse and touch share one path and
                // code reading either one sees both.
                Event p{Event::Kind::Pointer, 0, e.down ? PointerAction::Down : PointerAction::Up,
                        false, e.position};
                return ApplyEvent(p);
            }
            // Reported as applied, since an unknown button left waiting would be queued again
            // every frame.
            if (e.id < 0 || e.id >= kButtonCount) return true;
            if (s.buttonsChanged.count(e.id)) return false;
            // The right button can begin or end finger 0's touch, so it waits if that finger has
            // already changed. Both checks come before any write, leaving the state as it was when
            // the event is put off.
            if (e.id == 1 && s.fingersChanged.count(0)) return false;
            s.mouse = e.position;
            if (s.buttonHeld[e.id] == e.down) return true;
            s.buttonHeld[e.id] = e.down;
            (e.down ? s.buttonDown : s.buttonUp)[e.id] = true;
            s.buttonsChanged.insert(e.id);
            if (e.id == 1) {
                // The right button alone is a touch on finger 0 (with its mirror on finger 1).
                TouchRecord* t = FindTouch(0);
                if (e.down && !t) {
                    BeginTouch(0, e.position, false);
                    s.fingersChanged.insert(0);
                } else if (!e.down && t && !s.buttonHeld[0]) {
                    // With the left button still down this branch is not taken, and the touch
                    // lasts until that one is released.
                    EndTouch(*t, TouchPhase::Ended);
                    s.fingersChanged.insert(0);
                }
            }
            return true;
        }
        case Event::Kind::MouseMove: {
            // Held back like a pointer move, so the frame a touch begins or ends in keeps its
            // position.
            if (s.fingersChanged.count(0)) return false;
            s.mouse = e.position;
            if (TouchRecord* t = FindTouch(0)) t->touch.position = e.position;
            return true;
        }
        case Event::Kind::Key: {
            const int k = e.id;
            // Key 0 and ids past the table are dropped here, which is why the getters can refuse
            // them too.
            if (k <= 0 || k >= kKeyCount) return true;
            if (s.keysChanged.count(k)) return false;
            // Swallows the repeated downs a held key can send, so GetKeyDown is true once per
            // press.
            if (s.keyHeld[k] == e.down) return true;
            s.keyHeld[k] = e.down;
            (e.down ? s.keyDown : s.keyUp)[k] = true;
            s.keysChanged.insert(k);
            return true;
        }
        case Event::Kind::MouseWheel:
            // Adds up, so several wheel events in one frame count together, and it never has to
            // wait.
            s.scroll += e.position;
            return true;
        case Event::Kind::ReleaseAll: {
            // Needs a frame in which nothing has changed yet. A key pressed just before is thus
            // seen as held for a frame before it is let go.
            if (!s.fingersChanged.empty() || !s.keysChanged.empty() || !s.buttonsChanged.empty())
                return false;
            for (int k = 0; k < kKeyCount; ++k)
                if (s.keyHeld[k]) {
                    s.keyHeld[k] = false;
                    s.keyUp[k] = true;
                    s.keysChanged.insert(k);
                }
            for (int b = 0; b < kButtonCount; ++b)
                if (s.buttonHeld[b]) {
                    s.buttonHeld[b] = false;
                    s.buttonUp[b] = true;
                    s.buttonsChanged.insert(b);
                }
            for (auto& t : s.touches)
                if (t.touch.phase != TouchPhase::Ended && t.touch.phase != TouchPhase::Canceled) {
                    // Canceled rather than Ended, so game code can tell a forced release from a
                    // lifted finger.
                    EndTouch(t, TouchPhase::Canceled);
                    s.fingersChanged.insert(t.touch.fingerId);
                }
            return true;
        }
    }
    return true;
}

// Events on one channel must apply in order. The mouse and finger 0 are one pointer.
int ChannelOf(const Event& e) {
    // The numbers only have to differ between channels: finger 3 is 4, key 30 is 1030, button 2 is
    // 2002. Finger ids must stay below 999 to keep clear of the keys.
    constexpr int kPointer0 = 0, kKeys = 1000, kButtons = 2000, kAll = -1;
    switch (e.kind) {
        case Event::Kind::Pointer:
            return e.id == 0 ? kPointer0 : e.id + 1;
        case Event::Kind::MouseButton:
            // Left and right both act on finger 0's touch, so they share its channel and keep
            // their order with its moves. The middle button has its own.
            return e.id <= 1 ? kPointer0 : kButtons + e.id;
        case Event::Kind::MouseMove:
        case Event::Kind::MouseWheel:
            return kPointer0;
        case Event::Kind::Key:
            return kKeys + e.id;
        case Event::Kind::ReleaseAll:
            return kAll;
    }
    return kAll;
}

// Turns the point about the screen's centre: on an 800 by 600 screen (100, 50) becomes (700, 550).
// Moving finger 0 outwards therefore spreads the pair, as in a pinch.
Vec2 Mirror(Vec2 p) {
    return {static_cast<float>(Screen::Width()) - p.x, static_cast<float>(Screen::Height()) - p.y};
}

// Gives finger 0 a partner on finger 1 while the right button or a Ctrl key is held, so two-finger
// gestures work with a mouse. Must run after the events, since it follows the position and buttons
// they leave behind.
void UpdateMirror() {
    State& s = S();
    TouchRecord* first = FindTouch(0);
    const bool ctrl = s.keyHeld[static_cast<int>(Input::Key::LeftCtrl)] ||
                      s.keyHeld[static_cast<int>(Input::Key::RightCtrl)];
    const bool want = first && (s.buttonHeld[1] || ctrl);
    TouchRecord* second = FindTouch(kMirrorFinger);
    if (second && !second->mirrored) return;  // a real finger 1 wins
    if (want && !second) {
        // If finger 1 already changed in this frame, say because a real one lifted, the mirror
        // waits for the next. Otherwise one frame would hold both an ended and a new touch with
        // that id.
        if (!s.fingersChanged.count(kMirrorFinger)) {
            // The position is worked out before BeginTouch grows the vector, after which first may
            // no longer be valid.
            BeginTouch(kMirrorFinger, Mirror(first->touch.position), true);
            s.fingersChanged.insert(kMirrorFinger);
        }
    } else if (!want && second) {
        EndTouch(*second, TouchPhase::Ended);
    } else if (want && second) {
        second->touch.position = Mirror(first->touch.position);
    }
}

// Two keys for each direction count as one, and opposite directions held together cancel to 0.
float AxisRaw(Input::Key negA, Input::Key negB, Input::Key posA, Input::Key posB) {
    const auto held = [](Input::Key k) { return S().keyHeld[static_cast<int>(k)]; };
    return (held(posA) || held(posB) ? 1.0f : 0.0f) - (held(negA) || held(negB) ? 1.0f : 0.0f);
}

float EaseAxis(float current, float raw, float dt) {
    // On a reversal the value drops to 0 at once instead of easing back through it. At 0.6 with
    // raw -1 and dt 0.1 the result is -0.3; from rest, full deflection takes a third of a second.
    if (raw != 0 && current != 0 && (raw > 0) != (current > 0)) current = 0;
    return math::MoveTowards(current, raw, kAxisSpeed * dt);
}

bool IsEnded(const TouchRecord& r) {
    return r.touch.phase == TouchPhase::Ended || r.touch.phase == TouchPhase::Canceled;
}

struct KeyNameEntry {
    std::string_view name;
    Input::Key key;
};

const std::vector<KeyNameEntry>& KeyNames() {
    using K = Input::Key;
    static const std::vector<KeyNameEntry> names = [] {
        // Order matters where a key has several names: "escape" must stay ahead of "back" and
        // "esc", or KeyName would report an alias. Lookups by name don't depend on it.
        std::vector<KeyNameEntry> v = {
            {"escape", K::Escape},       {"back", K::Escape},
            {"esc", K::Escape},          {"space", K::Space},
            {"return", K::Return},       {"enter", K::Return},
            {"backspace", K::Backspace}, {"tab", K::Tab},
            {"delete", K::Delete},       {"insert", K::Insert},
            {"home", K::Home},           {"end", K::End},
            {"pageup", K::PageUp},       {"pagedown", K::PageDown},
            {"up", K::UpArrow},          {"down", K::DownArrow},
            {"left", K::LeftArrow},      {"right", K::RightArrow},
            {"ctrl", K::LeftCtrl},       {"leftctrl", K::LeftCtrl},
            {"rightctrl", K::RightCtrl}, {"shift", K::LeftShift},
            {"leftshift", K::LeftShift}, {"rightshift", K::RightShift},
            {"alt", K::LeftAlt},         {"leftalt", K::LeftAlt},
            {"rightalt", K::RightAlt},   {"minus", K::Minus},
            {"equals", K::Equals},       {"comma", K::Comma},
            {"period", K::Period},       {"slash", K::Slash},
        };
        static const char* letters[] = {"a", "b", "c", "d", "e", "f", "g", "h", "i",
                                        "j", "k", "l", "m", "n", "o", "p", "q", "r",
                                        "s", "t", "u", "v", "w", "x", "y", "z"};
        // Counts up from K::A, so the letters must stay consecutive in the Key enum; the digits
        // and function keys below rely on the same.
        for (int i = 0; i < 26; ++i)
            v.push_back({letters[i], static_cast<K>(static_cast<int>(K::A) + i)});
        static const char* digits[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
        for (int i = 0; i < 10; ++i)
            v.push_back({digits[i], static_cast<K>(static_cast<int>(K::Alpha0) + i)});
        static const char* fkeys[] = {"f1", "f2", "f3", "f4",  "f5",  "f6",
                                      "f7", "f8", "f9", "f10", "f11", "f12"};
        for (int i = 0; i < 12; ++i)
            v.push_back({fkeys[i], static_cast<K>(static_cast<int>(K::F1) + i)});
        return v;
    }();
    return names;
}

}  // namespace

void Input::Apply() {
    State& s = S();
    const float dt = Time::UnscaledDeltaTime();
    // Touches that ended last frame have been visible for a whole frame and go now, before new
    // events can start others on the same fingers.
    std::erase_if(s.touches, IsEnded);
    s.keyDown.fill(false);
    s.keyUp.fill(false);
    s.buttonDown.fill(false);
    s.buttonUp.fill(false);
    s.scroll = Vec2(0);
    s.fingersChanged.clear();
    s.keysChanged.clear();
    s.buttonsChanged.clear();
    // Taken before any event is applied, so the delta covers all the moves of this frame together.
    for (auto& t : s.touches) t.previous = t.touch.position;

    // An event that waits holds back the later events of its channel, so each channel keeps
    // its order; other channels go on.
    // A deque allocates even when empty: a frame without events makes none.
    if (!s.queue.empty()) {
        std::deque<Event> waiting;
        std::set<int> held;
        bool allHeld = false;
        for (const Event& e : s.queue) {
            const int channel = ChannelOf(e);
            // ReleaseAll must come after everything queued before it, so a single waiting channel
            // blocks it; once it waits, it blocks all that follows. For a key's down, its up, then
            // finger 2's down, this frame applies the first and third and the up is left for the
            // next.
            const bool blocked = allHeld || held.count(channel) ||
                                 (e.kind == Event::Kind::ReleaseAll && !held.empty());
            if (blocked || !ApplyEvent(e)) {
                waiting.push_back(e);
                held.insert(channel);
                allHeld = allHeld || e.kind == Event::Kind::ReleaseAll;
            }
        }
        // What waited keeps its order and goes ahead of events queued later.
        s.queue = std::move(waiting);
    }
    // Before the loop below, so the mirrored touch gets its phase and delta along with the real
    // ones.
    UpdateMirror();

    for (auto& r : s.touches) {
        Touch& t = r.touch;
        r.sinceChange += dt;
        // Began lasts for the frame the touch started in. Next frame the finger is no longer in
        // the changed set, so it goes on to Moved or Stationary.
        if (t.phase == TouchPhase::Began && s.fingersChanged.count(t.fingerId) && !IsEnded(r)) {
            t.deltaPosition = Vec2(0);
            t.deltaTime = 0;
            r.sinceChange = 0;
            continue;
        }
        t.deltaPosition = t.position - r.previous;
        // An ended touch still gets its last delta, but its phase must not be overwritten by the
        // ones below.
        if (IsEnded(r)) {
            t.deltaTime = r.sinceChange;
            continue;
        }
        if (t.deltaPosition != Vec2(0)) {
            t.phase = TouchPhase::Moved;
            // The time since the last movement, not just this frame: three still frames of 0.02
            // seconds and then a move give 0.08. A stationary touch keeps the deltaTime it had.
            t.deltaTime = r.sinceChange;
            r.sinceChange = 0;
        } else {
            t.phase = TouchPhase::Stationary;
        }
    }

    // Stepped once per frame with unscaled time, so axes ease the same whatever the time scale and
    // however often GetAxis is called.
    s.axisH = EaseAxis(s.axisH, GetAxisRaw("Horizontal"), dt);
    s.axisV = EaseAxis(s.axisV, GetAxisRaw("Vertical"), dt);
}

int Input::TouchCount() {
    const int n = static_cast<int>(S().touches.size());
    // With multi-touch off only the first record is shown. The others are still tracked, and
    // appear again when it is switched back on.
    return S().multiTouch ? n : std::min(n, 1);
}

Touch Input::GetTouch(int index) {
    if (index < 0 || index >= TouchCount()) {
        // Logs and hands back a default Touch, so a loop running one too far does not crash.
        Log::ErrorF("Input.GetTouch: index {} out of range ({} touches)", index, TouchCount());
        return {};
    }
    return S().touches[static_cast<size_t>(index)].touch;
}

const std::vector<Touch>& Input::Touches() {
    // Refilled in place: its capacity stays, so reading the touches each frame is free.
    State& s = S();
    const int n = TouchCount();
    // Every caller gets the same vector, so a kept reference changes with the next call; copy it
    // to hold on to a frame's touches.
    s.touchList.clear();
    for (int i = 0; i < n; ++i) s.touchList.push_back(s.touches[static_cast<size_t>(i)].touch);
    return s.touchList;
}

bool Input::MultiTouchEnabled() {
    return S().multiTouch;
}
void Input::SetMultiTouchEnabled(bool enabled) {
    S().multiTouch = enabled;
}

Vec2 Input::MousePosition() {
    return S().mouse;
}

Vec2 Input::MouseScrollDelta() {
    return S().scroll;
}

bool Input::GetMouseButton(int button) {
    // The range tests come first so that a bad index never reaches the array; it reads as not
    // pressed.
    return button >= 0 && button < kButtonCount && S().buttonHeld[button];
}
bool Input::GetMouseButtonDown(int button) {
    return button >= 0 && button < kButtonCount && S().buttonDown[button];
}
bool Input::GetMouseButtonUp(int button) {
    return button >= 0 && button < kButtonCount && S().buttonUp[button];
}

bool Input::GetKey(Key key) {
    const int k = static_cast<int>(key);
    return k > 0 && k < kKeyCount && S().keyHeld[k];
}
bool Input::GetKeyDown(Key key) {
    const int k = static_cast<int>(key);
    return k > 0 && k < kKeyCount && S().keyDown[k];
}
bool Input::GetKeyUp(Key key) {
    const int k = static_cast<int>(key);
    return k > 0 && k < kKeyCount && S().keyUp[k];
}

namespace {
enum class ButtonRead { Held, Down, Up };
// The three GetButton functions share this mapping, so a new button name is added in one place.
bool ReadButton(std::string_view name, ButtonRead how) {
    const auto key = [how](Input::Key k) {
        switch (how) {
            case ButtonRead::Held:
                return Input::GetKey(k);
            case ButtonRead::Down:
                return Input::GetKeyDown(k);
            case ButtonRead::Up:
                return Input::GetKeyUp(k);
        }
        return false;
    };
    // Either key counts by itself: Down is true when Space goes down even while Return is held.
    if (name == "Submit") return key(Input::Key::Return) || key(Input::Key::Space);
    if (name == "Cancel") return key(Input::Key::Escape);
    if (name == "Pause") return key(Input::Key::P);
    // Finger 0 sets this button as well, so a touch fires it too.
    if (name == "Fire1") {
        switch (how) {
            case ButtonRead::Held:
                return Input::GetMouseButton(0);
            case ButtonRead::Down:
                return Input::GetMouseButtonDown(0);
            case ButtonRead::Up:
                return Input::GetMouseButtonUp(0);
        }
    }
    WarnOnce("button", name);
    return false;
}
}  // namespace

bool Input::GetButton(std::string_view name) {
    return ReadButton(name, ButtonRead::Held);
}
bool Input::GetButtonDown(std::string_view name) {
    return ReadButton(name, ButtonRead::Down);
}
bool Input::GetButtonUp(std::string_view name) {
    return ReadButton(name, ButtonRead::Up);
}

// Reads the held keys directly, giving -1, 0 or 1. Apply eases towards this value, and GetAxis
// returns the eased one.
float Input::GetAxisRaw(std::string_view name) {
    if (name == "Horizontal") return AxisRaw(Key::LeftArrow, Key::A, Key::RightArrow, Key::D);
    if (name == "Vertical") return AxisRaw(Key::DownArrow, Key::S, Key::UpArrow, Key::W);
    WarnOnce("axis", name);
    return 0;
}

float Input::GetAxis(std::string_view name) {
    if (name == "Horizontal") return S().axisH;
    if (name == "Vertical") return S().axisV;
    WarnOnce("axis", name);
    return 0;
}

Input::Key Input::KeyFromName(std::string_view name) {
    std::string lower(name);
    // tolower is undefined for negative values other than EOF, hence the cast for chars beyond
    // ASCII. Names match in any case; unknown ones give Key::None without a warning.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const auto& e : KeyNames())
        if (e.name == lower) return e.key;
    return Key::None;
}

std::string_view Input::KeyName(Key key) {
    // The first name of each key in the table is its own.
    for (const auto& e : KeyNames())
        if (e.key == key) return e.name;
    return "none";
}

// Nothing a getter returns changes until the next Apply. The queue has no lock, so the Queue
// functions belong on the thread that runs Apply.
void Input::QueuePointer(int fingerId, PointerAction action, Vec2 position) {
    S().queue.push_back({Event::Kind::Pointer, fingerId, action, false, position});
}
void Input::QueueKey(Key key, bool down) {
    S().queue.push_back({Event::Kind::Key, static_cast<int>(key), PointerAction::Move, down, {}});
}
void Input::QueueMouseButton(int button, bool down, Vec2 position) {
    S().queue.push_back({Event::Kind::MouseButton, button, PointerAction::Move, down, position});
}
void Input::QueueMouseMove(Vec2 position) {
    S().queue.push_back({Event::Kind::MouseMove, 0, PointerAction::Move, false, position});
}
void Input::QueueMouseWheel(Vec2 notches) {
    S().queue.push_back({Event::Kind::MouseWheel, 0, PointerAction::Move, false, notches});
}
void Input::QueueReleaseAll() {
    S().queue.push_back({Event::Kind::ReleaseAll, 0, PointerAction::Move, false, {}});
}

void Input::Install(World& world) {
    // A second hook on the same world would run Apply twice a frame, and the second run would wipe
    // the Down and Up flags before anyone read them.
    if (S().installed == &world) return;
    S().installed = &world;
    // Before anything else in the frame reads input, after scene loads.
    world.AddHook(
        FramePhase::Input, [] { Apply(); }, -100);
}

void Input::Reset() {
    State& s = S();
    // Drops waiting events, tap memory and the warned names as well as held input, and puts
    // multi-touch back on. The installed world is forgotten too, so the next Install adds a hook
    // even for the same one.
    s = State{};
}

}  // namespace engine
