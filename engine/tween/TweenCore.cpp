/*
 * Moves a tween through its delay and loops, and drives nested tweens along a sequence's timeline.
 * For a top-level tween, Advance uses up the delay and hands the rest of the frame to
 * GotoPosition, which starts the tween on first use, renders the new position and fires the
 * callbacks. A sequence's Render turns positions into passes over its timeline, and Walk calls
 * GotoPosition on the children directly. Callbacks may kill or restart their own tween, so the
 * state is tested again after they run.
 */
#include "engine/tween/TweenCore.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Log.h"

namespace engine::tween_detail {

void TweenCore::SetTarget(const Object* object) {
    target = object;
    // The life token is kept beside the pointer so that a destroyed target can be noticed without
    // dereferencing it.
    targetLife = object ? object->Life() : nullptr;
}

bool TweenCore::TargetAlive() const {
    return !targetLife || targetLife->object != nullptr;
}

float TweenCore::FullDuration() const {
    if (IsEndless()) return std::numeric_limits<float>::infinity();
    return duration * static_cast<float>(std::max(loops, 1));
}

int TweenCore::CompletedLoops() const {
    // Asked first, because dividing the end position by the duration may round to just below the
    // last loop.
    if (complete) return std::max(loops, 1);
    if (duration <= 0) return 0;
    return static_cast<int>(std::floor(position / duration));
}

void TweenCore::Advance(float dt) {
    if (killed || !playing) return;
    if (delayElapsed < delay) {
        delayElapsed += dt;
        if (delayElapsed + kTimeSlack < delay) return;
        // What is left of the frame goes to the loops: delay 0.5, elapsed 0.45 and a frame of 0.1
        // leave 0.05. Within the slack this can be slightly negative, which GotoPosition clamps to
        // 0.
        dt = delayElapsed - delay;
        delayElapsed = delay;
    }
    GotoPosition(position + dt);
}

void TweenCore::GotoPosition(float pos) {
    if (killed) return;
    if (!TargetAlive()) {
        KillQuietly();
        return;
    }
    if (!started) {
        // Set before Startup runs, so a getter that leads back here cannot start the tween twice.
        started = true;
        bool ok = false;
        if (!Guarded("start", [&] { ok = Startup(); }) || killed) return;
        if (!ok) {
            KillQuietly();
            return;
        }
        Fire(onStart, "OnStart");
        if (killed) return;
    }
    pos = std::max(pos, 0.0f);
    // The slack snaps a position just short of the end onto it: with a full length of 1, 0.999995
    // counts as finished and becomes exactly 1.
    const bool finished = !IsEndless() && pos + kTimeSlack >= FullDuration();
    if (finished) pos = FullDuration();
    const float previous = position;
    position = pos;
    if (!Guarded("update", [&] { Render(pos, previous); }) || killed) return;
    Fire(onUpdate, "OnUpdate");
    if (killed) return;
    if (!finished) {
        // Moving back from the end reopens the tween, so a child in a yoyo sequence can complete
        // again on a later pass.
        complete = false;
        return;
    }
    if (complete) return;
    complete = true;
    // A nested tween keeps playing and is not auto-killed below, because later passes of its
    // sequence need it again. The flags change before OnComplete fires, so a Restart inside the
    // callback is not undone.
    if (!parent) playing = false;
    Fire(onComplete, "OnComplete");
    // A restart from inside OnComplete clears `complete` and keeps the tween.
    if (!killed && complete && autoKill && !parent) Kill(false);
}

void TweenCore::Render(float pos, float /*previous*/) {
    int loop = 0;
    float fraction = 1;
    // At the very end the division would give one loop too many at fraction 0. Three loops of 2
    // seconds at position 6 must show loop 2 at fraction 1, not loop 3 at 0. A zero duration also
    // lands here and shows the end value at once.
    if (duration > 0 && (IsEndless() || pos < FullDuration())) {
        loop = static_cast<int>(std::floor(pos / duration));
        fraction = (pos - static_cast<float>(loop) * duration) / duration;
    } else {
        loop = std::max(loops, 1) - 1;
    }
    // Flipped before easing, so an odd loop retraces the same curve backwards. Two yoyo loops
    // therefore end at fraction 0, the start value.
    if (loopType == LoopType::Yoyo && loop % 2 == 1) fraction = 1.0f - fraction;
    Apply(Evaluate(ease, fraction), loopType == LoopType::Incremental ? loop : 0);
}

void TweenCore::Complete() {
    if (killed || IsEndless() || complete) return;
    // The remaining delay is skipped. A tween that has not begun is started by GotoPosition, so
    // OnStart still comes before OnComplete.
    delayElapsed = delay;
    GotoPosition(FullDuration());
}

void TweenCore::Rewind() {
    const float previous = position;
    position = 0;
    delayElapsed = 0;
    complete = false;
    // Renders directly, which fires no callbacks. The started flag stays set, so a replay uses the
    // start values already read; an unstarted tween has none to show.
    if (started && !killed && TargetAlive()) Guarded("rewind", [&] { Render(0, previous); });
}

void TweenCore::Kill(bool completeFirst) {
    if (killed) return;
    if (completeFirst) Complete();
    // Completing an auto-kill tween has already killed it and fired OnKill, which must not happen
    // twice.
    if (killed) return;
    killed = true;
    playing = false;
    Fire(onKill, "OnKill");
    ReleaseCallbacks();
}

void TweenCore::KillQuietly() {
    killed = true;
    playing = false;
    ReleaseCallbacks();
}

void TweenCore::GuardFailed(const char* what, const char* error) {
    Log::ErrorF("Exception in tween {}: {}", what, error);
    // A value that cannot be read or written cannot be tweened any further.
    KillQuietly();
}

void TweenCore::Fire(const Callback& fn, const char* what) {
    if (!fn) return;
    // Held, so the callback may kill its own tween (which drops the stored one).
    const Callback call = fn;
    try {
        (*call)();
    } catch (const std::exception& e) {
        Log::ErrorF("Exception in tween {}: {}", what, e.what());
    } catch (...) {
        Log::ErrorF("Exception in tween {}: unknown error", what);
    }
}

void TweenCore::ReleaseCallbacks() {
    // Callbacks often hold handles to their own tween; dropping them breaks the cycle.
    onStart = onUpdate = onComplete = onKill = nullptr;
}

// ---- sequences ----

bool SequenceCore::CanChange(const char* what) const {
    if (killed || started) {
        Log::WarningF("Sequence.{} ignored: the sequence has already started or was killed", what);
        return false;
    }
    return true;
}

bool SequenceCore::Insert(float at, const std::shared_ptr<TweenCore>& tween) {
    if (!CanChange("Insert")) return false;
    if (!tween || tween->killed || tween->parent || tween->started) {
        Log::Warning("Sequence: only a new tween, not yet started nor nested, can be added");
        return false;
    }
    // The new tween has no parent, so a cycle can arise only if it is this sequence or one of its
    // ancestors. If A holds B, adding A to B walks from B up to A and stops there.
    for (const TweenCore* p = this; p; p = p->parent) {
        if (p == tween.get()) {
            Log::Warning("Sequence: a sequence cannot contain itself");
            return false;
        }
    }
    // Must come before the span is read below, or the timeline would become infinitely long.
    if (tween->IsEndless()) {
        Log::Warning("Sequence: a nested tween cannot loop for ever; it plays its loop once");
        tween->loops = 1;
    }
    tween->parent = this;
    Item item;
    item.at = std::max(at, 0.0f);
    item.tween = tween;
    Place(std::move(item));
    // Only ever grows: a tween of span 1 inserted at 1 into a timeline of 3 leaves it at 3.
    duration = std::max(duration, std::max(at, 0.0f) + tween->Span());
    return true;
}

void SequenceCore::InsertCallback(float at, std::function<void()> fn) {
    if (!CanChange("InsertCallback")) return;
    Item item;
    item.at = std::max(at, 0.0f);
    item.callback = MakeCallback(std::move(fn));
    duration = std::max(duration, item.at);
    Place(std::move(item));
}

void SequenceCore::Prepend(float span) {
    if (!CanChange("Prepend")) return;
    // An equal shift keeps the items sorted, and moving the last start with them lets a later Join
    // still find its partner.
    for (Item& i : mItems) i.at += span;
    duration += span;
    lastAppendAt += span;
}

void SequenceCore::ReleaseCallbacks() {
    TweenCore::ReleaseCallbacks();
    // The items stay (a walk over them may be under way); only what they hold goes.
    for (Item& i : mItems) {
        i.callback = nullptr;
        // Children die with the sequence but without their own OnKill.
        if (i.tween) i.tween->KillQuietly();
    }
}

void SequenceCore::Place(Item item) {
    // The upper bound puts an item after those with the same time, which keeps ties in the order
    // of adding.
    const auto pos = std::upper_bound(mItems.begin(), mItems.end(), item.at,
                                      [](float at, const Item& i) { return at < i.at; });
    mItems.insert(pos, std::move(item));
}

bool SequenceCore::TargetAlive() const {
    if (!TweenCore::TargetAlive()) return false;
    // One dead target among the children that are not killed ends the whole sequence, since
    // GotoPosition then kills it quietly.
    return std::all_of(mItems.begin(), mItems.end(), [](const Item& i) {
        return !i.tween || i.tween->killed || i.tween->TargetAlive();
    });
}

bool SequenceCore::Matches(const Object* object) const {
    if (TweenCore::Matches(object)) return true;
    return std::any_of(mItems.begin(), mItems.end(),
                       [object](const Item& i) { return i.tween && i.tween->Matches(object); });
}

void SequenceCore::Rewind() {
    position = 0;
    delayElapsed = 0;
    complete = false;
    // Children are rewound one by one instead of rendering the timeline at 0, because a walk could
    // fire callbacks placed there.
    if (started && !killed) ResetPass(true);
}

void SequenceCore::ResetPass(bool rewindTweens) {
    // Latest first, so that the earliest of several tweens of one value wins.
    for (auto it = mItems.rbegin(); it != mItems.rend(); ++it) {
        it->fired = false;
        if (rewindTweens && it->tween && it->tween->started && !it->tween->killed)
            it->tween->Rewind();
    }
}

void SequenceCore::Render(float pos, float previous) {
    if (duration <= 0) {
        Walk(0, 0);
        return;
    }
    const bool yoyo = loopType == LoopType::Yoyo;
    const float full = FullDuration();
    // Where `p` falls: the pass and the time on the timeline (yoyo runs odd passes backwards).
    auto locate = [&](float p, int& pass, float& t) {
        // The end belongs to the last pass. Two passes of 2 seconds at 4 give pass 1 at time 2, or
        // time 0 with yoyo, where the plain division would open a third pass.
        if (!IsEndless() && p >= full) {
            pass = std::max(loops, 1) - 1;
            t = duration;
        } else {
            pass = static_cast<int>(std::floor(p / duration));
            t = p - static_cast<float>(pass) * duration;
        }
        if (yoyo && pass % 2 == 1) t = duration - t;
    };
    auto forward = [&](int pass) { return !yoyo || pass % 2 == 0; };
    int p0 = 0, p1 = 0;
    float t0 = 0, t1 = 0;
    locate(previous, p0, t0);
    locate(pos, p1, t1);
    if (p0 == p1) {
        Walk(t0, t1);
        return;
    }
    // Finish the pass we were in, then run the last pass from its start; whole passes
    // skipped over within one frame are not replayed.
    Walk(t0, forward(p0) ? duration : 0);
    if (killed) return;
    // Restart puts the children back to their start values. Yoyo only re-arms the callbacks, as
    // the next pass runs back from where the children stand.
    ResetPass(!yoyo);
    // With a duration of 1, a step from 0.9 to 1.1 walks 0.9 to 1 and then 0 to 0.1; with yoyo the
    // second walk goes from 1 to 0.9.
    Walk(forward(p1) ? 0 : duration, t1);
}

void SequenceCore::Walk(float from, float to) {
    const bool ahead = to >= from;
    const size_t n = mItems.size();
    for (size_t k = 0; k < n && !killed; ++k) {
        Item& item = mItems[ahead ? k : n - 1 - k];
        if (!item.tween) {
            // The fired flag, not the starting point, prevents repeats, so a callback lying
            // exactly where one frame ends and the next begins runs once.
            if (item.fired || (ahead ? item.at > to + kTimeSlack : item.at < to - kTimeSlack))
                continue;
            item.fired = true;
            Fire(item.callback, "callback");
            continue;
        }
        TweenCore& child = *item.tween;
        if (child.killed) continue;
        const float start = item.Start(), end = item.End();
        if (ahead) {
            // Skips instead of ending the loop: items are sorted without their delays, so a later
            // one may begin earlier.
            if (to + kTimeSlack < start) continue;
            // A child finished before this step is not rendered again, or it would overwrite the
            // value of a later tween.
            if (from > end && child.complete) continue;
            // The start already includes the child's delay, and a time past its end is clamped by
            // GotoPosition.
            child.GotoPosition(to - start);
        } else {
            // Going backwards, an unstarted child has nothing to undo and one that ends before the
            // new time is not reached yet. For a child from 1 to 2, walking from 3 to 1.5 sets
            // position 0.5.
            if (!child.started || to > end) continue;
            if (from < start && child.position <= 0) continue;
            child.GotoPosition(std::max(0.0f, to - start));
        }
    }
}

}  // namespace engine::tween_detail
