/*
 * Runs a racer as a set of named stages plus one eased speed. On a tick the stage machine updates
 * first, its callbacks set DestSpeed, and the racer then moves along local x at CurSpeed.
 * Collisions go through OnHit, which forces an impact or finish stage, and a completed jump or
 * impact clip leads back to Rush. The stages share two slots, one delayed speed and one clip
 * handler, so a new request replaces the pending one.
 */
#include "activities/race/P008Ani.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "activities/race/P008Obstacle.h"
#include "engine/core/Random.h"
#include "engine/fx/Fx.h"
#include "engine/physics/Physics.h"
#include "framework/media/Common.h"
#include "framework/util/ToolUtils.h"

ENGINE_REGISTER(P008Ani)

using engine::Vec3;
using engine::WrapMode;
using Tarvex::Stage;

void P008Ani::Describe(engine::TypeBuilder<P008Ani>& t) {
    t.Setting("Acc", &P008Ani::Acc)
        .Setting("CurSpeed", &P008Ani::CurSpeed)
        .Setting("DestSpeed", &P008Ani::DestSpeed)
        .Setting("DefaultSpeed", &P008Ani::DefaultSpeed)
        .Method("OnSetMoveSpeed", &P008Ani::OnSetMoveSpeed)
        .Method("WaitSpeed", &P008Ani::WaitSpeed);
}

// These strings are the stage machine's keys: InitStage registers under them and SetStage asks by
// them, so each must stay unique.
const char* P008Ani::StageName(PonyStage stage) {
    switch (stage) {
        case PonyStage::Ready:
            return "Ready";
        case PonyStage::Rush:
            return "Rush";
        case PonyStage::Jump:
            return "Jump";
        case PonyStage::Impact_CloudObs:
            return "Impact_CloudObs";
        case PonyStage::Impact_ParticleObs:
            return "Impact_ParticleObs";
        case PonyStage::Impact_FenceObs:
            return "Impact_FenceObs";
        case PonyStage::Finish:
            return "Finish";
        case PonyStage::Ranking:
            return "Ranking";
    }
    return "None";
}

float P008Ani::EaseSpeed(float cur, float dest, float dt, float acc) {
    if (std::fabs(cur - dest) <= 0.001f) return cur;
    // A long frame must not throw the speed past its target.
    cur += (dest - cur) * std::min(dt * acc, 1.0f);
    // Then a linear step, so the last stretch does not creep.
    const float step = acc * dt;
    if (cur < dest)
        cur = std::min(cur + step, dest);
    else
        cur = std::max(cur - step, dest);
    return cur;
}

void P008Ani::SuperAwake() {
    Animal::SuperAwake();
    InitObsTestCollider();
    InitRigidbody();
    InitStage();
}

void P008Ani::InitObsTestCollider() {
    engine::GameObject* child =
        ToolUtils::FindGameObjectByNameInAllChildren(&GetGameObject(), "location_select");
    // Without that child the racer has no test collider and ObsTestCollider() returns null.
    if (child == nullptr) return;
    mObsTestCollider = child->AddComponent<engine::BoxCollider>();
    mObsTestCollider->Center = Vec3(0.241f, 0, 0.288f);
    mObsTestCollider->Size = Vec3(1.227f, 1, 0.413f);
}

void P008Ani::InitRigidbody() {
    // The physics never moves a racer; the body is there so its collisions are told.
    auto* body = GetGameObject().AddComponent<engine::Rigidbody>();
    body->SetUseGravity(false);
    body->SetConstraints(engine::RigidbodyConstraints::FreezeAll);
}

