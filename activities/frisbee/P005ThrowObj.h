#pragma once
// The thrower on a confirmed frisbee: previews its path as a named line of points from the
// frisbee to the aim point and, once launched, carries it along a ballistic arc: constant
// speed along +x, a vertical throw under constant gravity, and a straight drift in z toward
// the aim's z. The preview and the flight share one arc, so the line shows the path the
// frisbee takes.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Core.h"

class P005ThrowObj : public engine::Component {
    ENGINE_COMPONENT(P005ThrowObj, engine::Component)
public:
    using ArrivedCallback = std::function<void(engine::GameObject*)>;
    static constexpr float kMinVerticalVelocity = 2.6f;
    static constexpr float kMaxVerticalVelocity = 4.5f;
    // Aim points closer than this ahead of the launch point give no arc.
    static constexpr float kMinAhead = 1e-3f;

    float Gravity = 5;
    float VerticalVelocity = 10;
    float HVelocity = 5;
    int MaxNum = 30;
    engine::Vec3 TargetPos{0};
    engine::Vec3 mLaunchPosition{0};
    std::string LineName = "TargetLine";
    std::vector<engine::Vec3> LinePos;

    // The arc from a launch point toward an aim point: the clamped vertical speed, the
    // flight time and the landing x. False when the aim is not ahead of the launch point.
    struct Arc {
        engine::Vec3 from{0};
        float vy = 0;
        float time = 0;
        float aimAhead = 0;  // seconds until the aim point's x
        engine::Vec3 end{0};
    };
    bool CalcArc(const engine::Vec3& from, const engine::Vec3& pos, Arc& arc) const;
    // Where the arc is t seconds after the launch.
    engine::Vec3 PointOnArc(const Arc& arc, float t) const;

    void InitTarget();
    void ShowTarget();
    void HideTarget();
    void RemoveTarget();
    void OnShowTargetSelected(const engine::Vec3& pos, int num);
    // Starts the flight toward pos; returns the flight time in seconds.
    float Launch(ArrivedCallback callback, const engine::Vec3& targetPos, const engine::Vec3& pos,
                 float verticalVelocity, float gravity);

    bool IsLaunching() const { return mIsLaunching; }
    float LaunchTime() const { return mLaunchTime; }
    float ElapseTime() const { return mElapseTime; }

    void Awake() override { SuperAwake(); }
    void Start() override;
    void Update() override;
    static void Describe(engine::TypeBuilder<P005ThrowObj>&) {}

protected:
    virtual void SuperAwake() {}
    virtual void SuperStart() {}
    virtual void OnUpdate() {}

private:
    float CalcVerticalVelocityAndTime(const engine::Vec3& pos);

    bool mIsLaunching = false;
    ArrivedCallback mOnArrived;
    float mElapseTime = 0;
    float mLaunchTime = 0;
    Arc mArc;
};
