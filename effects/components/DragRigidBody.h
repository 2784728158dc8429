#pragma once
// QvDragRigidBody: the player grabs a physics body with one finger and pulls it around.
// While the finger is down, every physics step pulls a grab point of the body toward the
// point under the finger with a spring force, so the body follows with weight and inertia
// and keeps colliding with the world.
#include <climits>

#include "engine/core/Core.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace effects {

class QvDragRigidBody : public engine::Component {
    ENGINE_COMPONENT(QvDragRigidBody, engine::Component)
public:
    static constexpr int NoTouchID = INT_MIN;

    float Drag = 10;
    float AngularDrag = 3;
    bool UseGravity = false;
    bool IsCenter = true;
    bool IsMassCenter = true;
    float Spring = 1;
    float AngularLimitRadius = 0.1f;
    float AngularDamping = 15;
    bool OpenAngularLimit = false;
    int Tag = 0;
    engine::Vec3 MoveScale{1, 1, 1};
    float ApproachDistance = 0;
    engine::ForceMode DragForceMode = engine::ForceMode::Impulse;
    bool IsOpenAntiShake = false;

    using EventDragRigidBody = engine::Event<void(QvDragRigidBody*)>;
    EventDragRigidBody OnTouchBegin;
    EventDragRigidBody OnTouchEnd;
    EventDragRigidBody OnMoving;
    EventDragRigidBody OnDragging;

    void RemoveFoucs();
    void SaveRigidbodyState();
    void ReadRigidbodyState();
    void RestoreRigidbodyState();

    bool IsDragging() const { return mIsDragging; }
    int CurrentTouchID() const { return mCurrentTouchID; }
    engine::Vec3 TargetPointWorld() const { return mTargetPointWorld; }

    void OnPress(bool pressed) override;
    void OnDrag(engine::Vec2 delta) override;
    void FixedUpdate() override;

    static void Describe(engine::TypeBuilder<QvDragRigidBody>& t);

private:
    engine::Vec3 PointAtGrabDepth(const engine::Vec3& screen) const;

    int mCurrentTouchID = NoTouchID;
    bool mIsDragging = false;
    engine::Vec3 mCurScreenPos{0};
    engine::Vec3 mForceAnchorLocal{0};
    engine::Vec3 mTouchPointWorld{0};
    engine::Vec3 mTargetPointWorld{0};
    float mNearPlaneRatio = 1;
    float mOldDrag = 0;
    float mOldAngularDrag = 0;
    bool mOldUseGravity = true;
    engine::PhysicMaterial mOldPhysicMaterial;
    // Frictionless and bounceless, shared by every dragged body.
    static const engine::PhysicMaterial mAntiShakeMaterial;
};

}  // namespace effects