void P008Ani::InitStage() {
    // The callbacks are pointers to virtual methods, so a call through them reaches a subclass's
    // override, such as P008AI's OnRushUpdate, though the base is named here.
    auto add = [this](PonyStage stage, void (P008Ani::*enter)(Stage&),
                      void (P008Ani::*update)(Stage&), void (P008Ani::*exit)(Stage&)) {
        mStagePer.Add(
            StageName(stage), [this, enter](Stage& s) { (this->*enter)(s); },
            [this, update](Stage& s) { (this->*update)(s); },
            [this, exit](Stage& s) { (this->*exit)(s); });
    };
    add(PonyStage::Ready, &P008Ani::OnReadyEnter, &P008Ani::OnReadyUpdate, &P008Ani::OnReadyExit);
    add(PonyStage::Jump, &P008Ani::OnJumpEnter, &P008Ani::OnJumpUpdate, &P008Ani::OnJumpExit);
    add(PonyStage::Rush, &P008Ani::OnRushEnter, &P008Ani::OnRushUpdate, &P008Ani::OnRushExit);
    add(PonyStage::Finish, &P008Ani::OnFinishEnter, &P008Ani::OnFinishUpdate,
        &P008Ani::OnFinishExit);
    add(PonyStage::Impact_CloudObs, &P008Ani::OnImpact_CloudObsEnter,
        &P008Ani::OnImpact_CloudObsUpdate, &P008Ani::OnImpact_CloudObsExit);
    add(PonyStage::Impact_FenceObs, &P008Ani::OnImpact_FenceObsEnter,
        &P008Ani::OnImpact_FenceObsUpdate, &P008Ani::OnImpact_FenceObsExit);
    add(PonyStage::Impact_ParticleObs, &P008Ani::OnImpact_ParticleObsEnter,
        &P008Ani::OnImpact_ParticleObsUpdate, &P008Ani::OnImpact_ParticleObsExit);
    add(PonyStage::Ranking, &P008Ani::OnRankingEnter, &P008Ani::OnRankingUpdate,
        &P008Ani::OnRankingExit);
    // Asked for last, since the stage has to be registered before it can be requested by name.
    SetStage(PonyStage::Ready, false);
}

// A forced request first opens the running stage's lock; an unforced one leaves the lock as it is.
// Impacts and the finish force their way in, a jump waits for the rush to allow it.
void P008Ani::SetStage(PonyStage stage, bool isForce) {
    if (isForce)
        if (Stage* cur = mStagePer.GetCurStageInstance()) cur->AllowSwitchStage = true;
    mStagePer.SetNextStage(StageName(stage));
}

void P008Ani::OnTick() {
    Entity::OnTick();
    // Stages go before the movement, so a speed set in this update is already eased toward in the
    // same frame.
    mStagePer.Update(engine::Time::DeltaTime());
    Moving();
}

void P008Ani::Moving() {
    const float dt = engine::Time::DeltaTime();
    CurSpeed = EaseSpeed(CurSpeed, DestSpeed, dt, Acc);
    if (CurSpeed > 0.001f) {
        engine::Transform& t = GetTransform();
        Vec3 p = t.LocalPosition();
        p.x += CurSpeed * dt;
        t.SetLocalPosition(p);
    }
}

void P008Ani::SetMoveSpeed(float delay, float speed) {
    // Cancelling first keeps one delayed speed at most, which is why a single cached value is
    // enough. An immediate speed also drops a delayed one that would overwrite it later.
    CancelInvoke("OnSetMoveSpeed");
    if (delay > 0.01f) {
        mMoveSpeedChache = speed;
        Invoke("OnSetMoveSpeed", delay);
    } else {
        DestSpeed = speed;
    }
}

void P008Ani::SpeedFor(float s, float d) {
    // The order matters: the immediate call cancels what is pending, so made second it would
    // cancel the return to the default. A pickup with a default of 2 gives 2.2 now and 2 after a
    // second.
    SetMoveSpeed(0, s);
    SetMoveSpeed(d, DefaultSpeed);
}

void P008Ani::OnceCompleted(std::function<void()> handler) {
    RemoveCompleted();
    mCompletedToken = OnAnimationCompleted.Add(
        [this, handler = std::move(handler)] {
            // The handler may play another clip and wait again: take this one off first.
            const auto keep = handler;
            // The removal may free this closure together with its captured handler, hence the
            // local copy to call afterwards. Removing after the call would instead take off a
            // handler that the call had just added.
            RemoveCompleted();
            keep();
        },
        this);
}

