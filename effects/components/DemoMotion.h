#pragma once
// Small scene scripts that keep a demo moving on their own: DemoTimeOfDay swings a light
// through a day, Orbit circles an object around the world origin, AnimationScript turns,
// bobs and pulses an object.
#include "engine/core/Core.h"

namespace engine {
class Light;
}

namespace effects {

class DemoTimeOfDay : public engine::Component {
    ENGINE_COMPONENT(DemoTimeOfDay, engine::Component)
public:
    engine::Ref<engine::Light> lightSource;
    float minAngle = -15;
    float cycleDuration = 10;
    float maxAngle = 50;
    float yAngle = 60;
    float maxIntensity = 1;

    // 1 at noon, 0 at midnight, for a running time in seconds.
    float DayFactor(float seconds) const;

    void Start() override;
    void Update() override;
    static void Describe(engine::TypeBuilder<DemoTimeOfDay>& t);
};

class Orbit : public engine::Component {
    ENGINE_COMPONENT(Orbit, engine::Component)
public:
    float degreesPerSecond = 10;

    void Update() override;
    static void Describe(engine::TypeBuilder<Orbit>& t);
};

class AnimationScript : public engine::Component {
    ENGINE_COMPONENT(AnimationScript, engine::Component)
public:
    bool isAnimated = false;
    bool isRotating = false;
    bool isFloating = false;
    bool isScaling = false;
    engine::Vec3 rotationAngle{0};
    float rotationSpeed = 0;
    float floatSpeed = 0;
    bool goingUp = true;
    float floatRate = 0;
    float floatTimer = 0;
    engine::Vec3 startScale{0};
    engine::Vec3 endScale{0};
    bool scalingUp = true;
    float scaleSpeed = 0;
    float scaleRate = 0;
    float scaleTimer = 0;

    void Update() override;
    // One frame's motion with a given frame time (Update uses the frame time).
    void Step(float dt);
    static void Describe(engine::TypeBuilder<AnimationScript>& t);
};

}  // namespace effects
