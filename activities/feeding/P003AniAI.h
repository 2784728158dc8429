#pragma once
// The feeding puppy: idles at random while it waits, begs when a food is chosen, runs to the
// landed food, turns, eats it and runs back to the middle. Every move is a tween of its
// transform; its navigation agent stays stopped.
#include <functional>

#include "game_model/Animal.h"

namespace engine {
class NavMeshAgent;
}
class P003Scene;

class P003AniAI : public game_model::Animal {
    ENGINE_COMPONENT(P003AniAI, game_model::Animal)
public:
    using DogEvent = engine::Event<void()>;
    static constexpr float kRunSeconds = 0.8f;
    static constexpr float kTurnSeconds = 0.5f;
    static constexpr float kStopShort = 0.3f;
    static constexpr float kEatDelay = 0.8f;

    static P003AniAI* Replace(int key, engine::GameObject* replaceTarget, bool autoDesrotyTarget) {
        return Animal::Replace<P003AniAI>(key, replaceTarget, autoDesrotyTarget, 1);
    }
    static P003AniAI* Generate(int key, engine::Transform* parent,
                               const engine::Vec3& offset = engine::Vec3(0)) {
        return Animal::Generate<P003AniAI>(key, parent, offset);
    }

    engine::Ref<P003Scene> P003Scene_;
    engine::Ref<engine::NavMeshAgent> mAgent;
    DogEvent OnEatOver;
    DogEvent OnMoveToCenterOver;
    DogEvent OnBeginToEat;

    void OnEventTouchEnd();
    void OnEventFeedFoodCompleted();

    // Called by name.
    void WaitForInit();
    void WaitForSitDown();
    void DogEatFood();
    void RunToCenter();

    // Where the puppy stops for a food: short of it on the puppy's side.
    static engine::Vec3 StopShortOf(const engine::Vec3& food, const engine::Vec3& puppy);

    void SuperAwake() override;
    void SuperStart() override { Animal::SuperStart(); }
    void OnTick() override { Entity::OnTick(); }
    void OnDestroy() override;
    static void Describe(engine::TypeBuilder<P003AniAI>& t);

private:
    void DogRunRotateToEat();
    void RotateDog(float angle, std::function<void()> callback);
    void OnAniEatCompleted();
    void DogMoveToCenter();
    void StartRandomIdle();
    void OnceCompleted(std::function<void()> handler);
    bool mSubscribed = false;
};
