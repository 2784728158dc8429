/*
 * Times the puppy's answer to each ball so that its swing ends as the ball arrives. HitBall takes
 * the flight's duration, PlanFor divides it into running, waiting and swinging, and the coroutine
 * Meet plays the plan out and ends in HitBallBack. There the hit is counted, the listener says
 * whether it was the last, and the ball is sent back. Init has to run once before play, as it
 * hooks up the return to sitting after a swing.
 */
#include "activities/ballhit/P006Dog.h"

#include <algorithm>
#include <cmath>

#include "activities/ballhit/P006Ball.h"
#include "engine/core/Random.h"
#include "engine/tween/Tween.h"

ENGINE_REGISTER(P006Dog)

using engine::Vec3;
using engine::WrapMode;

void P006Dog::Describe(engine::TypeBuilder<P006Dog>& t) {
    t.Method("OnRunToDestion", &P006Dog::OnRunToDestion);
}

// Both branches give hitAt as the duration, or kSwing if that is longer. For 1.4 seconds, 1.0 is
// left to move: dx 0.8 runs 0.4 and waits 0.6, while dx 3 would need 1.5 and is cut to 1.0.
P006Dog::Plan P006Dog::PlanFor(float dx, float duration) {
    Plan p;
    // A flight shorter than the swing leaves no time to move: the puppy swings at once.
    const float move = std::max(0.0f, duration - kSwing);
    const float reach = std::abs(dx);
    if (reach <= kLeanReach) {
        p.lean = true;
        // The angle grows with the distance and keeps its sign: dx 0.1 leans 22.5 degrees, dx -0.2
        // leans -45.
        p.leanDegrees = dx / kLeanReach * kLeanDegrees;
        p.wait = move;
        p.hitAt = move + kSwing;
        return p;
    }
    p.run = reach * kRunSecondsPerUnit;
    if (p.run > move) {
        p.run = move;
        p.wait = 0;
    } else {
        p.wait = move - p.run;
    }
    // A run that was cut short covers more ground per second, so its clip plays faster to match: 3
    // units in 1.0 second gives 1.5, an uncut run 1. The check avoids dividing by zero when there
    // is no time to run.
    p.clipSpeed = p.run > 0 ? reach / p.run * kRunSecondsPerUnit : 1.0f;
    p.hitAt = p.run + p.wait + kSwing;
    return p;
}

void P006Dog::Init() {
    CurShadowType = ShadowType::None;
    PlayAnimation("B_sit_high", WrapMode::Loop, 0.15f, 0.9f);
    OnAnimationCompletedWithName.Add(
        [this](const std::string& name, Entity*, int) { OnDogAniCompleted(name); }, this);
}

// Meet leaves the puppy in A_play; this is what sits it down again.
void P006Dog::OnDogAniCompleted(const std::string& name) {
    if (name == "A_play") PlayAnimation("B_sit_high", WrapMode::Loop, 0.3f, 0.9f);
}

void P006Dog::HitBall(float duration, P006Ball* ball) {
    if (ball == nullptr) return;
    // A meeting still under way is dropped, or it would later send a ball back as well.
    if (mMeetingRunning) StopCoroutine(mMeeting);
    Vec3 h = GetTransform().Position();
    const float dx = ball->TargetPos.x - h.x;
    // Only x is taken from the ball, so the puppy keeps its own height and depth and moves purely
    // sideways.
    h.x = ball->TargetPos.x;
    mMeetingRunning = true;
    mMeeting = StartCoroutine(Meet(PlanFor(dx, duration), h, dx > 0, engine::Ref<P006Ball>(ball)));
}

