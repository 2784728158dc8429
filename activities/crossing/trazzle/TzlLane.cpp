/*
 * Fills a lane with movers and drives them from one end to the other, over and over. Begin draws
 * direction, speed and count, then takes each mover from the pool, or builds it when the lane has
 * no pool, and Update moves them all. Because Begin overwrites the settings it draws from, Start
 * saves them first and Restart puts them back before a reused lane draws again. ParkMovingObjects
 * must empty the lane before such a Restart, and OnDestroy removes movers that are still out.
 */
#include "activities/crossing/trazzle/TzlLane.h"

#include <cmath>

#include "activities/crossing/trazzle/TzlGameController.h"
#include "activities/crossing/trazzle/TzlLaneObjects.h"
#include "engine/anim/Anim.h"
#include "engine/scene/SceneModule.h"

ENGINE_REGISTER(Trazzle::TzlLane)

namespace Trazzle {

using engine::Vec3;

void TzlLane::Describe(engine::TypeBuilder<TzlLane>& t) {
    t.Setting("laneStart", &TzlLane::laneStart)
        .Setting("laneEnd", &TzlLane::laneEnd)
        .Setting("movingObjects", &TzlLane::movingObjects)
        .Setting("movingObjectsNumber", &TzlLane::movingObjectsNumber)
        .Setting("minimumObjectGap", &TzlLane::minimumObjectGap)
        .Setting("moveSpeed", &TzlLane::moveSpeed)
        .Setting("moveDirection", &TzlLane::moveDirection)
        .Setting("randomDirection", &TzlLane::randomDirection)
        .Setting("forceReverse", &TzlLane::forceReverse)
        .Setting("moveDelay", &TzlLane::moveDelay)
        .Setting("warningEffect", &TzlLane::warningEffect)
        .Setting("warningTime", &TzlLane::warningTime);
}

void TzlLane::Start() {
    mSpeedRange = moveSpeed;
    mDirection = moveDirection;
    mWarningShown = warningEffect && warningEffect->ActiveSelf();
    Begin();
}

// Begin narrows moveSpeed.x to the drawn speed and may turn moveDirection to -1. Without this
// reset, a range of 0.5 to 1 that drew 0.8 would next draw from 0.8 to 1, and a reversed lane
// would stay reversed. It relies on Start having saved the values.
void TzlLane::Restart() {
    moveSpeed = mSpeedRange;
    moveDirection = mDirection;
    if (warningEffect && warningEffect->ActiveSelf() != mWarningShown)
        warningEffect->SetActive(mWarningShown);
    Begin();
}

void TzlLane::Begin() {
    // forceReverse comes before the random draw. The draw can only turn a lane to -1, so a
    // template already set to -1 keeps that direction.
    if (forceReverse)
        moveDirection = -1;
    else if (randomDirection && engine::Random::Value() > 0.5f)
        moveDirection = -1;
    moveSpeed.x = engine::Random::Range(moveSpeed.x, moveSpeed.y);
    // Rounds down, so a draw of 2.7 gives two movers and one below 1 gives none; share is then set
    // to 0 to avoid dividing by zero.
    const int n =
        int(std::floor(engine::Random::Range(movingObjectsNumber.x, movingObjectsNumber.y)));
    const Vec3 p = GetTransform().Position();
    const Vec3 s = p + laneStart, e = p + laneEnd;
    const float share = n > 0 ? glm::length(laneStart - laneEnd) / float(n) : 0;
    // Clearing only forgets the references. Movers from an earlier pass must have been handed back
    // already, or nothing here could park or destroy them.
    movingObjectsList.clear();
    mKept.clear();
    if (!movingObjects.empty())
        for (int i = 0; i < n; ++i) {
            const int kind = engine::Random::Range(0, int(movingObjects.size()));
            bool kept = false;
            engine::GameObject* go = pool ? pool->TakeClone(movingObjects[size_t(kind)], kept)
                                          : engine::Instantiate(movingObjects[size_t(kind)].path);
            // Skipping before both pushes keeps movingObjectsList and mKept matched index by
            // index.
            if (go == nullptr) continue;
            movingObjectsList.push_back(go);
            mKept.push_back(kept);
            engine::Transform& t = go->GetTransform();
            t.SetPosition(s);
            t.LookAt(e);
            // Each mover gets an equal share of the lane and shifts at random inside it. On a lane
            // 14 long with two movers and a gap of 1, share is 7 and extra at most 6: the first
            // stands at 0 to 6 and the second at 7 to 13, never closer than 1. LookAt(e) has to
            // come first, as Forward gives the direction along the lane.
            const float extra =
                engine::Random::Range(0.0f, std::max(0.0f, share - minimumObjectGap));
            t.SetPosition(s + t.Forward() * (float(i) * share + extra));
        }
    // Kept objects draw their colours now, as new ones do on their first frame.
    for (size_t k = 0; k < movingObjectsList.size(); ++k)
        if (mKept[k]) Rearm(*movingObjectsList[k]);
    for (auto& ref : movingObjectsList) {
        engine::Transform& t = ref->GetTransform();
        if (moveDirection == 1) {
            // With a delay, the pass begins after a wait, so the spread is dropped and the movers
            // start at their entry end.
            if (moveDelay > 0) t.SetPosition(s);
            t.LookAt(e);
        } else {
            if (moveDelay > 0) t.SetPosition(e);
            t.LookAt(s);
        }
        if (auto* clips = ref->GetComponent<engine::Animation>()) {
            clips->Play();
            // Clips play at the drawn speed, so a faster mover also animates faster.
            for (const auto& state : clips->States()) state->SetSpeed(moveSpeed.x);
        }
    }
    moveDelayCount = moveDelay;
}

// The list is emptied after the handover, so a later OnDestroy of this lane cannot destroy movers
// that the pool now holds.
void TzlLane::ParkMovingObjects() {
    for (auto& ref : movingObjectsList) {
        if (!ref) continue;
        if (pool)
            pool->ParkClone(*ref);
        else
            engine::Object::Destroy(ref.Get());
    }
    movingObjectsList.clear();
    mKept.clear();
}

void TzlLane::Update() {
    const float dt = engine::Time::DeltaTime();
    const Vec3 p = GetTransform().Position();
    const Vec3 s = p + laneStart, e = p + laneEnd;
    for (auto& ref : movingObjectsList) {
        if (!ref) continue;
        engine::GameObject& go = *ref;
        // One count serves the whole lane: while it is above zero the movers are hidden, and the
        // warning appears once less than warningTime is left.
        if (moveDelayCount > 0) {
            if (go.ActiveSelf()) go.SetActive(false);
            if (moveDelayCount < warningTime && warningEffect && !warningEffect->ActiveSelf())
                warningEffect->SetActive(true);
            moveDelayCount -= dt;
            continue;
        }
        if (!go.ActiveSelf()) go.SetActive(true);
        if (warningEffect && warningEffect->ActiveSelf()) warningEffect->SetActive(false);
        engine::Transform& t = go.GetTransform();
        const Vec3 goal = moveDirection == 1 ? e : s;
        const Vec3 d = goal - t.Position();
        const float dist = glm::length(d);
        const float step = moveSpeed.x * dt;
        // Landing exactly on the goal prevents overshoot and lets the arrival test below succeed.
        // It also covers a distance of zero, which would otherwise be a divisor.
        t.SetPosition(step >= dist ? goal : t.Position() + d * (step / dist));
        if (glm::length(goal - t.Position()) < 0.00001f) {
            t.SetPosition(moveDirection == 1 ? s : e);
            t.LookAt(goal);
            moveDelayCount = moveDelay;
        }
    }
}

void TzlLane::OnDestroy() {
    // The moving objects stand at the scene root; they go with their lane.
    for (auto& ref : movingObjectsList)
        if (ref) engine::Object::Destroy(ref.Get());
    movingObjectsList.clear();
}

}  // namespace Trazzle