void P008Ani::RemoveCompleted() {
    if (mCompletedToken != 0) OnAnimationCompleted.Remove(mCompletedToken);
    mCompletedToken = 0;
}

void P008Ani::Rush() {
    if (mIsRushing) return;
    mIsRushing = true;
    SetMoveSpeed(0, kRushFactor * DefaultSpeed);
    if (mSpeedUpPsEffect) mSpeedUpPsEffect->Play();
}

void P008Ani::StopRush() {
    // The guard matters to impacts outside a rush: without it each call would reset the speed and
    // drop a pending change.
    if (!mIsRushing) return;
    mIsRushing = false;
    SetMoveSpeed(0, DefaultSpeed);
    if (mSpeedUpPsEffect) mSpeedUpPsEffect->Stop();
}

void P008Ani::BreakRush() {
    // Raised before the flag is cleared, so listeners can still see through IsRushing() whether a
    // rush was on.
    OnBreakRush.Raise(this);
    StopRush();
}

void P008Ani::InitSpeedUpEffect() {
    engine::GameObject* pos =
        ToolUtils::FindGameObjectByNameInAllChildren(&GetGameObject(), "Epos11");
    if (pos == nullptr) return;
    mSpeedUpPsEffect = Common::ShowParticles("SpeedUp", pos, 0);
    // The effect is created once and kept stopped; Rush() plays it and StopRush() stops it again.
    if (mSpeedUpPsEffect) mSpeedUpPsEffect->Stop();
}

void P008Ani::OnCollisionEnter(const engine::Collision& collision) {
    if (collision.gameObject != nullptr) OnHit(*collision.gameObject);
}

// Tells a pickup and the finish line by object name and an obstacle by its component; anything
// else is ignored.
void P008Ani::OnHit(engine::GameObject& other) {
    if (other.Name() == kPickupName) {
        engine::Object::Destroy(&other);
        // Several of the racer's colliders may touch the same pickup in one step.
        if (mIsRushing || mLastPickup.Get() == &other) return;
        mLastPickup = &other;
        engine::Log::Info(std::to_string(Key()) + "  加速！！！");
        // A refused boost costs only the speed: the pickup is already destroyed and OnGetSpeedUp
        // is raised either way.
        if (CanSpeedUp()) SpeedFor(kPickupFactor * DefaultSpeed, 1);
        OnGetSpeedUp.Raise(this);
        return;
    }
    if (other.Name() == kFinishName) {
        SetStage(PonyStage::Finish, true);
        return;
    }
    auto* obs = other.GetComponent<P008Obstacle>();
    if (obs == nullptr || mLastObstacle.Get() == &other) return;
    mLastObstacle = &other;
    obs->OnLeaveMap();
    // An obstacle without a row has left the map by now but causes no impact stage.
    if (obs->Template == nullptr) return;
    // Stored before the stage is requested, because the impact's enter callback looks up its clip
    // by this key.
    mTargetObsKey = obs->Template->key;
    // The numbers must agree with P008ObstacleGenerator, which picks the obstacle's component by
    // the same Type.
    switch (obs->Template->Type) {
        case 3:
            SetStage(PonyStage::Impact_CloudObs, true);
            break;
        case 2:
            SetStage(PonyStage::Impact_ParticleObs, true);
            break;
        case 1:
            SetStage(PonyStage::Impact_FenceObs, true);
            break;
        default:
            break;
    }
}

// ---------------------------------------------------------------- stages

void P008Ani::OnReadyEnter(Stage&) {
    PlayAnimation("A_idle", WrapMode::Loop, 0, 0.9f);
}

void P008Ani::OnReadyExit(Stage&) {
    // With a default of 2, a racer starts at a target between 1.5 and 2.5 and takes up the default
    // after three seconds.
    SpeedFor(DefaultSpeed + engine::Random::Range(-0.5f, 0.5f), 3);
}

