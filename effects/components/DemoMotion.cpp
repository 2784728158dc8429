/*
 * Drives three independent motions from the engine's clock. DemoTimeOfDay computes its light from
 * the total running time, so it gathers no error from frame to frame, while Orbit and
 * AnimationScript add a small change each frame to the transform they find. AnimationScript keeps
 * its timers and directions in its own settings, so these change as it runs.
 */
#include "effects/components/DemoMotion.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Render.h"

namespace effects {

using engine::Vec3;

void DemoTimeOfDay::Describe(engine::TypeBuilder<DemoTimeOfDay>& t) {
    t.Setting("lightSource", &DemoTimeOfDay::lightSource)
        .Setting("minAngle", &DemoTimeOfDay::minAngle)
        .Setting("cycleDuration", &DemoTimeOfDay::cycleDuration)
        .Setting("maxAngle", &DemoTimeOfDay::maxAngle)
        .Setting("yAngle", &DemoTimeOfDay::yAngle)
        .Setting("maxIntensity", &DemoTimeOfDay::maxIntensity);
}

void DemoTimeOfDay::Start() {
    if (!lightSource) {
        SetEnabled(false);
        return;
    }
    const Vec3 e = GetTransform().EulerAngles();
    // The scene's own pose and brightness become the noon values, replacing whatever the settings
    // held for these three. Only minAngle and cycleDuration keep their configured values.
    maxAngle = e.x;
    yAngle = e.y;
    maxIntensity = lightSource->Intensity;
    // The ambient follows the light this script drives, whatever other lights the scene has.
    engine::RenderSettings::Sun = lightSource;
}

float DemoTimeOfDay::DayFactor(float seconds) const {
    // A cycle of no length would divide by zero: the day stands still at noon.
    if (!(cycleDuration > 0)) return 1;
    // A cosine moved into 0 to 1. With a cycle of 10 seconds it gives 1 at 0 s, 0.5 at 2.5 s, 0 at
    // 5 s and 1 again at 10 s.
    return 0.5f + 0.5f * std::cos(2 * float(M_PI) * seconds / cycleDuration);
}

void DemoTimeOfDay::Update() {
    if (!lightSource) return;
    const float k = DayFactor(engine::Time::TimeSinceStart());
    lightSource->Intensity = k * maxIntensity;
    // Blends from the midnight angle to the noon angle: -15 and 50 with k = 0.5 give 17.5 degrees.
    GetTransform().SetEulerAngles(Vec3(minAngle + k * (maxAngle - minAngle), yAngle, 0));
    // Called after the light has its new intensity and angle, so the environment is worked out
    // from this frame's values.
    engine::RenderSettings::UpdateEnvironment();
}

void Orbit::Describe(engine::TypeBuilder<Orbit>& t) {
    t.Setting("degreesPerSecond", &Orbit::degreesPerSecond);
}

void Orbit::Update() {
    GetTransform().RotateAround(Vec3(0), Vec3(0, 1, 0),
                                degreesPerSecond * engine::Time::DeltaTime());
}

void AnimationScript::Describe(engine::TypeBuilder<AnimationScript>& t) {
    t.Setting("isAnimated", &AnimationScript::isAnimated)
        .Setting("isRotating", &AnimationScript::isRotating)
        .Setting("isFloating", &AnimationScript::isFloating)
        .Setting("isScaling", &AnimationScript::isScaling)
        .Setting("rotationAngle", &AnimationScript::rotationAngle)
        .Setting("rotationSpeed", &AnimationScript::rotationSpeed)
        .Setting("floatSpeed", &AnimationScript::floatSpeed)
        .Setting("goingUp", &AnimationScript::goingUp)
        .Setting("floatRate", &AnimationScript::floatRate)
        .Setting("floatTimer", &AnimationScript::floatTimer)
        .Setting("startScale", &AnimationScript::startScale)
        .Setting("endScale", &AnimationScript::endScale)
        .Setting("scalingUp", &AnimationScript::scalingUp)
        .Setting("scaleSpeed", &AnimationScript::scaleSpeed)
        .Setting("scaleRate", &AnimationScript::scaleRate)
        .Setting("scaleTimer", &AnimationScript::scaleTimer);
}

void AnimationScript::Update() {
    Step(engine::Time::DeltaTime());
}

void AnimationScript::Step(float dt) {
    if (!isAnimated) return;
    auto& tr = GetTransform();
    if (isRotating) tr.Rotate(rotationAngle * rotationSpeed * dt, engine::Space::Self);
    if (isFloating) {
        floatTimer += dt;
        tr.Translate(Vec3(0, 0, floatSpeed), engine::Space::Self);
        if (floatTimer >= floatRate) {
            floatTimer = 0;
            goingUp = !goingUp;
            // The sign of floatSpeed carries the direction of travel, so flipping it is what turns
            // the object back.
            floatSpeed = -floatSpeed;
        }
    }
    if (isScaling) {
        scaleTimer += dt;
        // Covers a share of the remaining way: speed 2 and a 0.016 s frame move 3.2 percent of it.
        // The clamp keeps a long frame from overshooting the target.
        const float f = std::clamp(scaleSpeed * dt, 0.0f, 1.0f);
        const Vec3 target = scalingUp ? endScale : startScale;
        tr.SetLocalScale(glm::mix(tr.LocalScale(), target, f));
        // The direction turns on the timer, not on arrival, so a short scaleRate turns back before
        // the target scale is reached.
        if (scaleTimer >= scaleRate) {
            scaleTimer = 0;
            scalingUp = !scalingUp;
        }
    }
}

}  // namespace effects

ENGINE_REGISTER(effects::DemoTimeOfDay)
ENGINE_REGISTER(effects::Orbit)
ENGINE_REGISTER(effects::AnimationScript)
