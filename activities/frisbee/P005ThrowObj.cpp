#include "activities/frisbee/P005ThrowObj.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Ballistics.h"
#include "engine/core/Time.h"
#include "framework/components/SimpleDrawLine.h"

ENGINE_REGISTER(P005ThrowObj)

using engine::Vec3;

bool P005ThrowObj::CalcArc(const Vec3& from, const Vec3& pos, Arc& arc) const {
    arc = Arc{from, kMinVerticalVelocity, 0, 0, Vec3(from.x, from.y, pos.z)};
    if (!(Gravity > 0) || !(HVelocity > 0)) return false;
    const float ahead = pos.x - from.x;
    // At or behind the launch point the aim gives no speed: the lowest throw, straight on.
    const bool aimed = ahead > kMinAhead;
    if (aimed) {
        arc.aimAhead = ahead / HVelocity;
        const float vy = (pos.y - from.y) / arc.aimAhead + arc.aimAhead * Gravity / 2;
        arc.vy = std::clamp(vy, kMinVerticalVelocity, kMaxVerticalVelocity);
    }
    // The arc ends vy^2 / g below the launch height, so it always reaches the ground the page
    // stands on.
    const float drop = arc.vy * arc.vy / Gravity;
    arc.time = engine::math::SolveVerticalThrow(-drop, Gravity, arc.vy).time;
    // Only the end's x and z steer the flight; its height follows the parabola.
    arc.end = Vec3(from.x + HVelocity * arc.time, 1.5f * drop - from.y, pos.z);
    return aimed;
}

Vec3 P005ThrowObj::PointOnArc(const Arc& arc, float t) const {
    const float k = arc.time > 0 ? t / arc.time : 0;
    return Vec3(arc.from.x + (arc.end.x - arc.from.x) * k,
                arc.from.y + arc.vy * t - Gravity / 2 * t * t,
                arc.from.z + (arc.end.z - arc.from.z) * k);
}

void P005ThrowObj::InitTarget() {
    SimpleDrawLine::Create(LineName);
    LinePos.assign(size_t(std::max(MaxNum, 0)), Vec3(0));
    SimpleDrawLine::Draw(LineName, LinePos);
    SimpleDrawLine::PlayTexFlow(LineName, -3);
}

void P005ThrowObj::ShowTarget() {
    SimpleDrawLine::Show(LineName, 0.3f);
}
void P005ThrowObj::HideTarget() {
    SimpleDrawLine::Hide(LineName, 0.3f);
}
void P005ThrowObj::RemoveTarget() {
    SimpleDrawLine::Clear();
}

void P005ThrowObj::OnShowTargetSelected(const Vec3& pos, int num) {
    if (!mIsLaunching) mLaunchPosition = GetTransform().Position();
    Arc arc;
    // An aim at or behind the frisbee has no arc: the line stays as it was.
    if (num <= 0 || !CalcArc(mLaunchPosition, pos, arc)) return;
    VerticalVelocity = arc.vy;
    TargetPos = pos;
    if (LinePos.size() != size_t(num)) LinePos.resize(size_t(num));
    // Up to the aim point's x, along the arc the launch will fly.
    for (int i = 0; i < num; ++i)
        LinePos[size_t(i)] = PointOnArc(arc, arc.aimAhead / float(num) * float(i + 1));
    SimpleDrawLine::Draw(LineName, LinePos);
}

float P005ThrowObj::Launch(ArrivedCallback callback, const Vec3& targetPos, const Vec3& pos,
                           float verticalVelocity, float gravity) {
    TargetPos = targetPos;
    Gravity = gravity;
    VerticalVelocity = verticalVelocity;
    mLaunchPosition = GetTransform().Position();
    mOnArrived = std::move(callback);
    mIsLaunching = true;
    mElapseTime = 0;
    mLaunchTime = CalcVerticalVelocityAndTime(pos);
    return mLaunchTime;
}

float P005ThrowObj::CalcVerticalVelocityAndTime(const Vec3& pos) {
    CalcArc(mLaunchPosition, pos, mArc);
    VerticalVelocity = mArc.vy;
    TargetPos.x = mArc.end.x;
    TargetPos.y = mArc.end.y;
    TargetPos.z = pos.z;
    return mArc.time;
}

void P005ThrowObj::Start() {
    mLaunchPosition = GetTransform().Position();
    mIsLaunching = false;
    SuperStart();
}

void P005ThrowObj::Update() {
    if (mIsLaunching) {
        mElapseTime += engine::Time::DeltaTime();
        const float t = std::clamp(mElapseTime, 0.0f, mLaunchTime);
        GetTransform().SetPosition(PointOnArc(mArc, t));
        if (mElapseTime >= mLaunchTime) {
            mIsLaunching = false;
            if (mOnArrived) mOnArrived(&GetGameObject());
        }
    }
    OnUpdate();
}
