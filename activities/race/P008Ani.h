#pragma once
// A racer: a puppy with its own stage machine and an eased speed. Every stage sets the
// speed it wants; every frame the current speed eases toward it and carries the racer
// along its parent's +x. Pickups, obstacles and the finish line switch its stages.
#include <functional>
#include <string>

#include "engine/core/Core.h"
#include "framework/util/StagePerformer.h"
#include "game_model/Animal.h"

namespace engine {
class BoxCollider;
class ParticleSystem;
}  // namespace engine

class P008Ani : public game_model::Animal {
    ENGINE_COMPONENT(P008Ani, game_model::Animal)
public:
    enum class PonyStage {
        Ready = 0,
        Rush = 1,
        Jump = 2,
        Impact_CloudObs = 3,
        Impact_ParticleObs = 4,
        Impact_FenceObs = 5,
        Finish = 6,
        Ranking = 7,
    };
    using EventP008Pony = engine::Event<void(P008Ani*)>;

    static constexpr float kRushFactor = 1.25f;
    static constexpr float kPickupFactor = 1.1f;
    static constexpr float kParticleFactor = 0.6f;
    static constexpr float kFenceFactor = 0.3f;
    static constexpr float kRushLock = 0.2f;  // seconds of a rush before it takes a request
    static constexpr float kJumpWait = 0.2f;
    static constexpr const char* kFinishName = "PR_EndPoint";
    static constexpr const char* kPickupName = "SpeedUp";

    static const char* StageName(PonyStage stage);

    float Acc = 6;
    float CurSpeed = 0;
    float DestSpeed = 0;
    float DefaultSpeed = 2;
    EventP008Pony OnFinish;
    EventP008Pony OnBreakRush;
    EventP008Pony OnGetSpeedUp;

    void SetStage(PonyStage stage, bool isForce);
    std::string CurStage() const { return mStagePer.GetCurStage(); }
    Tarvex::StagePerformer& Stages() { return mStagePer; }
    void Rush();
    void StopRush();
    bool IsRushing() const { return mIsRushing; }
    // The speed it runs at when nothing holds it back: a rush's or the default.
    float CruiseSpeed() const { return mIsRushing ? kRushFactor * DefaultSpeed : DefaultSpeed; }
    void InitSpeedUpEffect();
    const std::string& TargetObsKey() const { return mTargetObsKey; }
    engine::BoxCollider* ObsTestCollider() const { return mObsTestCollider.Get(); }

    // One frame of the speed easing: where cur ends after dt toward dest.
    static float EaseSpeed(float cur, float dest, float dt, float acc);
    void SetMoveSpeed(float delay, float speed);
    // Called by name.
    void OnSetMoveSpeed() { DestSpeed = mMoveSpeedChache; }
    void WaitSpeed() { DestSpeed = CruiseSpeed(); }

    // What a runner does with the object it ran into.
    void OnHit(engine::GameObject& other);

    void SuperAwake() override;
    void SuperStart() override { Animal::SuperStart(); }
    void OnTick() override;
    void OnCollisionEnter(const engine::Collision& collision) override;

    static void Describe(engine::TypeBuilder<P008Ani>& t);

    virtual bool CanSpeedUp() { return true; }
    virtual void OnReadyEnter(Tarvex::Stage& s);
    virtual void OnReadyUpdate(Tarvex::Stage&) {}
    virtual void OnReadyExit(Tarvex::Stage& s);
    virtual void OnRushEnter(Tarvex::Stage& s);
    virtual void OnRushUpdate(Tarvex::Stage& s);
    virtual void OnRushExit(Tarvex::Stage&) {}
    virtual void OnJumpEnter(Tarvex::Stage& s);
    virtual void OnJumpUpdate(Tarvex::Stage& s);
    virtual void OnJumpExit(Tarvex::Stage& s);
    virtual void OnImpact_CloudObsEnter(Tarvex::Stage& s);
    virtual void OnImpact_CloudObsUpdate(Tarvex::Stage& s);
    virtual void OnImpact_CloudObsExit(Tarvex::Stage&) {}
    virtual void OnImpact_ParticleObsEnter(Tarvex::Stage& s);
    virtual void OnImpact_ParticleObsUpdate(Tarvex::Stage&) {}
    virtual void OnImpact_ParticleObsExit(Tarvex::Stage& s);
    virtual void OnImpact_FenceObsEnter(Tarvex::Stage& s);
    virtual void OnImpact_FenceObsUpdate(Tarvex::Stage&) {}
    virtual void OnImpact_FenceObsExit(Tarvex::Stage& s);
    virtual void OnFinishEnter(Tarvex::Stage& s);
    virtual void OnFinishUpdate(Tarvex::Stage&) {}
    virtual void OnFinishExit(Tarvex::Stage&) {}
    virtual void OnRankingEnter(Tarvex::Stage& s);
    virtual void OnRankingUpdate(Tarvex::Stage&) {}
    virtual void OnRankingExit(Tarvex::Stage&) {}

protected:
    // Speed s now, the default after d seconds.
    void SpeedFor(float s, float d);
    // Runs handler once, when the current clip next completes.
    void OnceCompleted(std::function<void()> handler);
    void RemoveCompleted();
    void BreakRush();
    void Moving();

    engine::Ref<engine::BoxCollider> mObsTestCollider;
    Tarvex::StagePerformer mStagePer;
    float mMoveSpeedChache = 0;
    std::string mTargetObsKey;
    bool mIsRushing = false;
    engine::Ref<engine::ParticleSystem> mSpeedUpPsEffect;

private:
    void InitObsTestCollider();
    void InitRigidbody();
    void InitStage();
    void ImpactOf(const std::string& clipKey, float factor, bool stopLater);
    engine::Event<void()>::Token mCompletedToken = 0;
    // The last pickup and obstacle met: each is met once, however many colliders touch it.
    engine::Ref<engine::GameObject> mLastPickup;
    engine::Ref<engine::GameObject> mLastObstacle;
};
