#pragma once
// The tweening library: values moved over time with an easing curve, sequences of them,
// and control by target.
//
//   Tweens::LocalMove(t, {0, -100, 0}, 0.3f).SetEase(Ease::InBack).OnComplete([] { ... });
//   auto s = Tweens::Sequence();
//   s.Append(Tweens::Scale(t, 1.2f, 0.2f)).Append(Tweens::Scale(t, 1.0f, 0.1f))
//       .AppendInterval(3).SetLoops(-1);
//   Tweens::Kill(&t);   // every tween of that transform, sequences holding one included
//
// Tweens step in the animation phase of the frame (after Update and delayed calls, before
// LateUpdate) with the scaled frame time, or the unscaled one after SetUpdate(true). Start
// values are read when a tween starts, that is after its delay. A tween whose target is
// destroyed stops without OnComplete or OnKill. Exceptions in callbacks are logged and the
// tween goes on; a getter or setter that throws ends its tween. Tweens never overwrite one
// another: two tweens of one value both run.
#include <functional>
#include <memory>
#include <type_traits>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/tween/Ease.h"
#include "engine/tween/TweenCore.h"

namespace engine {

class Transform;

enum class RotateMode {
    Fast,           // Euler angles, each axis the short way; a half turn keeps its sign
    FastBeyond360,  // Euler angles as given, full turns included
    WorldAxisAdd,   // adds the angles about the world axes (always relative)
    LocalAxisAdd,   // adds the angles about the local axes (always relative)
};

template <typename T>
concept Tweenable = std::is_same_v<T, float> || std::is_same_v<T, int> || std::is_same_v<T, Vec2> ||
    std::is_same_v<T, Vec3> || std::is_same_v<T, Vec4> || std::is_same_v<T, Color> ||
    std::is_same_v<T, Quat>;

// A cheap handle; copies control the same tween. A default handle is empty and ignores
// every call. Handles of tweens inside a sequence set them up before the sequence starts;
// playing controls (Kill, Pause, ...) belong to the sequence then.
class Tween {
public:
    Tween() = default;
    explicit Tween(std::shared_ptr<tween_detail::TweenCore> core) : mCore(std::move(core)) {}

    Tween& SetEase(Ease ease);
    Tween& SetDelay(float seconds);
    // count -1: for ever; 0 or 1: once.
    Tween& SetLoops(int count, LoopType type = LoopType::Restart);
    // The end value is added to the start value.
    Tween& SetRelative(bool relative = true);
    Tween& SetUpdate(bool unscaledTime);
    Tween& SetTarget(const Object* target);
    // Off: a completed tween stays (Restart plays it again) until killed.
    Tween& SetAutoKill(bool autoKill = true);
    Tween& OnStart(std::function<void()> fn);
    Tween& OnUpdate(std::function<void()> fn);
    Tween& OnComplete(std::function<void()> fn);
    Tween& OnKill(std::function<void()> fn);

    // With complete, jumps to the end first (OnComplete fires).
    void Kill(bool complete = false);
    // Jumps to the end (OnComplete fires); no effect on an endless tween.
    void Complete();
    void Pause();
    void Play();
    // From the start values again, delay included.
    void Restart();
    // Plays again from the value as it is now to `end` (delay included), reusing this tween:
    // for a goal that moves every few frames. False, and nothing changes, for a killed tween,
    // one inside a sequence, or one that does not tween a value of type T straight to its end.
    template <Tweenable T>
    bool ChangeEndValue(const T& end);

    // Not killed (a completed tween without auto-kill stays active).
    bool IsActive() const;
    bool IsPlaying() const;
    bool IsComplete() const;
    // Seconds played, without the delay.
    float Elapsed(bool includeLoops = true) const;
    // Without the delay; infinite for endless loops.
    float Duration(bool includeLoops = true) const;
    int CompletedLoops() const;
    const Object* Target() const;

