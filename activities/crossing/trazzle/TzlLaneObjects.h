#pragma once
// What lane objects carry: the touch block that calls the player's or the controller's
// operations by name, self-removal after a time or behind the camera, and colour and pose
// variety for decorations.
#include <string>
#include <vector>

#include "activities/crossing/trazzle/TzlTypes.h"
#include "engine/core/Core.h"

namespace engine {
class Collider;
}

namespace Trazzle {

class TzlGameController;

// On a clone the controller keeps for use again (lanes and drops): removal hands it back to
// the controller, hidden, instead of destroying it.
class TzlPoolMember : public engine::Component {
    ENGINE_COMPONENT(TzlPoolMember, engine::Component)
public:
    engine::Ref<TzlGameController> owner;
    int pool = -1;
    bool parked = false;
    // Hands the object back now; false when there is no controller left to take it.
    bool Park();
    // Hands it back at the controller's next frame (from inside a physics notice).
    bool ParkLater();
    static void Describe(engine::TypeBuilder<TzlPoolMember>&) {}
};

// A kept clone taken again: each started component that drew or counted something on its
// first frame does so again (colours, poses, touches left, a lane's pass).
void Rearm(engine::GameObject& root);

class TzlBlock : public engine::Component {
    ENGINE_COMPONENT(TzlBlock, engine::Component)
public:
    std::string touchTargetTag = "Player";
    std::vector<Types::TouchFunction> touchFunctions;
    int removeAfterTouches = 0;
    std::string hitAnimation;
    engine::AssetPath soundHit;
    std::string soundSourceTag = "GameController";
    engine::AssetPath deathEffect;
    bool isRemovable = false;

    void Start() override;
    void OnTriggerEnter(engine::Collider& other) override;
    // What a touch by this object does; the trigger notice calls it.
    void Touch(engine::GameObject& toucher);
    // Taken again from the pool: the touches of the template, none used.
    void Rearm();
    static void Describe(engine::TypeBuilder<TzlBlock>& t);

private:
    bool mUsedUp = false;
    int mTouchesAtStart = 0;
};

class TzlRemoveAfter : public engine::Component {
    ENGINE_COMPONENT(TzlRemoveAfter, engine::Component)
public:
    float removeAfter = 1;
    void Update() override;
    static void Describe(engine::TypeBuilder<TzlRemoveAfter>& t);
};

class TzlRandomizeColor : public engine::Component {
    ENGINE_COMPONENT(TzlRandomizeColor, engine::Component)
public:
    std::vector<engine::Color> colorList;
    void Start() override;
    // Gives every renderer on the object and below it its own material in one listed colour.
    static void Paint(engine::GameObject& go, const std::vector<engine::Color>& colours);
    static void Describe(engine::TypeBuilder<TzlRandomizeColor>& t);
};

class TzlRandomizeTransform : public engine::Component {
    ENGINE_COMPONENT(TzlRandomizeTransform, engine::Component)
public:
    engine::Vec2 rotationRangeX{0, 360}, rotationRangeY{0, 360}, rotationRangeZ{0, 360};
    engine::Vec2 scaleRangeX{1, 1.3f}, scaleRangeY{1, 1.3f}, scaleRangeZ{1, 1.3f};
    bool uniformScale = true;
    std::vector<engine::Color> colorList;
    void Start() override;
    static void Describe(engine::TypeBuilder<TzlRandomizeTransform>& t);
};

class TzlAnimateColors : public engine::Component {
    ENGINE_COMPONENT(TzlAnimateColors, engine::Component)
public:
    std::vector<engine::Color> colorList;
    int colorIndex = 0;
    float changeTime = 1;
    float changeTimeCount = 0;
    float changeSpeed = 1;
    bool isPaused = false;
    bool isLooping = true;

    void Start() override;
    void Update() override;
    void SetColor();
    static void Describe(engine::TypeBuilder<TzlAnimateColors>& t);
};

}  // namespace Trazzle

// Removes its object once it is `distance` behind the camera along x.
class TzlRemoveAfterDistance : public engine::Component {
    ENGINE_COMPONENT(TzlRemoveAfterDistance, engine::Component)
public:
    float distance = 20;
    engine::Ref<engine::Transform> thisTransform;
    engine::Ref<engine::GameObject> cameraObject;
    void Start() override;
    void Update() override;
    static void Describe(engine::TypeBuilder<TzlRemoveAfterDistance>& t);
};
