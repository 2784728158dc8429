/*
 * Makes and runs tweens: timed changes of a value, either through a getter and setter the caller
 * supplies or on a property of a Transform. A maker builds a ValueTween or an AxisAddTween, and
 * Adopt gives it the default ease and puts it in the current World's TweenManager. That manager
 * runs from an animation hook of the World and advances its tweens each frame. A core works out
 * its start and its change in Startup and writes each step in Apply. The global controls look the
 * manager up without creating one, and walk its live top-level tweens.
 */
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/tween/Tween.h"

namespace engine {

using tween_detail::SequenceCore;
using tween_detail::TweenCore;

namespace {

// Shared by all Worlds. Adopt copies it into a tween as it is made, so changing it leaves existing
// tweens alone.
Ease gDefaultEase = Ease::OutQuad;

// The tweens of one World. The World's animation hook owns it, so it goes with the World.
class TweenManager {
public:
    // Update reads mTweens.size() on each pass, so a tween pushed there by a callback would
    // already be advanced in the frame that made it; the second list prevents that.
    void Add(std::shared_ptr<TweenCore> t) {
        (mUpdating ? mAdded : mTweens).push_back(std::move(t));
    }

    // Callbacks run inside this loop and may kill tweens. Those are only marked here and leave in
    // one sweep afterwards, so the index stays valid throughout.
    void Update() {
        mUpdating = true;
        const float scaled = Time::DeltaTime(), unscaled = Time::UnscaledDeltaTime();
        // Tweens made during this loop wait in mAdded until the next frame.
        for (size_t i = 0; i < mTweens.size(); ++i) {
            TweenCore& t = *mTweens[i];
            if (t.killed || t.parent || !t.playing) continue;
            // Tested before Advance, because the setter of a transform tween writes through a bare
            // pointer to its target.
            if (!t.TargetAlive()) {
                t.KillQuietly();
                continue;
            }
            t.Advance(t.unscaled ? unscaled : scaled);
        }
        mUpdating = false;
        // A tween that has gained a parent leaves as well, so this manager no longer advances or
        // counts it. Tweens in mAdded are not tested here; one killed before it ever ran goes in
        // the next sweep.
        std::erase_if(mTweens, [](const auto& t) { return t->killed || t->parent; });
        for (auto& t : mAdded) mTweens.push_back(std::move(t));
        mAdded.clear();
    }

