/*
 * Decides when a suspended routine may go on, and resumes it. Each wait writes its kind, frame and
 * deadline into the routine's promise; Step later checks these against the current phase and time.
 * A routine awaiting another is marked Child, and stepping it walks down to the innermost routine,
 * which holds the real wait. RunFirst has to come before Step, as routines are created suspended.
 */
#include "engine/core/Coroutine.h"

#include "engine/core/Time.h"

namespace engine {

void Coroutine::promise_type::MarkSuspended(WaitKind kind) {
    wait = kind;
    frame = Time::FrameCount();
}

void WaitForSeconds::await_suspend(Coroutine::Handle h) const {
    h.promise().MarkSuspended(WaitKind::Seconds);
    // Added up in double, so the deadline is not rounded to float. At time 10 a wait of 0.5 gives
    // 10.5.
    h.promise().until = static_cast<double>(Time::TimeSinceStart()) + seconds;
}

void WaitForSecondsRealtime::await_suspend(Coroutine::Handle h) const {
    h.promise().MarkSuspended(WaitKind::SecondsRealtime);
    h.promise().until = static_cast<double>(Time::RealtimeSinceStartup()) + seconds;
}

namespace {

bool Ready(Coroutine::promise_type& p, CoroutinePhase phase) {
    const uint64_t now = Time::FrameCount();
    switch (p.wait) {
        case WaitKind::NextFrame:
            return phase == CoroutinePhase::Update && now > p.frame;
        case WaitKind::Seconds:
            // The frame check makes even a wait of zero seconds last until a later frame. The
            // small tolerance keeps rounding in the clock from costing one more frame.
            return phase == CoroutinePhase::Update && now > p.frame &&
                   Time::TimeSinceStart() >= p.until - 1e-6;
        case WaitKind::SecondsRealtime:
            return phase == CoroutinePhase::Update && now > p.frame &&
                   Time::RealtimeSinceStartup() >= p.until - 1e-6;
        case WaitKind::EndOfFrame:
            return phase == CoroutinePhase::EndOfFrame;
        case WaitKind::FixedUpdate:
            return phase == CoroutinePhase::FixedUpdate;
        case WaitKind::Until:
            // An empty predicate counts as fulfilled. There is no frame check, so the condition
            // may be tested in the frame of the suspension.
            return phase == CoroutinePhase::Update && (!p.predicate || p.predicate());
        case WaitKind::Child:
            return false;
    }
    return false;
}

// Steps one frame of a routine chain; true when `h` finished.
bool StepHandle(Coroutine::Handle h, CoroutinePhase phase) {
    auto& p = h.promise();
    if (p.wait == WaitKind::Child) {
        if (!p.child || !StepHandle(p.child, phase)) return false;
        // The child finished: the parent goes on at once, in the same step.
    } else if (!Ready(p, phase)) {
        return false;
    }
    // Cleared before resuming, because the routine may set a new predicate at its next wait, which
    // clearing afterwards would wipe out.
    p.predicate = nullptr;
    h.resume();
    if (p.error) std::rethrow_exception(std::exchange(p.error, nullptr));
    return h.done();
}

}  // namespace

bool Coroutine::RunFirst() {
    if (!mHandle) return true;
    mHandle.resume();
    if (mHandle.promise().error)
        std::rethrow_exception(std::exchange(mHandle.promise().error, nullptr));
    return mHandle.done();
}

bool Coroutine::Step(CoroutinePhase phase) {
    // Resuming a finished coroutine is undefined behaviour, so it is reported as finished instead.
    if (!mHandle || mHandle.done()) return true;
    return StepHandle(mHandle, phase);
}

bool ChildAwaiter::await_suspend(Coroutine::Handle parent) {
    if (!child.Valid()) return false;
    child.GetHandle().resume();
    auto& cp = child.GetHandle().promise();
    // Returning false resumes the parent without suspending it.
    if (cp.error || child.Done()) return false;  // go on at once; await_resume rethrows
    parent.promise().wait = WaitKind::Child;
    // A plain handle is enough: the child is owned by this awaiter, which lives in the parent's
    // frame while the parent is suspended.
    parent.promise().child = child.GetHandle();
    return true;
}

void ChildAwaiter::await_resume() {
    if (!child.Valid()) return;
    auto& cp = child.GetHandle().promise();
    // Throws an error from the child's first run inside the parent, at its co_await, where the
    // parent can catch it.
    if (cp.error) std::rethrow_exception(std::exchange(cp.error, nullptr));
}

}  // namespace engine
