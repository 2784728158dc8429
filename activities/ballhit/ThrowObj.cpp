/*
 * Settles a flight once at launch and then samples it frame by frame. Launch stores the target,
 * speed and gravity, takes the current position as the start and lets CalcVerticalVelocityAndTime
 * fix the speed and duration. Update places the object from the elapsed time and, on arrival, runs
 * the callback. It reads the public settings afresh each frame, so changing them in mid-flight
 * bends the path away from the computed landing.
 */
#include "activities/ballhit/ThrowObj.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Ballistics.h"

ENGINE_REGISTER(ThrowObj)

using engine::Vec3;

void ThrowObj::Describe(engine::TypeBuilder<ThrowObj>& t) {
    t.Setting("Gravity", &ThrowObj::Gravity)
        .Setting("VerticalVelocity", &ThrowObj::VerticalVelocity)
        .Setting("TargetPos", &ThrowObj::TargetPos);
}

void ThrowObj::Awake() {
    SuperAwake();
}

void ThrowObj::Start() {
    mLaunchPosition = GetTransform().Position();
    mIsLaunching = false;
    SuperStart();
}

float ThrowObj::Launch(ED_Void_Go callback, Vec3 targetPos, float verticalVelocity, float gravity) {
    TargetPos = targetPos;
    Gravity = gravity;
    VerticalVelocity = verticalVelocity;
    mLaunchPosition = GetTransform().Position();
    mOnArrived = std::move(callback);
    mIsLaunching = true;
    mElapseTime = 0;
    mLaunchTime = CalcVerticalVelocityAndTime();
    return mLaunchTime;
}

// Writes the speed actually used back into v, because Update flies with it. With h = 2, g = 4 and
// a solved speed of 4, the top lies at 16 / 8 = 2, so the flight ends there after 4 / 4 = 1
// second.
float ThrowObj::FlightTime(float h, float g, float& v) {
    const auto flight =
        engine::math::SolveVerticalThrow(h, g, h >= 0 ? std::max(v, kMinVerticalVelocity) : v);
    v = flight.speed;
    // A target at the top of the throw is reached there, not a rounding error later.
    if (h > 0 && std::abs(h - v * v / (2 * g)) < kApexTolerance) return v / g;
    return flight.time;
}

float ThrowObj::CalcVerticalVelocityAndTime() {
    // Without a pull downward the throw would never land.
    if (!(Gravity > kMinGravity) || !std::isfinite(Gravity)) {
        engine::Log::Warning("ThrowObj: gravity " + std::to_string(Gravity) + " on '" +
                             GetGameObject().Name() + "' flies at " +
                             std::to_string(kDefaultGravity));
        Gravity = kDefaultGravity;
    }
    // Zero is a usable speed: FlightTime raises it for a target level with the launch point or
    // higher, and a lower target gets a plain drop.
    if (!std::isfinite(VerticalVelocity)) VerticalVelocity = 0;
    const float h = TargetPos.y - mLaunchPosition.y;
    return FlightTime(h, Gravity, VerticalVelocity);
}

void ThrowObj::Update() {
    if (mIsLaunching) {
        mElapseTime += engine::Time::DeltaTime();
        const float d = mLaunchTime;
        // Clamped so that a long last frame cannot carry the object past the target.
        const float t = std::clamp(mElapseTime, 0.0f, d);
        const Vec3& l = mLaunchPosition;
        const float k = d > 0 ? t / d : 1.0f;
        GetTransform().SetPosition(Vec3(l.x + (TargetPos.x - l.x) * k,
                                        l.y + VerticalVelocity * t - 0.5f * Gravity * t * t,
                                        l.z + (TargetPos.z - l.z) * k));
        if (mElapseTime >= mLaunchTime) {
            mIsLaunching = false;
            // Taken out first: the callback may launch again.
            const ED_Void_Go done = std::move(mOnArrived);
            mOnArrived = nullptr;
            if (done) done(&GetGameObject());
        }
    }
    OnUpdate();
}