    // Top-level tweens still alive, in order of making.
    // By index over the tweens there at the call, both lists counted up front: a callback
    // may add tweens (which may move a list, so each is held while it runs), and only
    // Update takes any out.
    template <typename Fn>
    void ForEachLive(Fn&& fn) {
        const size_t settled = mTweens.size(), count = settled + mAdded.size();
        for (size_t i = 0; i < count; ++i) {
            const std::shared_ptr<TweenCore> t = i < settled ? mTweens[i] : mAdded[i - settled];
            if (!t->killed && !t->parent) fn(*t);
        }
    }

private:
    std::vector<std::shared_ptr<TweenCore>> mTweens, mAdded;
    bool mUpdating = false;
};

// The pointer is weak because the World's hook owns the manager; a strong one here would keep the
// manager alive after its World is gone.
struct WorldEntry {
    World* world;
    std::weak_ptr<TweenManager> manager;
};
std::vector<WorldEntry>& Entries() {
    static std::vector<WorldEntry> entries;
    return entries;
}

// Finds or makes the manager of the current World. The returned reference outlives the temporary
// from lock(), since the hook's lambda holds the manager.
TweenManager& Manager() {
    World& w = World::Current();
    auto& entries = Entries();
    // A dead World leaves an expired entry; a new World may reuse its address.
    std::erase_if(entries, [](const WorldEntry& e) { return e.manager.expired(); });
    for (const auto& e : entries)
        if (e.world == &w) return *e.manager.lock();
    auto m = std::make_shared<TweenManager>();
    w.AddHook(FramePhase::Animation, [m] { m->Update(); });
    entries.push_back({&w, m});
    return *m;
}

// Null means there is nothing to act on: no World, or one in which no tween was ever made. Expired
// entries are not removed here as they are in Manager, so lock() must be tested even when the
// address matches.
TweenManager* ExistingManager() {
    World* w = World::TryCurrent();
    if (!w) return nullptr;
    for (const auto& e : Entries())
        if (e.world == w)
            if (auto m = e.manager.lock()) return m.get();
    return nullptr;
}

// ---- value arithmetic ----

template <typename T>
T Blend(const T& start, const T& change, float f) {
    return start + change * f;
}
template <>
int Blend(const int& start, const int& change, float f) {
    // Rounds to the nearest integer, halves away from zero: from 0 by 5 at f = 0.5 gives 2.5,
    // hence 3. A plain cast would cut it to 2 and reach the end value late.
    return static_cast<int>(
        std::lround(static_cast<float>(start) + static_cast<float>(change) * f));
}
template <>
Color Blend(const Color& s, const Color& c, float f) {
    // Channels are not clamped. An ease that overshoots can leave the 0 to 1 range: 0.9 with a
    // change of 0.1 at f = 1.1 gives 1.01.
    return {s.r + c.r * f, s.g + c.g * f, s.b + c.b * f, s.a + c.a * f};
}

template <typename T>
T Difference(const T& end, const T& start) {
    return end - start;
}
template <>
Color Difference(const Color& e, const Color& s) {
    return {e.r - s.r, e.g - s.g, e.b - s.b, e.a - s.a};
}

// Slerp that keeps going past the ends, for Back and Elastic.
Quat SlerpUnclamped(Quat a, Quat b, float t) {
    float d = glm::dot(a, b);
    // A quaternion and its negative are the same rotation, so flipping b on a negative dot product
    // picks the shorter way round.
    if (d < 0) {
        b = -b;
        d = -d;
    }
    // For nearly equal rotations sin(theta) comes close to 0 and the division below would break
    // down; a normalized straight blend is close enough there.
    if (d > 0.9995f) return glm::normalize(a + (b - a) * t);
    const float theta = std::acos(std::min(d, 1.0f));
    const float s = std::sin(theta);
    // The weights also hold outside 0 to 1: with 90 degrees between the rotations, t = 1.1 turns
    // 99 degrees.
    return glm::normalize(a * (std::sin((1 - t) * theta) / s) + b * (std::sin(t * theta) / s));
}

// Tweens one value of type T through its accessors. Numbers, vectors and colors move from mStart
// by mChange; a Quat is turned from mStart towards mTargetRotation and takes no notice of the
// change function.
template <typename T>
class ValueTween final : public TweenCore {
public:
    ValueTween(std::function<T()> get, std::function<void(T)> set, T end)
        : mGet(std::move(get)), mSet(std::move(set)), mEnd(end) {}

    // Computes the change from the start value; default: straight to the end (or by it).
    std::function<T(const T& start, const T& end, bool relative)> change;
    // Reads the end value when the tween starts (LookAt).
    std::function<T()> endAtStart;

    // Refused when the end is read at the start, because Startup would overwrite the value stored
    // here.
    bool ChangeEnd(const T& end) {
        if (endAtStart) return false;
        mEnd = end;
        return true;
    }

protected:
    // Returns false when an accessor is empty. The start is read first, since a relative end and
    // the change are both worked out from it.
    bool Startup() override {
        if (!mGet || !mSet) return false;
        mStart = mGet();
        if (endAtStart) mEnd = endAtStart();
        if constexpr (std::is_same_v<T, Quat>) {
            // With the relative turn on the right, it is applied about the axes of the start
            // rotation.
            mTargetRotation = relative ? mStart * mEnd : mEnd;
        } else {
            // From 2 with an end of 5 the change is 3; if relative, the change is 5 and the tween
            // ends at 7.
            mChange = change     ? change(mStart, mEnd, relative)
                      : relative ? mEnd
                                 : Difference(mEnd, mStart);
        }
        return true;
    }

