/*
 * Empties the SDL queue on each pump and splits it two ways: keyboard, mouse and finger events are
 * translated and queued on Input, while quit, resize and focus changes are gathered in the
 * returned SdlEventResult. Keys and buttons go through mapping functions whose "no match" values
 * make the pump drop the event, and positions pass through FromWindow first. The finger table is a
 * function-local static, so a number given at touch-down lasts across pumps until that finger
 * lifts.
 */
#include "engine/platform/SdlEvents.h"

#include <algorithm>
#include <map>

#include <SDL2/SDL.h>

#include "engine/core/Application.h"
#include "engine/input/Input.h"
#include "engine/render/Display.h"

namespace engine {

namespace {

using Key = Input::Key;

// Letters, digits and function keys are mapped by offset, so Input::Key must keep A to Z, Alpha0
// to Alpha9 and F1 to F12 contiguous and in order: SDLK_c becomes Key::A + 2. Reordering the enum
// would still compile but give wrong keys. Other keys need a case of their own, and an unlisted
// one yields Key::None, which the pump discards.
Key MapKey(SDL_Keycode k) {
    if (k >= SDLK_a && k <= SDLK_z)
        return static_cast<Key>(static_cast<int>(Key::A) + (k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9)
        return static_cast<Key>(static_cast<int>(Key::Alpha0) + (k - SDLK_0));
    if (k >= SDLK_F1 && k <= SDLK_F12)
        return static_cast<Key>(static_cast<int>(Key::F1) + (k - SDLK_F1));
    switch (k) {
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:
            return Key::Escape;
        case SDLK_SPACE:
            return Key::Space;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return Key::Return;
        case SDLK_BACKSPACE:
            return Key::Backspace;
        case SDLK_TAB:
            return Key::Tab;
        case SDLK_DELETE:
            return Key::Delete;
        case SDLK_INSERT:
            return Key::Insert;
        case SDLK_HOME:
            return Key::Home;
        case SDLK_END:
            return Key::End;
        case SDLK_PAGEUP:
            return Key::PageUp;
        case SDLK_PAGEDOWN:
            return Key::PageDown;
        case SDLK_UP:
            return Key::UpArrow;
        case SDLK_DOWN:
            return Key::DownArrow;
        case SDLK_LEFT:
            return Key::LeftArrow;
        case SDLK_RIGHT:
            return Key::RightArrow;
        case SDLK_LCTRL:
            return Key::LeftCtrl;
        case SDLK_RCTRL:
            return Key::RightCtrl;
        case SDLK_LSHIFT:
            return Key::LeftShift;
        case SDLK_RSHIFT:
            return Key::RightShift;
        case SDLK_LALT:
            return Key::LeftAlt;
        case SDLK_RALT:
            return Key::RightAlt;
        case SDLK_MINUS:
            return Key::Minus;
        case SDLK_EQUALS:
            return Key::Equals;
        case SDLK_COMMA:
            return Key::Comma;
        case SDLK_PERIOD:
            return Key::Period;
        case SDLK_SLASH:
            return Key::Slash;
        default:
            return Key::None;
    }
}

// SDL numbers the buttons left, middle, right, while the values queued here put right at 1 and
// middle at 2, so a plain subtraction would swap those two. Extra buttons give -1.
int MapButton(uint8_t b) {
    switch (b) {
        case SDL_BUTTON_LEFT:
            return 0;
        case SDL_BUTTON_RIGHT:
            return 1;
        case SDL_BUTTON_MIDDLE:
            return 2;
        default:
            return -1;
    }
}

// Window pixels (top-left origin) to the game's bottom-left convention, on the page.
Vec2 FromWindow(float x, float y) {
    return Display::WindowToScreen({x, y});
}

// SDL finger ids are large and arbitrary; the game expects small ones, lowest free first.
std::map<SDL_FingerID, int>& Fingers() {
    static std::map<SDL_FingerID, int> fingers;
    return fingers;
}

// A known finger keeps its number. An unknown one gets a number only when create is true,
// otherwise the result is -1 and nothing is stored. With 0, 1 and 2 held and 1 lifted, the next
// new finger receives 1.
int FingerFor(SDL_FingerID id, bool create) {
    auto& f = Fingers();
    if (auto it = f.find(id); it != f.end()) return it->second;
    if (!create) return -1;
    int next = 0;
    // The map is sorted by SDL id, not by assigned number, so each candidate is checked against
    // the whole table. The loop stops at f.size() at the latest, since that many entries can't
    // cover one more number.
    while (std::any_of(f.begin(), f.end(), [next](const auto& p) { return p.second == next; }))
        ++next;
    f[id] = next;
    return next;
}

}  // namespace

SdlEventResult PumpSdlEvents() {
    SdlEventResult r;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                r.quit = true;
                break;
            case SDL_WINDOWEVENT:
                // SIZE_CHANGED is sent for changes made by the program as well as by the user,
                // unlike RESIZED. If several arrive in one pump, the last size wins.
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    r.resized = true;
                    r.width = e.window.data1;
                    r.height = e.window.data2;
                } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED ||
                           e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                    r.focusChanged = true;
                    // Only the last focus change in a pump survives. The field defaults to true,
                    // so it means something only together with focusChanged.
                    r.focused = e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED;
                } else if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
                    r.quit = true;
                }
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which == SDL_TOUCH_MOUSEID) break;  // touches come as fingers
                Input::QueueMouseMove(
                    FromWindow(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
                break;
            case SDL_MOUSEWHEEL: {
                if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
                // A flipped wheel reports its values reversed, so they are negated back: a flipped
                // y of -1 is queued as 1.
                const float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
                Input::QueueMouseWheel(Vec2(float(e.wheel.x), float(e.wheel.y)) * flip);
                break;
            }
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                if (e.button.which == SDL_TOUCH_MOUSEID) break;
                const int b = MapButton(e.button.button);
                if (b < 0) break;
                Input::QueueMouseButton(
                    b, e.type == SDL_MOUSEBUTTONDOWN,
                    FromWindow(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
                break;
            }
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                // Only a touch-down may claim a number. A motion or lift from a finger that isn't
                // in the table gives -1 and is ignored.
                const int finger = FingerFor(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
                if (finger < 0) break;
                int ww = 0, wh = 0;
                // Finger positions are normalised over the window, so they are scaled to the units
                // mouse events use: 0.25 across an 800 wide window is 200. Without a window both
                // sizes stay 0 and the point falls on the window's origin.
                if (SDL_Window* win = Display::SdlWindow()) SDL_GetWindowSize(win, &ww, &wh);
                const Vec2 p = FromWindow(e.tfinger.x * static_cast<float>(ww),
                                          e.tfinger.y * static_cast<float>(wh));
                const PointerAction a = e.type == SDL_FINGERDOWN ? PointerAction::Down
                                        : e.type == SDL_FINGERUP ? PointerAction::Up
                                                                 : PointerAction::Move;
                Input::QueuePointer(finger, a, p);
                // Frees the number for the next touch. Leaving the entry in place would make the
                // numbers climb with each new finger id.
                if (e.type == SDL_FINGERUP) Fingers().erase(e.tfinger.fingerId);
                break;
            }
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                // Auto-repeat is dropped, so a held key queues one press and, later, one release.
                if (e.key.repeat) break;
                const Key k = MapKey(e.key.keysym.sym);
                if (k != Key::None) Input::QueueKey(k, e.type == SDL_KEYDOWN);
                break;
            }
            default:
                break;
        }
    }
    return r;
}

}  // namespace engine
