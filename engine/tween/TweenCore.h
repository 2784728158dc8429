#pragma once
// Internal state behind Tween handles. Game code uses engine/tween/Tween.h.
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/tween/Ease.h"

namespace engine {

enum class LoopType { Restart, Yoyo, Incremental };

namespace tween_detail {

// Frame times add up with rounding: a tween of N frames' length must end on frame N.
constexpr float kTimeSlack = 1e-5f;

class SequenceCore;

class TweenCore {
public:
    virtual ~TweenCore() = default;

    // Settings, fixed once the tween has started.
    float duration = 0;
    float delay = 0;
    Ease ease = Ease::OutQuad;
    int loops = 1;  // -1: endless
    LoopType loopType = LoopType::Restart;
    bool relative = false;
    bool unscaled = false;
    bool autoKill = true;
    const Object* target = nullptr;
    std::shared_ptr<LifeToken> targetLife;
    // Shared, so that firing one holds it without copying the callable (a callback may kill
    // its own tween, which drops the stored one).
    using Callback = std::shared_ptr<const std::function<void()>>;
    static Callback MakeCallback(std::function<void()> fn) {
        return fn ? std::make_shared<const std::function<void()>>(std::move(fn)) : nullptr;
    }
    Callback onStart, onUpdate, onComplete, onKill;

    // State.
    bool killed = false;
    bool playing = true;
    bool started = false;  // start values read, OnStart fired
    bool complete = false;
    float delayElapsed = 0;
    float position = 0;  // seconds into the loops, after the delay
    SequenceCore* parent = nullptr;

    void SetTarget(const Object* object);
    // False once the target (or, for a sequence, a nested tween's target) died.
    virtual bool TargetAlive() const;
    virtual bool Matches(const Object* object) const { return target && target == object; }
    bool IsEndless() const { return loops < 0; }
    float FullDuration() const;
    // Seconds a sequence reserves for this tween: its delay and all its loops.
    float Span() const { return delay + FullDuration(); }
    int CompletedLoops() const;

    // One frame of a top-level tween: the delay first, then the loops.
    void Advance(float dt);
    // Moves to `pos` seconds into the loops (clamped to the end), starting the tween first
    // when needed; fires OnUpdate and, on reaching the end, OnComplete.
    void GotoPosition(float pos);
    // To the end, with OnComplete; no effect on an endless tween.
    void Complete();
    // Back to the start values, not playing callbacks.
    virtual void Rewind();
    void Kill(bool complete);
    // Target gone: no callbacks at all.
    void KillQuietly();

protected:
    // Reads start values; false when the tween cannot run (it was killed).
    virtual bool Startup() { return true; }
    // Shows the tween at `pos` given that it was at `previous`.
    virtual void Render(float pos, float previous);
    // Applies the eased fraction of a loop; `loopIndex` counts finished loops (incremental).
    virtual void Apply(float /*eased*/, int /*loopIndex*/) {}
    // Runs a getter or setter; an exception is logged and kills the tween quietly.
    // A template, so that the call site's lambda is never boxed on the heap.
    template <typename Fn>
    bool Guarded(const char* what, Fn&& fn) {
        try {
            fn();
            return true;
        } catch (const std::exception& e) {
            GuardFailed(what, e.what());
        } catch (...) {
            GuardFailed(what, "unknown error");
        }
        return false;
    }
    void GuardFailed(const char* what, const char* error);
    void Fire(const Callback& fn, const char* what);
    virtual void ReleaseCallbacks();
};

// A timeline of nested tweens and callbacks; one time line drives them all.
class SequenceCore final : public TweenCore {
public:
    struct Item {
        float at = 0;
        std::shared_ptr<TweenCore> tween;  // or a callback
        Callback callback;
        bool fired = false;  // callbacks: once per pass over the timeline
        float Start() const { return tween ? at + tween->delay : at; }
        float End() const { return tween ? at + tween->Span() : at; }
    };

    // False (and logged) when the tween cannot be nested.
    bool Insert(float at, const std::shared_ptr<TweenCore>& tween);
    void InsertCallback(float at, std::function<void()> fn);
    void Prepend(float span);  // shifts everything later by `span`
    bool CanChange(const char* what) const;

    float lastAppendAt = 0;

    bool TargetAlive() const override;
    bool Matches(const Object* object) const override;
    void Rewind() override;

protected:
    void Render(float pos, float previous) override;
    void ReleaseCallbacks() override;

private:
    void Place(Item item);
    // Walks the timeline from `from` to `to` within one pass (either direction).
    void Walk(float from, float to);
    void ResetPass(bool rewindTweens);

    std::vector<Item> mItems;  // by start time, ties in order of adding
};

}  // namespace tween_detail
}  // namespace engine