void P008Ani::OnRushEnter(Stage& s) {
    // Locked until OnRushUpdate has counted kRushLock seconds, so only a forced request ends a
    // rush sooner. An override of OnRushUpdate has to call the base, or the lock stays shut.
    s.AllowSwitchStage = false;
    PlayAnimation("A_run", WrapMode::Loop, 0.15f, 0.9f);
}

void P008Ani::OnRushUpdate(Stage& s) {
    if (s.TickTime > kRushLock) s.AllowSwitchStage = true;
}

void P008Ani::OnJumpEnter(Stage&) {
    DestSpeed = 0;
    PlayAnimation("A_jump", WrapMode::Loop, 0.15f, 0.9f);
    OnceCompleted([this] { SetStage(PonyStage::Rush, false); });
}

void P008Ani::OnJumpUpdate(Stage&) {
    // Set again on each update because a delayed speed still pending from before the jump may have
    // changed it.
    DestSpeed = 0;
    Invoke("WaitSpeed", kJumpWait);
}

void P008Ani::OnJumpExit(Stage&) {
    // A jump can be forced out before its clip completes; a handler left behind would answer a
    // later clip and ask for Rush.
    RemoveCompleted();
    // Back to the racer's own speed, whatever its default; the landing calls still due
    // would otherwise undo an impact met right after the jump.
    CancelInvoke("WaitSpeed");
    DestSpeed = CruiseSpeed();
}

void P008Ani::OnImpact_CloudObsEnter(Stage& s) {
    s.AllowSwitchStage = false;
}

void P008Ani::OnImpact_CloudObsUpdate(Stage&) {
    // Forces its way past the lock set on entry, so a cloud lasts until its first update and
    // leaves both speed and rush untouched.
    SetStage(PonyStage::Rush, true);
}

void P008Ani::ImpactOf(const std::string& clipKey, float factor, bool stopLater) {
    // Has to come before the impact speed is set, since ending a rush sets the default speed.
    BreakRush();
    if (Stage* cur = mStagePer.GetCurStageInstance()) cur->AllowSwitchStage = false;
    const auto* row = game_model::P008ObstacleTemplate::Tem(clipKey);
    if (row != nullptr && !row->PonyAni.empty())
        PlayAnimation(row->PonyAni, WrapMode::Loop, 0.15f, 0.9f);
    SetMoveSpeed(0, factor * DefaultSpeed);
    // With a default of 2, a fence gives a target of 0.6 for a second and then 0, while particles
    // hold 1.2 until the clip completes.
    if (stopLater) SetMoveSpeed(1, 0);
    OnceCompleted([this] {
        SetStage(PonyStage::Rush, true);
        // Also cancels the delayed stop if the clip completes within that second; otherwise the
        // racer would halt in the middle of its run.
        SetMoveSpeed(0, DefaultSpeed);
    });
}

void P008Ani::OnImpact_ParticleObsEnter(Stage&) {
    ImpactOf(mTargetObsKey, kParticleFactor, false);
}

void P008Ani::OnImpact_ParticleObsExit(Stage&) {
    // The waiting handler forces Rush, so left in place it could pull the racer out of a locked
    // stage such as Finish.
    RemoveCompleted();
}

void P008Ani::OnImpact_FenceObsEnter(Stage&) {
    ImpactOf(mTargetObsKey, kFenceFactor, true);
}

void P008Ani::OnImpact_FenceObsExit(Stage&) {
    RemoveCompleted();
}

void P008Ani::OnFinishEnter(Stage& s) {
    OnFinish.Raise(this);
    s.AllowSwitchStage = false;
    // Drops any delayed speed as well, so a fence met just before the line cannot stop the racer
    // past it.
    SetMoveSpeed(0, DefaultSpeed);
    PlayAnimation("A_jump_idle", WrapMode::Loop, 0.15f, 0.9f);
}

void P008Ani::OnRankingEnter(Stage& s) {
    s.AllowSwitchStage = false;
    SetMoveSpeed(0, 0);
    // Clearing the target alone would let the racer glide on while the speed eased down; this
    // halts it at once.
    CurSpeed = 0;
}
