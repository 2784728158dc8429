#pragma once
// A lane with a row of moving objects (cars, logs, trains) that cross from one end of the
// lane to the other and start over, with an optional pause and a warning between passes.
#include <cstdint>
#include <vector>

#include "engine/core/Core.h"
#include "engine/core/Settings.h"

namespace Trazzle {

class TzlGameController;

class TzlLane : public engine::Component {
    ENGINE_COMPONENT(TzlLane, engine::Component)
public:
    engine::Vec3 laneStart{0, 0, -7};
    engine::Vec3 laneEnd{0, 0, 7};
    std::vector<engine::AssetPath> movingObjects;
    engine::Vec2 movingObjectsNumber{1, 3};
    float minimumObjectGap = 1;
    engine::Vec2 moveSpeed{0.5f, 1};
    int moveDirection = 1;
    bool randomDirection = true;
    bool forceReverse = false;
    float moveDelay = 0;
    engine::Ref<engine::GameObject> warningEffect;
    float warningTime = 2;

    std::vector<engine::Ref<engine::GameObject>> movingObjectsList;
    float moveDelayCount = 0;

    void Start() override;
    void Update() override;
    void OnDestroy() override;
    static void Describe(engine::TypeBuilder<TzlLane>& t);

    // A pooled lane taken again: the settings as the template gave them, then a first frame's
    // draws again, with the moving objects it kept from its last pass where their kind fits.
    void Restart();
    // A pooled lane going back: its moving objects go back to the pool too.
    void ParkMovingObjects();
    // Where the moving objects come from and go back to; without one they are built and
    // destroyed.
    engine::Ref<TzlGameController> pool;

private:
    void Begin();
    engine::Vec2 mSpeedRange{0};
    int mDirection = 1;
    bool mWarningShown = false;
    std::vector<uint8_t> mKept;  // entries of movingObjectsList taken from the pool this pass
};

}  // namespace Trazzle
