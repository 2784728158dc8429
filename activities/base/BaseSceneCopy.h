#pragma once
// An empty activity page: the root of a scene that has no game yet.
#include <functional>

#include "activities/base/PMiniGame.h"

class BaseSceneCopy : public PMiniGame {
    ENGINE_COMPONENT(BaseSceneCopy, PMiniGame)
public:
    using TouchEvent = std::function<void()>;

    engine::Ref<engine::GameObject> Art;
    engine::Ref<engine::GameObject> UIRoot;

    PageNumber GetPageNum() const override { return PageNumber::None; }
    static void Describe(engine::TypeBuilder<BaseSceneCopy>& t);

protected:
    virtual void Initilize() {}
    virtual void InitEffect() {}
    virtual void OnDogEatOver() {}
    virtual void DogMoveToCenterOver() {}
    virtual void OnBeginToEat() {}
};
