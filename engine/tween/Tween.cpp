/*
 * Forwards calls on a tween handle to the core that its copies share. Setters return the handle
 * for chaining and skip an empty one; delay, loops and relative mode no longer change once the
 * tween has started, and the playing controls pass through Controllable first. A sequence is the
 * same handle over a SequenceCore: its building calls turn "at the end", "together with the last"
 * and "at the start" into times on one timeline, using the timeline's current length and the start
 * of the last Append or Insert.
 */
#include "engine/tween/Tween.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"

namespace engine {

using tween_detail::SequenceCore;

// An empty handle is refused silently, a nested tween with a warning: its position is set by the
// parent's walk over the timeline, so it has no playback of its own to control.
bool Tween::Controllable(const char* what) const {
    if (!mCore) return false;
    if (mCore->parent) {
        Log::WarningF("Tween.{} ignored: the tween belongs to a sequence", what);
        return false;
    }
    return true;
}

Tween& Tween::SetEase(Ease ease) {
    // Allowed while playing, since the ease is read at each render; the value may jump to the new
    // curve on the next one.
    if (mCore) mCore->ease = ease;
    return *this;
}
Tween& Tween::SetDelay(float seconds) {
    if (mCore && !mCore->started) mCore->delay = std::max(seconds, 0.0f);
    return *this;
}
Tween& Tween::SetLoops(int count, LoopType type) {
    if (mCore && !mCore->started) {
        // Any negative count becomes -1 (endless) and 0 becomes 1, so -5 loops for ever and 0
        // plays once.
        mCore->loops = count < 0 ? -1 : std::max(count, 1);
        mCore->loopType = type;
    }
    return *this;
}
Tween& Tween::SetRelative(bool relative) {
    if (mCore && !mCore->started) mCore->relative = relative;
    return *this;
}
Tween& Tween::SetUpdate(bool unscaledTime) {
    if (mCore) mCore->unscaled = unscaledTime;
    return *this;
}
Tween& Tween::SetTarget(const Object* target) {
    if (mCore) mCore->SetTarget(target);
    return *this;
}
Tween& Tween::SetAutoKill(bool autoKill) {
    if (mCore) mCore->autoKill = autoKill;
    return *this;
}
Tween& Tween::OnStart(std::function<void()> fn) {
    // Killing has already dropped the stored callbacks. One stored afterwards would stay, and if
    // it captured a handle to this tween, the two would keep each other alive.
    if (mCore && !mCore->killed)
        mCore->onStart = tween_detail::TweenCore::MakeCallback(std::move(fn));
    return *this;
}
Tween& Tween::OnUpdate(std::function<void()> fn) {
    if (mCore && !mCore->killed)
        mCore->onUpdate = tween_detail::TweenCore::MakeCallback(std::move(fn));
    return *this;
}
Tween& Tween::OnComplete(std::function<void()> fn) {
    if (mCore && !mCore->killed)
        mCore->onComplete = tween_detail::TweenCore::MakeCallback(std::move(fn));
    return *this;
}
Tween& Tween::OnKill(std::function<void()> fn) {
    if (mCore && !mCore->killed)
        mCore->onKill = tween_detail::TweenCore::MakeCallback(std::move(fn));
    return *this;
}

void Tween::Kill(bool complete) {
    if (Controllable("Kill")) mCore->Kill(complete);
}
void Tween::Complete() {
    if (Controllable("Complete")) mCore->Complete();
}
void Tween::Pause() {
    if (Controllable("Pause")) mCore->playing = false;
}
void Tween::Play() {
    // A completed tween is left alone: set playing again, it would stay at its end and fire
    // OnUpdate every frame. Restart is the way to replay it.
    if (Controllable("Play") && !mCore->killed && !mCore->complete) mCore->playing = true;
}
void Tween::Restart() {
    if (!Controllable("Restart") || mCore->killed) return;
    // Rewind clears the completion but leaves the playing flag, which completing or Pause may have
    // turned off, so it is set separately.
    mCore->Rewind();
    mCore->playing = true;
}

bool Tween::IsActive() const {
    return mCore && !mCore->killed;
}
bool Tween::IsPlaying() const {
    if (!mCore || mCore->killed || mCore->complete) return false;
    // A nested tween keeps its own flag on while its sequence is paused, so every ancestor has to
    // be playing too.
    for (const auto* c = mCore.get(); c; c = c->parent)
        if (!c->playing) return false;
    return true;
}
bool Tween::IsComplete() const {
    return mCore && mCore->complete;
}
float Tween::Elapsed(bool includeLoops) const {
    if (!mCore) return 0;
    if (includeLoops || mCore->duration <= 0) return mCore->position;
    // The end is a whole number of loops, where the remainder below would give 0 instead of a full
    // loop. Midway, position 5 with loops of 2 seconds gives 1.
    if (mCore->complete) return mCore->duration;
    return std::fmod(mCore->position, mCore->duration);
}
float Tween::Duration(bool includeLoops) const {
    if (!mCore) return 0;
    if (!includeLoops) return mCore->duration;
    return mCore->FullDuration();
}
int Tween::CompletedLoops() const {
    return mCore ? mCore->CompletedLoops() : 0;
}
const Object* Tween::Target() const {
    return mCore ? mCore->target : nullptr;
}

// ---- sequences ----

Sequence::Sequence() : Tween(Tweens::Adopt(std::make_shared<SequenceCore>()).Core()) {}

// Relies on the constructor having put a SequenceCore into the handle.
SequenceCore& Sequence::Seq() const {
    return static_cast<SequenceCore&>(*mCore);
}

Sequence& Sequence::Append(const Tween& tween) {
    // Read before Insert, which lengthens the timeline. With 0.2 seconds filled, a tween of 0.1
    // starts at 0.2 and the duration becomes 0.3; a following Join starts at 0.2 too.
    const float at = Seq().duration;
    if (tween && Seq().Insert(at, tween.Core())) Seq().lastAppendAt = at;
    return *this;
}
Sequence& Sequence::Join(const Tween& tween) {
    if (tween) Seq().Insert(Seq().lastAppendAt, tween.Core());
    return *this;
}
Sequence& Sequence::Insert(float at, const Tween& tween) {
    if (tween && Seq().Insert(at, tween.Core())) Seq().lastAppendAt = at;
    return *this;
}
Sequence& Sequence::Prepend(const Tween& tween) {
    if (!tween || !Seq().CanChange("Prepend")) return *this;
    const auto& core = tween.Core();
    // Checked before the shift below, or a refused tween would leave a gap at the start.
    if (core->killed || core->parent || core->started) {
        Seq().Insert(0, core);  // refuses and says why
        return *this;
    }
    // Makes room first; shifting after the insertion would move the new tween as well. An endless
    // tween has an infinite span, but Insert cuts it to one loop, so only its delay and one loop
    // are reserved: 0.5 + 2 gives 2.5.
    Seq().Prepend(core->IsEndless() ? core->delay + core->duration : core->Span());
    Seq().Insert(0, core);
    return *this;
}
Sequence& Sequence::AppendInterval(float seconds) {
    // The gap is just extra length, with no item behind it. The last start stays, so a Join after
    // it still goes with the earlier tween.
    if (Seq().CanChange("AppendInterval")) Seq().duration += std::max(seconds, 0.0f);
    return *this;
}
Sequence& Sequence::PrependInterval(float seconds) {
    Seq().Prepend(std::max(seconds, 0.0f));
    return *this;
}
Sequence& Sequence::AppendCallback(std::function<void()> fn) {
    Seq().InsertCallback(Seq().duration, std::move(fn));
    return *this;
}
Sequence& Sequence::InsertCallback(float at, std::function<void()> fn) {
    Seq().InsertCallback(at, std::move(fn));
    return *this;
}

// The setters are repeated here to return a Sequence, so that Append and the like can follow them
// in a chain.
Sequence& Sequence::SetDelay(float seconds) {
    Tween::SetDelay(seconds);
    return *this;
}
Sequence& Sequence::SetLoops(int count, LoopType type) {
    // A sequence has no single value to add up over its loops, and its Render tells only Yoyo
    // apart, so Incremental is stored as Restart.
    Tween::SetLoops(count, type == LoopType::Incremental ? LoopType::Restart : type);
    return *this;
}
Sequence& Sequence::SetUpdate(bool unscaledTime) {
    Tween::SetUpdate(unscaledTime);
    return *this;
}
Sequence& Sequence::SetTarget(const Object* target) {
    Tween::SetTarget(target);
    return *this;
}
Sequence& Sequence::SetAutoKill(bool autoKill) {
    Tween::SetAutoKill(autoKill);
    return *this;
}
Sequence& Sequence::OnStart(std::function<void()> fn) {
    Tween::OnStart(std::move(fn));
    return *this;
}
Sequence& Sequence::OnUpdate(std::function<void()> fn) {
    Tween::OnUpdate(std::move(fn));
    return *this;
}
Sequence& Sequence::OnComplete(std::function<void()> fn) {
    Tween::OnComplete(std::move(fn));
    return *this;
}
Sequence& Sequence::OnKill(std::function<void()> fn) {
    Tween::OnKill(std::move(fn));
    return *this;
}

}  // namespace engine
