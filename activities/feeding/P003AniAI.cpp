/*
 * Runs the puppy through a feeding chain in which each step starts the next, by a tween's
 * completion, a finished clip or a delayed call by name. The scene's feeding event starts the
 * chain: run, turn, eat, turn and run back. The random idle timer is cancelled before the chain
 * and started again at its end. P003Scene_ has to be set before WaitForInit runs, half a second
 * after SuperAwake, or the scene's events are not subscribed to.
 */
#include "activities/feeding/P003AniAI.h"

#include <memory>

#include "activities/feeding/P003Scene.h"
#include "engine/core/Random.h"
#include "engine/nav/Nav.h"
#include "engine/physics/Physics.h"
#include "engine/tween/Tween.h"

ENGINE_REGISTER(P003AniAI)

using engine::Vec3;
using engine::WrapMode;

void P003AniAI::Describe(engine::TypeBuilder<P003AniAI>& t) {
    t.Method("WaitForInit", &P003AniAI::WaitForInit)
        .Method("WaitForSitDown", &P003AniAI::WaitForSitDown)
        .Method("DogEatFood", &P003AniAI::DogEatFood)
        .Method("RunToCenter", &P003AniAI::RunToCenter);
}

Vec3 P003AniAI::StopShortOf(const Vec3& food, const Vec3& puppy) {
    // With the food at z 0 and the puppy at z 3, the length is 3 and the factor 0.1, so the stop
    // is at z 0.3. A puppy only 0.1 away also gets 0.3 and backs off. The length test avoids
    // dividing by zero when both are at one point.
    const Vec3 d = puppy - food;
    const float len = glm::length(d);
    return len > 1e-6f ? food + d * (kStopShort / len) : food;
}

void P003AniAI::OnceCompleted(std::function<void()> handler) {
    // The handler needs its own token to unregister, but Add returns it only after the lambda is
    // built; the shared pointer lets it be filled in afterwards.
    auto token = std::make_shared<engine::Event<void()>::Token>();
    *token = OnAnimationCompleted.Add(
        [this, token, handler] {
            OnAnimationCompleted.Remove(*token);
            handler();
        },
        this);
}

void P003AniAI::SuperAwake() {
    Animal::SuperAwake();
    mAgent = GetGameObject().AddComponent<engine::NavMeshAgent>();
    if (mAgent) {
        mAgent->Radius = 0.25f;
        mAgent->Speed = 1;
        mAgent->AngularSpeed = 360;
        mAgent->Acceleration = 100;
        mAgent->StoppingDistance = 0;
        // The agent stays stopped at zero speed so that it does not compete with the tweens for
        // the transform.
        mAgent->IsStopped = true;
        mAgent->Speed = 0;
    }
    PlayAnimation("A_idle", WrapMode::Loop, 0.3f, 0.9f);
    StartRandomIdle();
    Invoke("WaitForInit", 0.5f);
}

void P003AniAI::StartRandomIdle() {
    // The first idle action comes after 3 seconds, then one every 6: at 3, 9, 15 and so on.
    InvokeRepeating("WaitForSitDown", 3, 6);
}

void P003AniAI::OnDestroy() {
    if (mSubscribed && P003Scene_) {
        // The scene's events hold lambdas with a bare this, so they must be dropped before the
        // puppy goes.
        P003Scene_->OnEventTouchEnd.RemoveOwner(this);
        P003Scene_->OnEventFeedFoodCompleted.RemoveOwner(this);
    }
}

void P003AniAI::WaitForInit() {
    // The flag keeps a second call from subscribing twice, which would run each reaction double.
    if (P003Scene_ && !mSubscribed) {
        P003Scene_->OnEventTouchEnd.Add([this] { OnEventTouchEnd(); }, this);
        P003Scene_->OnEventFeedFoodCompleted.Add([this] { OnEventFeedFoodCompleted(); }, this);
        mSubscribed = true;
    }
    engine::GameObject& go = GetGameObject();
    if (auto* box = go.GetComponent<engine::BoxCollider>()) engine::Object::DestroyImmediate(box);
    auto* sphere = go.AddComponent<engine::SphereCollider>();
    sphere->Radius = 0.2f;
    sphere->Center = Vec3(0, 0.28f, 0.09f);
}

void P003AniAI::WaitForSitDown() {
    const engine::Ref<P003AniAI> self(this);
    auto backToIdle = [self] {
        if (self) self->PlayAnimation("A_idle", WrapMode::Loop, 0.3f, 0.9f);
    };
    if (engine::Random::Range(1, 3) == 1)
        PlayAnimation("B_sit_high", WrapMode::Once, 0.3f, 0.6f);
    else
        PlayAnimation("A_cry", WrapMode::Once, 0.3f, 0.6f);
    OnceCompleted(backToIdle);
}

