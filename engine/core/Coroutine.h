#pragma once
// Resumable routines on C++20 coroutines, run by the World for a component:
//
//   engine::Coroutine Blink() {
//       co_await engine::WaitForSeconds(0.3f);
//       co_await engine::NextFrame();
//       co_await Other();               // runs Other to its end first
//   }
//   StartCoroutine(Blink());
//
// They stop when their component dies or its object goes inactive.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace engine {

using CoroutineId = uint64_t;

enum class WaitKind { NextFrame, Seconds, SecondsRealtime, EndOfFrame, FixedUpdate, Until, Child };

// Where in the frame a routine is stepped.
enum class CoroutinePhase { FixedUpdate = 0, Update = 1, EndOfFrame = 2 };

class Coroutine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct promise_type {
        WaitKind wait = WaitKind::NextFrame;
        double until = 0;
        uint64_t frame = 0;
        CoroutinePhase phase = CoroutinePhase::Update;
        std::function<bool()> predicate;
        Handle child;
        std::exception_ptr error;

        Coroutine get_return_object() { return Coroutine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
        // Records the frame and phase of a suspension so a wait never ends in the same step.
        void MarkSuspended(WaitKind kind);
    };

    Coroutine() = default;
    explicit Coroutine(Handle h) : mHandle(h) {}
    Coroutine(Coroutine&& o) noexcept : mHandle(std::exchange(o.mHandle, {})) {}
    Coroutine& operator=(Coroutine&& o) noexcept {
        if (this != &o) {
            Reset();
            mHandle = std::exchange(o.mHandle, {});
        }
        return *this;
    }
    Coroutine(const Coroutine&) = delete;
    Coroutine& operator=(const Coroutine&) = delete;
    ~Coroutine() { Reset(); }

    bool Valid() const { return static_cast<bool>(mHandle); }
    bool Done() const { return !mHandle || mHandle.done(); }
    Handle GetHandle() const { return mHandle; }

    // Runs until the first wait. Returns true when it already finished. Rethrows its error.
    bool RunFirst();
    // Steps the routine if its wait is over in this phase. Returns true when it finished.
    bool Step(CoroutinePhase phase);

private:
    void Reset() {
        if (mHandle) mHandle.destroy();
        mHandle = {};
    }
    Handle mHandle;
};

// Awaiting another routine runs it at once, then waits for its end.
struct ChildAwaiter {
    Coroutine child;
    bool await_ready() noexcept { return false; }
    bool await_suspend(Coroutine::Handle parent);
    void await_resume();
};

inline ChildAwaiter operator co_await(Coroutine&& c) {
    return ChildAwaiter{std::move(c)};
}

// Base of the waits; each sets what the routine waits for.
struct WaitBase {
    bool await_ready() const noexcept { return false; }
    void await_resume() const noexcept {}
};

struct NextFrame : WaitBase {
    void await_suspend(Coroutine::Handle h) const {
        h.promise().MarkSuspended(WaitKind::NextFrame);
    }
};

// Scaled game time.
struct WaitForSeconds : WaitBase {
    float seconds;
    explicit WaitForSeconds(float s) : seconds(s) {}
    void await_suspend(Coroutine::Handle h) const;
};

// Unscaled time: goes on while the time scale is zero.
struct WaitForSecondsRealtime : WaitBase {
    float seconds;
    explicit WaitForSecondsRealtime(float s) : seconds(s) {}
    void await_suspend(Coroutine::Handle h) const;
};

struct WaitForEndOfFrame : WaitBase {
    void await_suspend(Coroutine::Handle h) const {
        h.promise().MarkSuspended(WaitKind::EndOfFrame);
    }
};

struct WaitForFixedUpdate : WaitBase {
    void await_suspend(Coroutine::Handle h) const {
        h.promise().MarkSuspended(WaitKind::FixedUpdate);
    }
};

struct WaitUntil : WaitBase {
    std::function<bool()> predicate;
    explicit WaitUntil(std::function<bool()> p) : predicate(std::move(p)) {}
    void await_suspend(Coroutine::Handle h) {
        h.promise().predicate = std::move(predicate);
        h.promise().MarkSuspended(WaitKind::Until);
    }
};

}  // namespace engine