engine::Coroutine P006Dog::Meet(Plan plan, Vec3 hitPoint, bool toPlusX,
                                engine::Ref<P006Ball> ball) {
    engine::Transform& t = GetTransform();
    if (plan.lean) {
        co_await engine::WaitForSeconds(plan.wait);
        PlayAnimation("A_play", WrapMode::Loop, 0.15f, 0.8f);
        engine::Tweens::LocalRotate(t, Vec3(0, 180, plan.leanDegrees), kSwing)
            .SetEase(engine::Ease::Linear);
        co_await engine::WaitForSeconds(kSwing);
        // The lean is ended before the puppy straightens up, so two rotations do not pull at once.
        // The small step to the landing point comes after the swing here, whereas a run covers it
        // beforehand.
        engine::Tweens::Kill(&t);
        engine::Tweens::LocalRotate(t, Vec3(0, 180, 0), 0.2f).SetEase(engine::Ease::Linear);
        engine::Tweens::Move(t, hitPoint, 0.2f).SetEase(engine::Ease::Linear);
    } else {
        PlayAnimation("A_run", WrapMode::Loop, 0.15f, 0.8f);
        AnimationSpeed(plan.clipSpeed);
        if (plan.run > 0) {
            engine::Tweens::Move(t, hitPoint, plan.run).SetEase(engine::Ease::Linear);
            engine::Tweens::LocalRotate(t, Vec3(0, toPlusX ? 90.0f : -90.0f, 0), 0.3f);
            co_await engine::WaitForSeconds(plan.run);
        }
        // The wait ends on a frame, not exactly with the tween, so the position is set outright.
        // This also brings the puppy to the point when the plan has no time for a run.
        engine::Tweens::Kill(&t);
        t.SetPosition(hitPoint);
        engine::Tweens::LocalRotate(t, Vec3(0, 180, 0), 0.3f);
        AnimationSpeed(1);
        PlayAnimation("A_play", WrapMode::Loop, 0.3f, 0.9f);
        co_await engine::WaitForSeconds(plan.wait);
        PlayAnimation("A_play", WrapMode::Loop, 0.15f, 0.8f);
        co_await engine::WaitForSeconds(kSwing);
    }
    // Cleared before the ball goes back, so a HitBall call made from there does not try to stop
    // this coroutine from inside itself.
    mMeetingRunning = false;
    HitBallBack(ball);
}

void P006Dog::HitBallBack(const engine::Ref<P006Ball>& ball) {
    ++mHitBallTimes;
    // Without a listener the hit does not count as the last and the rally goes on. A hit is
    // counted even if the ball is gone by now.
    const bool isLast = OnHitBall.Raise(mHitBallTimes).value_or(false);
    if (!ball) return;
    const float x = engine::Random::Range(-kReturnSpread, kReturnSpread);
    const engine::Ref<P006Ball> b = ball;
    ball->DogHitBall(
        [b](engine::GameObject*) {
            if (b) b->Restart();
        },
        Vec3(x, kReturnY, kReturnZ), isLast);
}

void P006Dog::RunToDestion(float delay, Vec3 posInWorld, ED_Void callback) {
    // Invoke passes only a name, so the target and callback wait in fields; a later call replaces
    // them.
    mDestPos = posInWorld;
    mCallbakc = std::move(callback);
    Invoke("OnRunToDestion", delay);
}

void P006Dog::OnRunToDestion() {
    PlayAnimation("A_run", WrapMode::Loop, 0.15f, 0.9f);
    engine::Transform& t = GetTransform();
    const float dist = glm::length(mDestPos - t.Position());
    const engine::Ref<P006Dog> self(this);
    auto arrive = [self] {
        if (!self) return;
        if (self->mCallbakc) self->mCallbakc();
        engine::Tweens::LocalRotate(self->GetTransform(), Vec3(0, 180, 0), 0.3f)
            .SetEase(engine::Ease::Linear);
        self->DelayPlayAnimation(0.15f, "A_idle", WrapMode::Loop);
    };
    // Already there: arriving directly avoids a move of no length and a look in no direction.
    // Otherwise the time follows from the distance, 3.8 units taking 2 seconds.
    if (dist < 1e-4f) {
        arrive();
        return;
    }
    engine::Tweens::Move(t, mDestPos, dist / kEndRunSpeed)
        .SetEase(engine::Ease::Linear)
        .OnComplete(arrive);
    engine::Tweens::LookAt(t, mDestPos, 0.3f);
}