void P003AniAI::OnEventTouchEnd() {
    if (P003Scene_ && P003Scene_->mFoodID <= 4) {
        PlayAnimation("A_cry", WrapMode::Once, 0.3f, 0.6f);
        const engine::Ref<P003AniAI> self(this);
        OnceCompleted([self] {
            if (self) self->PlayAnimation("A_cry", WrapMode::Loop, 0.3f, 0.9f);
        });
    }
    // Outside the food test on purpose: the random idle stops for any food number, even one above
    // 4 that brings no begging.
    CancelInvoke("WaitForSitDown");
}

void P003AniAI::OnEventFeedFoodCompleted() {
    CancelInvoke("WaitForSitDown");
    DogRunRotateToEat();
}

void P003AniAI::DogRunRotateToEat() {
    PlayAnimation("A_run", WrapMode::Loop, 0.3f, 0.9f);
    engine::Transform& t = GetTransform();
    engine::Tweens::Kill(&t);
    // The puppy's own position is the fallback, so without a food the run ends where it began and
    // the chain still goes on.
    Vec3 food = t.Position();
    if (P003Scene_ && P003Scene_->CurrFood) food = P003Scene_->CurrFood->GetTransform().Position();
    const Vec3 target = StopShortOf(food, t.Position());
    const engine::Ref<P003AniAI> self(this);
    // The time is fixed, so speed follows distance: 4 units in 0.8 seconds is 5 units a second.
    engine::Tweens::Move(t, target, kRunSeconds).SetEase(engine::Ease::Linear).OnComplete([self] {
        if (!self) return;
        self->RotateDog(180, [self] {
            if (!self) return;
            self->PlayAnimation("A_eat", WrapMode::Once, 0.3f, 0.6f);
            // The food starts to shrink partway through the eating clip, while OnAniEatCompleted
            // waits for the clip itself to finish.
            self->Invoke("DogEatFood", kEatDelay);
            self->OnceCompleted([self] {
                if (self) self->OnAniEatCompleted();
            });
        });
    });
}

void P003AniAI::RotateDog(float angle, std::function<void()> callback) {
    engine::Tween tw = engine::Tweens::Rotate(GetTransform(), Vec3(0, angle, 0), kTurnSeconds)
                           .SetEase(engine::Ease::Linear);
    if (callback) tw.OnComplete(std::move(callback));
}

void P003AniAI::DogEatFood() {
    // Raised before the food is checked, so listeners hear of it even when there is nothing to
    // shrink.
    OnBeginToEat.Raise();
    if (!P003Scene_ || !P003Scene_->CurrFood) return;
    // A separate Ref keeps this food as the target even if the scene changes CurrFood during the
    // shrinking.
    const engine::Ref<engine::GameObject> food = P003Scene_->CurrFood;
    engine::Tweens::Scale(food->GetTransform(), Vec3(0.01f), 0.6f)
        .SetEase(engine::Ease::OutExpo)
        .OnComplete([food] {
            if (food) engine::Object::Destroy(food.Get());
        });
}

void P003AniAI::OnAniEatCompleted() {
    PlayAnimation("A_idle", WrapMode::Loop, 0.3f, 0.9f);
    OnEatOver.Raise();
    DogMoveToCenter();
}

void P003AniAI::DogMoveToCenter() {
    const engine::Ref<P003AniAI> self(this);
    RotateDog(180, [self] {
        if (self) self->Invoke("RunToCenter", 0.5f);
    });
}

void P003AniAI::RunToCenter() {
    PlayAnimation("A_run", WrapMode::Loop, 0.3f, 0.9f);
    const engine::Ref<P003AniAI> self(this);
    RotateDog(180, [self] {
        if (!self) return;
        engine::Transform& t = self->GetTransform();
        engine::Tweens::Kill(&t);
        // Without a scene the puppy moves to where it stands, so the completion below still raises
        // its event and restarts the idle timer.
        const Vec3 centre = self->P003Scene_ ? self->P003Scene_->mCenterPos : t.Position();
        engine::Tweens::Move(t, centre, kRunSeconds)
            .SetEase(engine::Ease::Linear)
            .OnComplete([self] {
                if (!self) return;
                self->OnMoveToCenterOver.Raise();
                self->StartRandomIdle();
                self->PlayAnimation("A_idle", WrapMode::Loop, 0.3f, 0.9f);
            });
    });
}