    void Apply(float eased, int loopIndex) override {
        if constexpr (std::is_same_v<T, Quat>) {
            Quat base = mStart;
            // Incremental loops: each loop turns on from where the last one ended.
            const Quat step = mTargetRotation * glm::inverse(mStart);
            for (int i = 0; i < loopIndex && i < 64; ++i) base = step * base;
            // For loopIndex 0, step * base is the target rotation itself. With a step of 90
            // degrees, loopIndex 2 runs from 180 to 270 degrees past the start.
            mSet(SlerpUnclamped(base, step * base, eased));
        } else {
            // The loop index adds whole changes: start 0, change 10, loopIndex 2 and eased 0.5
            // give 25.
            mSet(Blend(mStart, mChange, eased + static_cast<float>(loopIndex)));
        }
    }

private:
    std::function<T()> mGet;
    std::function<void(T)> mSet;
    T mEnd;
    T mStart{};
    T mChange{};
    Quat mTargetRotation{1, 0, 0, 0};
};

// Rotation by angles added about the world or the local axes.
class AxisAddTween final : public TweenCore {
public:
    AxisAddTween(Transform& t, Vec3 by, bool local, bool world)
        : mTransform(&t), mBy(by), mLocalAxes(local), mWorldRotation(world) {}

protected:
    bool Startup() override {
        // Apply must write the same rotation, world or local, that is read here.
        mStart = mWorldRotation ? mTransform->Rotation() : mTransform->LocalRotation();
        return true;
    }
    void Apply(float eased, int loopIndex) override {
        // The angles are scaled before they become a quaternion, so 720 degrees makes two full
        // turns; a blend between the end rotations would see no turn at all. Each step starts
        // again from mStart, so rounding errors don't add up.
        const Quat turn = math::Euler(mBy * (eased + static_cast<float>(loopIndex)));
        // A turn on the right goes about the object's own axes. On the left it goes about the axes
        // of the space the rotation is given in: the world, or the parent for a local rotation.
        const Quat q = mLocalAxes ? mStart * turn : turn * mStart;
        if (mWorldRotation)
            mTransform->SetRotation(q);
        else
            mTransform->SetLocalRotation(q);
    }

private:
    Transform* mTransform;
    Vec3 mBy;
    bool mLocalAxes, mWorldRotation;
    Quat mStart{1, 0, 0, 0};
};

float WrapHalfTurn(float d) {
    // Into [-180, 180]: a half turn keeps the direction it was asked for, also when the
    // start angle read back from the rotation is a hair past 180.
    constexpr float kSlack = 1e-3f;
    // The remainder keeps its sign and stays within a full turn, so one correction is enough: 350
    // becomes -10, -270 becomes 90 and 540 becomes 180.
    d = std::fmod(d, 360.0f);
    if (d > 180.0f + kSlack) d -= 360.0f;
    if (d < -180.0f - kSlack) d += 360.0f;
    return d;
}

template <typename T>
std::shared_ptr<ValueTween<T>> MakeValue(std::function<T()> get, std::function<void(T)> set, T end,
                                         float duration) {
    auto core = std::make_shared<ValueTween<T>>(std::move(get), std::move(set), end);
    // A negative duration counts as 0.
    core->duration = std::max(duration, 0.0f);
    return core;
}

// Sets the target before the manager gets the core. Transform accessors hold a bare pointer, so
// the target is what Update has to go by when it asks whether the object is still there.
Tween OnTransform(Transform& t, std::shared_ptr<TweenCore> core) {
    core->SetTarget(&t);
    return Tweens::Adopt(std::move(core));
}

// The property's accessors are template arguments, so each lambda captures no more than
// std::function keeps in place: making a transform tween allocates its core alone.
using Vec3Get = Vec3 (Transform::*)() const;
using Vec3Set = void (Transform::*)(const Vec3&);

// One axis of a vector property.
template <Vec3Get get, Vec3Set set>
Tween Axis(Transform& t, float to, float duration, int axis) {
    Transform* p = &t;
    return OnTransform(t, MakeValue<float>([p, axis] { return (p->*get)()[axis]; },
                                           [p, axis](float v) {
                                               // Reads the whole vector again at each step and
                                               // replaces one component, so MoveX and MoveY can run
                                               // together on one Transform.
                                               Vec3 value = (p->*get)();
                                               value[axis] = v;
                                               (p->*set)(value);
                                           },
                                           to, duration));
}

template <Vec3Get get, Vec3Set set>
Tween Whole(Transform& t, const Vec3& to, float duration) {
    Transform* p = &t;
    // Writes all three components, so what other code does to this property during the tween is
    // overwritten at the next step.
    return OnTransform(t, MakeValue<Vec3>([p] { return (p->*get)(); },
                                          [p](Vec3 v) { (p->*set)(v); }, to, duration));
}

// The mode picks the axes or the route of the turn, while local picks which rotation is read and
// written; the two are independent.
Tween RotateEuler(Transform& t, const Vec3& euler, float duration, RotateMode mode, bool local) {
    if (mode == RotateMode::WorldAxisAdd || mode == RotateMode::LocalAxisAdd) {
        auto core =
            std::make_shared<AxisAddTween>(t, euler, mode == RotateMode::LocalAxisAdd, !local);
        core->duration = std::max(duration, 0.0f);
        return OnTransform(t, core);
    }
    Transform* p = &t;
    auto core = MakeValue<Vec3>(
        [p, local] { return local ? p->LocalEulerAngles() : p->EulerAngles(); },
        [p, local](Vec3 e) { local ? p->SetLocalEulerAngles(e) : p->SetEulerAngles(e); }, euler,
        duration);
    // Euler angles move one by one, so a half turn goes the way it was asked to.
    const bool fast = mode == RotateMode::Fast;
    core->change = [fast](const Vec3& start, const Vec3& end, bool relative) {
        // A relative end is the change already and is not wrapped, so 720 still makes two turns.
        if (relative) return end;
        Vec3 d = end - start;
        // From 350 to 10 the difference is -340. Fast wraps it to 20, the short way; otherwise the
        // -340 stands and the object turns back the long way.
        if (fast)
            for (int i = 0; i < 3; ++i) d[i] = WrapHalfTurn(d[i]);
        return d;
    };
    return OnTransform(t, core);
}

// Turns along the shorter arc between the two rotations, where RotateEuler moves three angles
// separately.
Tween RotateQuat(Transform& t, const Quat& to, float duration, bool local) {
    Transform* p = &t;
    return OnTransform(
        t,
        MakeValue<Quat>([p, local] { return local ? p->LocalRotation() : p->Rotation(); },
                        [p, local](Quat q) { local ? p->SetLocalRotation(q) : p->SetRotation(q); },
                        to, duration));
}

}  // namespace

// ---- global control ----

template <Tweenable T>
bool Tween::ChangeEndValue(const T& end) {
    // Null for a Tween without a core, and when T is not the exact type the tween was made with:
    // an int tween refuses a float end.
    auto* core = dynamic_cast<ValueTween<T>*>(mCore.get());
    // ChangeEnd comes last because it stores the new end, which must not happen when another test
    // refuses the call.
    if (!core || core->killed || core->parent || !core->ChangeEnd(end)) return false;
    core->started = false;  // the start is read again when it plays
    core->position = 0;
    core->delayElapsed = 0;
    core->complete = false;
    // Resumes a paused tween and, with complete cleared, lets one that had finished without being
    // killed run again.
    core->playing = true;
    return true;
}
// The template's body is in a .cpp file, so other files can link only to the types listed here. A
// new tweenable type needs a line here and one for Tweens::To.
template bool Tween::ChangeEndValue(const float&);
template bool Tween::ChangeEndValue(const int&);
template bool Tween::ChangeEndValue(const Vec2&);
template bool Tween::ChangeEndValue(const Vec3&);
template bool Tween::ChangeEndValue(const Vec4&);
template bool Tween::ChangeEndValue(const Color&);
template bool Tween::ChangeEndValue(const Quat&);

// Makes the manager and its hook ahead of the first tween. Calling it again finds the same entry
// and adds no second hook.
void Tweens::Init() {
    (void)Manager();
}

void Tweens::SetDefaultEase(Ease ease) {
    gDefaultEase = ease;
}

Ease Tweens::DefaultEase() {
    return gDefaultEase;
}

// The manager and the returned Tween share the core, so it keeps running when the caller drops the
// Tween.
Tween Tweens::Adopt(std::shared_ptr<TweenCore> core) {
    core->ease = gDefaultEase;
    Manager().Add(core);
    return Tween(std::move(core));
}

// Returns how many tweens were killed; a null target matches nothing and gives 0.
int Tweens::Kill(const Object* target, bool complete) {
    TweenManager* m = ExistingManager();
    if (!m || !target) return 0;
    int n = 0;
    m->ForEachLive([&](TweenCore& t) {
        if (!t.Matches(target)) return;
        t.Kill(complete);
        ++n;
    });
    return n;
}

int Tweens::Complete(const Object* target) {
    TweenManager* m = ExistingManager();
    if (!m || !target) return 0;
    int n = 0;
    m->ForEachLive([&](TweenCore& t) {
        // An endless tween has no end to jump to, and one already complete is left out so the
        // count covers only those finished by this call.
        if (!t.Matches(target) || t.IsEndless() || t.complete) return;
        t.Complete();
        ++n;
    });
    return n;
}

bool Tweens::IsTweening(const Object* target) {
    TweenManager* m = ExistingManager();
    if (!m || !target) return false;
    bool found = false;
    // Paused tweens count too, as do finished ones that were not killed: playing and complete are
    // not looked at.
    m->ForEachLive([&](TweenCore& t) { found = found || (t.Matches(target) && t.TargetAlive()); });
    return found;
}

int Tweens::KillAll(bool complete) {
    TweenManager* m = ExistingManager();
    if (!m) return 0;
    int n = 0;
    // The walk fixes its count at the start, so tweens made by callbacks during the kill survive
    // it.
    m->ForEachLive([&](TweenCore& t) {
        t.Kill(complete);
        ++n;
    });
    return n;
}

int Tweens::PlayingCount() {
    TweenManager* m = ExistingManager();
    if (!m) return 0;
    int n = 0;
    // Unlike IsTweening, leaves out paused and completed tweens.
    m->ForEachLive([&](TweenCore& t) { n += t.playing && !t.complete ? 1 : 0; });
    return n;
}

// ---- makers ----

template <Tweenable T>
Tween Tweens::To(std::function<T()> getter, std::function<void(T)> setter, T end, float duration) {
    return Adopt(MakeValue<T>(std::move(getter), std::move(setter), end, duration));
}

template Tween Tweens::To<float>(std::function<float()>, std::function<void(float)>, float, float);
template Tween Tweens::To<int>(std::function<int()>, std::function<void(int)>, int, float);
template Tween Tweens::To<Vec2>(std::function<Vec2()>, std::function<void(Vec2)>, Vec2, float);
template Tween Tweens::To<Vec3>(std::function<Vec3()>, std::function<void(Vec3)>, Vec3, float);
template Tween Tweens::To<Vec4>(std::function<Vec4()>, std::function<void(Vec4)>, Vec4, float);
template Tween Tweens::To<Color>(std::function<Color()>, std::function<void(Color)>, Color, float);
template Tween Tweens::To<Quat>(std::function<Quat()>, std::function<void(Quat)>, Quat, float);

// Getter and setter must name the same space; a world position written back as a local one would
// make a child of a moved parent jump.
Tween Tweens::Move(Transform& t, const Vec3& to, float d) {
    return Whole<&Transform::Position, &Transform::SetPosition>(t, to, d);
}
Tween Tweens::MoveX(Transform& t, float to, float d) {
    return Axis<&Transform::Position, &Transform::SetPosition>(t, to, d, 0);
}
Tween Tweens::MoveY(Transform& t, float to, float d) {
    return Axis<&Transform::Position, &Transform::SetPosition>(t, to, d, 1);
}
Tween Tweens::MoveZ(Transform& t, float to, float d) {
    return Axis<&Transform::Position, &Transform::SetPosition>(t, to, d, 2);
}
Tween Tweens::LocalMove(Transform& t, const Vec3& to, float d) {
    return Whole<&Transform::LocalPosition, &Transform::SetLocalPosition>(t, to, d);
}
Tween Tweens::LocalMoveX(Transform& t, float to, float d) {
    return Axis<&Transform::LocalPosition, &Transform::SetLocalPosition>(t, to, d, 0);
}
Tween Tweens::LocalMoveY(Transform& t, float to, float d) {
    return Axis<&Transform::LocalPosition, &Transform::SetLocalPosition>(t, to, d, 1);
}
Tween Tweens::LocalMoveZ(Transform& t, float to, float d) {
    return Axis<&Transform::LocalPosition, &Transform::SetLocalPosition>(t, to, d, 2);
}
Tween Tweens::Scale(Transform& t, const Vec3& to, float d) {
    return Whole<&Transform::LocalScale, &Transform::SetLocalScale>(t, to, d);
}
Tween Tweens::ScaleX(Transform& t, float to, float d) {
    return Axis<&Transform::LocalScale, &Transform::SetLocalScale>(t, to, d, 0);
}
Tween Tweens::ScaleY(Transform& t, float to, float d) {
    return Axis<&Transform::LocalScale, &Transform::SetLocalScale>(t, to, d, 1);
}
Tween Tweens::ScaleZ(Transform& t, float to, float d) {
    return Axis<&Transform::LocalScale, &Transform::SetLocalScale>(t, to, d, 2);
}
Tween Tweens::Rotate(Transform& t, const Vec3& euler, float d, RotateMode mode) {
    return RotateEuler(t, euler, d, mode, false);
}
Tween Tweens::LocalRotate(Transform& t, const Vec3& euler, float d, RotateMode mode) {
    return RotateEuler(t, euler, d, mode, true);
}
Tween Tweens::RotateQuaternion(Transform& t, const Quat& to, float d) {
    return RotateQuat(t, to, d, false);
}
Tween Tweens::LocalRotateQuaternion(Transform& t, const Quat& to, float d) {
    return RotateQuat(t, to, d, true);
}

Tween Tweens::LookAt(Transform& t, const Vec3& worldPoint, float d, const Vec3& up) {
    Transform* p = &t;
    // The identity rotation is a filler that Startup replaces with the result of endAtStart.
    auto core = MakeValue<Quat>([p] { return p->Rotation(); }, [p](Quat q) { p->SetRotation(q); },
                                Quat(1, 0, 0, 0), d);
    // The direction is taken once, from where the object stands when the tween starts; moving it
    // later does not change the aim.
    core->endAtStart = [p, worldPoint, up] {
        const Vec3 dir = worldPoint - p->Position();
        // A point at the object's own position gives no direction, so the object keeps its
        // rotation.
        return glm::length(dir) > 1e-6f ? math::LookRotation(dir, up) : p->Rotation();
    };
    return OnTransform(t, core);
}

engine::Sequence Tweens::Sequence() {
    // The qualified name is needed, since plain Sequence in this body would name the function
    // itself.
    return engine::Sequence();
}

}  // namespace engine
