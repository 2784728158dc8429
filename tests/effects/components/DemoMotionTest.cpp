/*
 * Runs three motion components in a small world and compares the results with figures worked out
 * by hand. The day cycle and the orbit are driven by World ticks of 0.02 s, so their outcome
 * depends on how many frames run, while the animation script is stepped directly with times of the
 * test's own. The day test also changes the global ambient colours in RenderSettings and has to
 * put daylight back before it ends.
 */
#include <gtest/gtest.h>

#include "effects/components/DemoMotion.h"
#include "engine/render/Render.h"

using namespace engine;
using effects::AnimationScript;
using effects::DemoTimeOfDay;
using effects::Orbit;

TEST(DemoTimeOfDay, NoonAtTheCycleEndsMidnightHalfway) {
    World w;
    auto* sun = GameObject::Create("Sun");
    sun->GetTransform().SetEulerAngles(Vec3(40, 30, 0));
    auto* light = sun->AddComponent<Light>();
    light->Intensity = 0.8f;
    auto* day = sun->AddComponent<DemoTimeOfDay>();
    day->lightSource = light;
    day->cycleDuration = 10;
    // The first tick lets the component take its noon values from the scene: the 40 and 30 degrees
    // and the 0.8 expected below were set on the transform and the light, not on the component.
    w.Tick(0.02f);
    EXPECT_NEAR(day->maxAngle, 40, 1e-3f);
    EXPECT_NEAR(day->yAngle, 30, 1e-3f);
    EXPECT_FLOAT_EQ(day->maxIntensity, 0.8f);
    EXPECT_NEAR(day->DayFactor(0), 1, 1e-6f);
    EXPECT_NEAR(day->DayFactor(5), 0, 1e-6f);
    EXPECT_NEAR(day->DayFactor(10), 1, 1e-5f);
    EXPECT_NEAR(day->DayFactor(2.5f), 0.5f, 1e-5f);
    // Run to 5 s: night, the light down at its lowest.
    while (Time::TimeSinceStart() < 5 - 1e-4f) w.Tick(0.02f);
    // A tick of zero length runs one more frame without adding to the time reached by the loop.
    w.Tick(0.0f);
    EXPECT_NEAR(light->Intensity, 0, 1e-3f);
    Vec3 e = sun->GetTransform().EulerAngles();
    // Euler angles can come back in the range 0 to 360, where -15 reads as 345; 345 - 360 = -15
    // restores the sign before comparing.
    EXPECT_NEAR(e.x > 180 ? e.x - 360 : e.x, -15, 0.05f);
    // The ambient was refreshed from the sunken light: night colours.
    EXPECT_NEAR(RenderSettings::AmbientSkyColor.r, RenderSettings::NightSky.r, 1e-3f);
    // A cycle of no length stands still at noon instead of turning the sun into NaN.
    day->cycleDuration = 0;
    w.Tick(0.02f);
    EXPECT_FLOAT_EQ(light->Intensity, 0.8f);
    EXPECT_GT(RenderSettings::AmbientSkyColor.r, RenderSettings::NightSky.r + 0.1f);
    // These colours are global and outlive this World, so the night values would otherwise leak
    // into later tests.
    RenderSettings::AmbientLight = RenderSettings::DaylightEquator;
    RenderSettings::AmbientSkyColor = RenderSettings::DaylightSky;
    RenderSettings::AmbientGroundColor = RenderSettings::DaylightGround;
    // Without a light the script switches itself off.
    auto* bare = GameObject::Create("Bare")->AddComponent<DemoTimeOfDay>();
    w.Tick(0.02f);
    EXPECT_FALSE(bare->Enabled());
}

TEST(Orbit, HalfATurnIn18SecondsAtTenDegrees) {
    World w;
    auto* go = GameObject::Create("Moon");
    go->GetTransform().SetPosition(Vec3(5, 0, 0));
    go->AddComponent<Orbit>();
    // 900 ticks of 0.02 s make 18 s, and at 10 degrees a second that is 180 degrees, taking x from
    // 5 to -5. No speed is set, so the default is what gets tested.
    for (int i = 0; i < 900; ++i) w.Tick(0.02f);
    const Vec3 p = go->GetTransform().Position();
    EXPECT_NEAR(p.x, -5, 0.02f);
    EXPECT_NEAR(p.z, 0, 0.05f);
    // The radius has a tighter tolerance than the position: a small timing error slides the point
    // along the circle but must not take it off.
    EXPECT_NEAR(glm::length(p), 5, 1e-3f);
}

TEST(AnimationScript, FloatsBackAndForthPulsesAndFreezesWhenOff) {
    World w;
    auto* go = GameObject::Create("Balloon");
    go->GetTransform().SetLocalScale(Vec3(1));
    auto* a = go->AddComponent<AnimationScript>();
    a->isAnimated = a->isFloating = a->isScaling = true;
    a->floatSpeed = 0.01f;
    a->floatRate = 1;
    a->startScale = Vec3(1);
    a->endScale = Vec3(2);
    a->scaleSpeed = 2;
    a->scaleRate = 1;
    const auto z = [&] { return go->GetTransform().Position().z; };
    // Eight steps of 0.125 s add up to exactly 1 s, as 0.125 has no rounding error in binary, so
    // the turn at floatRate falls on the last step.
    for (int i = 0; i < 8; ++i) a->Step(0.125f);
    // 8 steps x 0.01 = 0.08: floatSpeed counts per step, not per second.
    EXPECT_NEAR(z(), 0.08f, 1e-4f);  // one way for a second
    EXPECT_FALSE(a->goingUp);
    EXPECT_GT(go->GetTransform().LocalScale().x, 1.8f);
    for (int i = 0; i < 8; ++i) a->Step(0.125f);
    EXPECT_NEAR(z(), 0, 1e-4f);  // and back the next
    EXPECT_TRUE(a->goingUp);
    EXPECT_LT(go->GetTransform().LocalScale().x, 1.2f);
    // Turning goes in the object's own axes, by angle x speed x time.
    a->isFloating = a->isScaling = false;
    a->isRotating = true;
    a->rotationAngle = Vec3(0, 1, 0);
    a->rotationSpeed = 90;
    // 1 x 90 x 0.5 s = 45 degrees about y.
    a->Step(0.5f);
    EXPECT_NEAR(go->GetTransform().EulerAngles().y, 45, 1e-3f);
    // This flag overrules the others: rotating, floating and scaling are all on, yet ten steps
    // must leave the pose exactly as it was.
    a->isAnimated = false;
    a->isFloating = a->isScaling = true;
    const Vec3 pos = go->GetTransform().Position(), scale = go->GetTransform().LocalScale();
    const Quat rot = go->GetTransform().Rotation();
    for (int i = 0; i < 10; ++i) a->Step(0.1f);
    EXPECT_EQ(go->GetTransform().Position(), pos);
    EXPECT_EQ(go->GetTransform().LocalScale(), scale);
    EXPECT_EQ(go->GetTransform().Rotation(), rot);
}
