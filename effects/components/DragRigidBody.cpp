/*
 * Pulls a rigid body after a finger by applying a spring-like force in the physics step. OnPress
 * claims the touch, swaps in the drag settings and records the grab point and its depth; OnDrag
 * only stores the newest screen position; FixedUpdate turns that position into a world target and
 * applies the force. Release and RemoveFoucs put the body's saved settings back. One touch id owns
 * the body from press to release.
 */
#include "effects/components/DragRigidBody.h"

#include <algorithm>

#include "engine/physics/Physics.h"
#include "engine/render/Render.h"
#include "engine/ui/UICamera.h"

namespace effects {

using engine::Vec2;
using engine::Vec3;

const engine::PhysicMaterial QvDragRigidBody::mAntiShakeMaterial{0.0f, 0.0f};

namespace {

Vec3 SafeNormal(const Vec3& v) {
    const float len = glm::length(v);
    return len <= 0.00001f ? Vec3(0) : v / len;
}

}  // namespace

void QvDragRigidBody::Describe(engine::TypeBuilder<QvDragRigidBody>& t) {
    t.Setting("Drag", &QvDragRigidBody::Drag)
        .Setting("AngularDrag", &QvDragRigidBody::AngularDrag)
        .Setting("UseGravity", &QvDragRigidBody::UseGravity)
        .Setting("IsCenter", &QvDragRigidBody::IsCenter)
        .Setting("IsMassCenter", &QvDragRigidBody::IsMassCenter)
        .Setting("Spring", &QvDragRigidBody::Spring)
        .Setting("AngularLimitRadius", &QvDragRigidBody::AngularLimitRadius)
        .Setting("AngularDamping", &QvDragRigidBody::AngularDamping)
        .Setting("OpenAngularLimit", &QvDragRigidBody::OpenAngularLimit)
        .Setting("Tag", &QvDragRigidBody::Tag)
        .Setting("MoveScale", &QvDragRigidBody::MoveScale)
        .Setting("ApproachDistance", &QvDragRigidBody::ApproachDistance)
        .Enum("DragForceMode", &QvDragRigidBody::DragForceMode,
              {{"Force", engine::ForceMode::Force},
               {"Impulse", engine::ForceMode::Impulse},
               {"Acceleration", engine::ForceMode::Acceleration},
               {"VelocityChange", engine::ForceMode::VelocityChange}})
        .Setting("IsOpenAntiShake", &QvDragRigidBody::IsOpenAntiShake)
        .Method("RemoveFoucs", &QvDragRigidBody::RemoveFoucs);
}

// Has to run before ReadRigidbodyState, or the drag settings themselves would be saved as the
// body's old state.
void QvDragRigidBody::SaveRigidbodyState() {
    if (auto* body = GetComponent<engine::Rigidbody>()) {
        mOldDrag = body->Drag();
        mOldAngularDrag = body->AngularDrag();
        mOldUseGravity = body->UseGravity();
    }
    if (IsOpenAntiShake)
        if (auto* c = GetComponent<engine::Collider>()) mOldPhysicMaterial = c->Material;
}

// Reads from this component and writes to the body: the settings used while dragging replace the
// body's own.
void QvDragRigidBody::ReadRigidbodyState() {
    if (auto* body = GetComponent<engine::Rigidbody>()) {
        body->SetDrag(Drag);
        body->SetAngularDrag(AngularDrag);
        body->SetUseGravity(UseGravity);
    }
    if (IsOpenAntiShake)
        if (auto* c = GetComponent<engine::Collider>()) c->Material = mAntiShakeMaterial;
}

void QvDragRigidBody::RestoreRigidbodyState() {
    if (auto* body = GetComponent<engine::Rigidbody>()) {
        body->SetDrag(mOldDrag);
        body->SetAngularDrag(mOldAngularDrag);
        body->SetUseGravity(mOldUseGravity);
    }
    // IsOpenAntiShake is tested here again, so it has to keep its value from press to release for
    // the old material to come back.
    if (IsOpenAntiShake)
        if (auto* c = GetComponent<engine::Collider>()) c->Material = mOldPhysicMaterial;
}

Vec3 QvDragRigidBody::PointAtGrabDepth(const Vec3& screen) const {
    auto* cam = engine::Camera::Main();
    if (!cam) return mTargetPointWorld;
    const engine::Ray ray = cam->ScreenPointToRay(Vec2(screen));
    const Vec3 c = cam->GetTransform().Position();
    // The distance to the near plane along the ray grows towards the screen's edges. Scaling it by
    // one ratio keeps the targets on a plane parallel to the near plane instead of on a sphere:
    // 0.3 with ratio 20 gives a point 6 units from the camera.
    return c + SafeNormal(ray.direction) * glm::length(ray.origin - c) * mNearPlaneRatio;
}

void QvDragRigidBody::OnPress(bool pressed) {
    auto* touch = engine::UICamera::CurrentTouch;
    const int id = touch ? touch->id : engine::UICamera::CurrentTouchId;
    // While one finger holds the body, the presses and releases of other fingers are ignored.
    if (mCurrentTouchID != NoTouchID && mCurrentTouchID != id) return;
    mCurrentTouchID = id;
    if (!pressed) {
        RestoreRigidbodyState();
        mCurrentTouchID = NoTouchID;
        mIsDragging = false;
        OnTouchEnd.Raise(this);
        return;
    }
    SaveRigidbodyState();
    ReadRigidbodyState();
    mIsDragging = true;
    auto* cam = engine::Camera::Main();
    const Vec2 at = touch ? touch->pos : engine::UICamera::LastTouchPosition;
    mCurScreenPos = Vec3(at, cam ? cam->NearClipPlane : 0.3f);
    auto* body = GetComponent<engine::Rigidbody>();
    engine::RaycastHit hit;
    // The ray has to hit this very object, since the depth and anchor below are measured from that
    // hit.
    if (cam && body && engine::Physics::Raycast(cam->ScreenPointToRay(at), hit) &&
        &hit.collider->GetGameObject() == &GetGameObject()) {
        const engine::Ray ray = cam->ScreenPointToRay(at);
        const Vec3 c = cam->GetTransform().Position();
        const Vec3 a = IsCenter
                           ? (IsMassCenter ? body->WorldCenterOfMass() : GetTransform().Position())
                           : hit.point;
        mTargetPointWorld = a;
        const Vec3 u = SafeNormal(c - a);
        const float nearDist = glm::length(c - ray.origin);
        // The grab distance, shortened by ApproachDistance, in units of the near distance. A point
        // 6 away with an approach of 1 and a near distance of 0.3 gives 5 / 0.3, about 16.7.
        mNearPlaneRatio = nearDist > 0 ? glm::length(c - (a + u * ApproachDistance)) / nearDist : 1;
        // Kept in local space so that FixedUpdate finds the same spot on the body after it has
        // moved or turned.
        mForceAnchorLocal = GetTransform().InverseTransformPoint(a);
        mTouchPointWorld = c + SafeNormal(ray.direction) * nearDist * mNearPlaneRatio;
    }
    OnTouchBegin.Raise(this);
}

void QvDragRigidBody::OnDrag(Vec2) {
    auto* touch = engine::UICamera::CurrentTouch;
    if (!touch || touch->id != mCurrentTouchID) return;
    auto* cam = engine::Camera::Main();
    mCurScreenPos = Vec3(touch->pos, cam ? cam->NearClipPlane : 0.3f);
    OnMoving.Raise(this);
}

void QvDragRigidBody::FixedUpdate() {
    if (!mIsDragging) return;
    auto* body = GetComponent<engine::Rigidbody>();
    if (!body) return;
    const Vec3 p = PointAtGrabDepth(mCurScreenPos);
    // Scales the finger's travel per world axis from where it first touched: MoveScale (1, 1, 0)
    // holds the target at the starting z.
    mTargetPointWorld = mTouchPointWorld + (p - mTouchPointWorld) * MoveScale;
    const Vec3 w = GetTransform().TransformPoint(mForceAnchorLocal);
    // The mass factor makes bodies of any mass follow alike in the Force and Impulse modes. The
    // pull grows with the distance from the anchor to the target.
    body->AddForceAtPosition((mTargetPointWorld - w) * Spring * body->Mass(), w, DragForceMode);
    if (OpenAngularLimit && glm::length(mTargetPointWorld - w) < AngularLimitRadius) {
        // Damping 15 with a 0.02 s step removes 0.3 of the spin and leaves 70 percent. The clamp
        // stops a large value from reversing it.
        const float k = std::clamp(AngularDamping * engine::Time::FixedDeltaTime(), 0.0f, 1.0f);
        body->SetAngularVelocity(body->AngularVelocity() * (1 - k));
    }
    OnDragging.Raise(this);
}

// Lets go from code rather than by a lifted finger. It also clears the touch's own links, so the
// touch stops referring to the object, and it does not raise OnTouchEnd.
void QvDragRigidBody::RemoveFoucs() {
    engine::MouseOrTouch* touch = engine::UICamera::CurrentTouch;
    if (!touch && mCurrentTouchID != NoTouchID)
        touch = engine::UICamera::GetTouch(mCurrentTouchID, true);
    if (touch) {
        touch->dragStarted = false;
        touch->pressed = nullptr;
        touch->dragged = nullptr;
        touch->current = nullptr;
    }
    RestoreRigidbodyState();
    mCurrentTouchID = NoTouchID;
    mIsDragging = false;
}

}  // namespace effects

ENGINE_REGISTER(effects::QvDragRigidBody)
