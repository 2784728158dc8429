#pragma once
// Flies its own object to a target point on a vertical parabola: the horizontal position
// moves at constant speed from the launch point to the target while the height follows a
// throw with an upward speed and gravity, timed so the object lands on the target's height.
// Subclasses hook into creation, the first frame and every frame.
#include <functional>

#include "engine/core/Core.h"

using ED_Void_Go = std::function<void(engine::GameObject*)>;

class ThrowObj : public engine::Component {
    ENGINE_COMPONENT(ThrowObj, engine::Component)
public:
    static constexpr float kDefaultGravity = 9.8f;
    // Gravity at or below this never brings a throw down; such a launch falls back to
    // kDefaultGravity.
    static constexpr float kMinGravity = 0.001f;
    static constexpr float kMinVerticalVelocity = 0.1f;
    static constexpr float kApexTolerance = 0.01f;

    float Gravity = kDefaultGravity;
    float VerticalVelocity = 10;
    engine::Vec3 TargetPos{0};

    // Starts a flight from the current world position and returns its duration in seconds.
    // A new launch replaces a flight under way, its target and its callback.
    float Launch(ED_Void_Go callback, engine::Vec3 targetPos, float verticalVelocity,
                 float gravity);
    // The flight time for the current settings; may raise VerticalVelocity.
    float CalcVerticalVelocityAndTime();
    // The same for a target h above the launch point: raises v where the throw could not
    // reach the target's height, and returns the time until it falls back to that height.
    static float FlightTime(float h, float g, float& v);

    bool IsLaunching() const { return mIsLaunching; }
    float LaunchTime() const { return mLaunchTime; }
    float ElapseTime() const { return mElapseTime; }

    void Awake() override;
    void Start() override;
    void Update() override;

    static void Describe(engine::TypeBuilder<ThrowObj>& t);

protected:
    virtual void SuperAwake() {}
    virtual void SuperStart() {}
    virtual void OnUpdate() {}

    engine::Vec3 mLaunchPosition{0};
    bool mIsLaunching = false;
    ED_Void_Go mOnArrived;
    float mElapseTime = 0;
    float mLaunchTime = 0;
};
