#pragma once
// The feeding page: the selected puppy sits in the middle of a kitchen floor; each food
// taken from the picker flies to a spot on the floor, the puppy runs there, eats and comes
// back, and the meal pays gems at once and experience by a flying reward. The fifth meal
// wins the game. While the puppy is away the camera follows it.
#include <array>
#include <memory>
#include <vector>

#include "activities/base/PMiniGame.h"
#include "engine/tween/Tween.h"

namespace engine {
class Collider;
class UIProgressBar;
}  // namespace engine
class DragObject;
class P003AniAI;
class P003GameBox;

class P003Scene : public PMiniGame {
    ENGINE_COMPONENT(P003Scene, PMiniGame)
public:
    using TouchEvent = engine::Event<void()>;
    struct Meal {
        int gems;
        int exp;
    };
    // By food number 1..5.
    static constexpr std::array<Meal, 5> kMeals{{{10, 20}, {5, 10}, {6, 12}, {8, 16}, {12, 24}}};
    static constexpr int kMealsToWin = 5;
    static constexpr const char* kFoodPrefix = "Entities/Props/Prefab/Food_00";

    engine::Ref<engine::GameObject> Art;
    engine::Ref<engine::GameObject> UIRoot;
    engine::Ref<engine::GameObject> AnimalPos;
    engine::Vec3 mCenterPos{0};
    engine::Ref<P003AniAI> mAniAI;
    engine::Ref<engine::GameObject> CamFollowTarget;
    engine::Ref<P003GameBox> mP003GameBox;
    engine::Ref<engine::GameObject> FoodStartPos;
    engine::Ref<engine::GameObject> FoodEndPos;
    engine::Ref<engine::GameObject> CurrFood;
    engine::Ref<engine::GameObject> mFoodEffect;
    engine::Ref<engine::UIProgressBar> mProgressSlider;
    int mFoodID = 0;
    int mCurrID = 0;
    int mFoodCount = 0;
    engine::Tween mCameraMove;  // follows the puppy near the edges
    TouchEvent OnEventTouchEnd;
    TouchEvent OnEventFeedFoodCompleted;

    static Meal MealOf(int food);

    PageNumber GetPageNum() const override { return PageNumber::P003; }
    void SuperAwake() override;

    bool OnFoodSelected(DragObject* sender);
    void OnDogEatOver();
    void DogMoveToCenterOver();
    void OnBeginToEat() {}
    void OnDogTriggerEnter(engine::Collider& collider);
    void MoveCameraToDogTargetPos();

    static void Describe(engine::TypeBuilder<P003Scene>& t);

private:
    engine::GameObject* FindInArt(const char* name) const;
    void InitAnimal();
    void InitDesk();
    void InitDish();
    void InitProgressBarPanel();
    void SubscribePicker();
    void FeedFoodEvent(DragObject* item);
    void ShowFood();
    void AddExp(int gems);
};