    explicit operator bool() const { return mCore != nullptr; }
    const std::shared_ptr<tween_detail::TweenCore>& Core() const { return mCore; }

protected:
    bool Controllable(const char* what) const;
    std::shared_ptr<tween_detail::TweenCore> mCore;
};

// A timeline of tweens and callbacks that plays, loops and dies as one tween. A tween
// added to it must be new (not started, not in another sequence); endless loops of a nested
// tween are played once. Nothing can be added once the sequence has started.
class Sequence : public Tween {
public:
    Sequence();

    // At the end of the timeline.
    Sequence& Append(const Tween& tween);
    // At the start of the last Append (or Insert), so they play together.
    Sequence& Join(const Tween& tween);
    Sequence& Insert(float at, const Tween& tween);
    // At the start; everything else moves later.
    Sequence& Prepend(const Tween& tween);
    Sequence& AppendInterval(float seconds);
    Sequence& PrependInterval(float seconds);
    Sequence& AppendCallback(std::function<void()> fn);
    Sequence& InsertCallback(float at, std::function<void()> fn);

    Sequence& SetEase(Ease) = delete;  // eases belong to the nested tweens
    Sequence& SetDelay(float seconds);
    Sequence& SetLoops(int count, LoopType type = LoopType::Restart);
    Sequence& SetUpdate(bool unscaledTime);
    Sequence& SetTarget(const Object* target);
    Sequence& SetAutoKill(bool autoKill = true);
    Sequence& OnStart(std::function<void()> fn);
    Sequence& OnUpdate(std::function<void()> fn);
    Sequence& OnComplete(std::function<void()> fn);
    Sequence& OnKill(std::function<void()> fn);

private:
    tween_detail::SequenceCore& Seq() const;
};

class Tweens {
public:
    // Joins the current World's frame; makers call it themselves. Once per World.
    static void Init();
    // Ease of new tweens (OutQuad unless changed).
    static void SetDefaultEase(Ease ease);
    static Ease DefaultEase();

    // Any value through a getter and a setter. Numbers and vectors move in a straight line
    // (overshooting with Back and Elastic), ints round, rotations turn the short way.
    template <Tweenable T>
    static Tween To(std::function<T()> getter, std::function<void(T)> setter, T end,
                    float duration);

    static Tween Move(Transform& t, const Vec3& to, float duration);
    static Tween MoveX(Transform& t, float to, float duration);
    static Tween MoveY(Transform& t, float to, float duration);
    static Tween MoveZ(Transform& t, float to, float duration);
    static Tween LocalMove(Transform& t, const Vec3& to, float duration);
    static Tween LocalMoveX(Transform& t, float to, float duration);
    static Tween LocalMoveY(Transform& t, float to, float duration);
    static Tween LocalMoveZ(Transform& t, float to, float duration);
    // Euler angles in degrees.
    static Tween Rotate(Transform& t, const Vec3& euler, float duration,
                        RotateMode mode = RotateMode::Fast);
    static Tween LocalRotate(Transform& t, const Vec3& euler, float duration,
                             RotateMode mode = RotateMode::Fast);
    static Tween RotateQuaternion(Transform& t, const Quat& to, float duration);
    static Tween LocalRotateQuaternion(Transform& t, const Quat& to, float duration);
    // Turns the transform's forward towards a world point (read when the tween starts).
    static Tween LookAt(Transform& t, const Vec3& worldPoint, float duration,
                        const Vec3& up = Vec3(0, 1, 0));
    // Local scale.
    static Tween Scale(Transform& t, const Vec3& to, float duration);
    static Tween Scale(Transform& t, float to, float duration) {
        return Scale(t, Vec3(to), duration);
    }
    static Tween ScaleX(Transform& t, float to, float duration);
    static Tween ScaleY(Transform& t, float to, float duration);
    static Tween ScaleZ(Transform& t, float to, float duration);

    static engine::Sequence Sequence();

    // Tweens of that target, sequences holding such a tween included. Return counts.
    static int Kill(const Object* target, bool complete = false);
    static int Complete(const Object* target);
    static bool IsTweening(const Object* target);
    static int KillAll(bool complete = false);
    // Running tweens and sequences (nested ones are not counted apart).
    static int PlayingCount();

    // Registers a new top-level tween with the current World.
    static Tween Adopt(std::shared_ptr<tween_detail::TweenCore> core);
};

}  // namespace engine
