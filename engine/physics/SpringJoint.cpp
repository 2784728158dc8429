/*
 * Ties a spring component to the physics world: enabling adds the joint, disabling removes it, and
 * its settings are exposed by name.
 */
#include "engine/physics/SpringJoint.h"

#include "engine/core/Core.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

ENGINE_REGISTER(SpringJoint)

void SpringJoint::Describe(TypeBuilder<SpringJoint>& t) {
    t.Setting("ConnectedBody", &SpringJoint::ConnectedBody)
        .Setting("Anchor", &SpringJoint::Anchor)
        .Setting("ConnectedAnchor", &SpringJoint::ConnectedAnchor)
        .Setting("Spring", &SpringJoint::Spring)
        .Setting("Damper", &SpringJoint::Damper)
        .Setting("MinDistance", &SpringJoint::MinDistance)
        .Setting("MaxDistance", &SpringJoint::MaxDistance)
        .Setting("AutoConfigureConnectedAnchor", &SpringJoint::AutoConfigureConnectedAnchor)
        .Setting("EnableCollision", &SpringJoint::EnableCollision);
}

void SpringJoint::OnEnable() {
    if (auto w = detail::PhysicsWorld::CurrentOrNew()) w->AddJoint(*this);
}

void SpringJoint::OnDisable() {
    // Unlike OnEnable, this asks for Current and accepts null, since without a world there is no
    // joint to remove.
    if (auto w = detail::PhysicsWorld::Current()) w->RemoveJoint(*this);
}

float SpringJoint::CurrentDistance() const {
    const Vec3 a = GetTransform().TransformPoint(Anchor);
    const Rigidbody* other = ConnectedBody.Get();
    // Without a connected body, ConnectedAnchor is already a world point and is not transformed.
    // With Anchor at zero on an object at (0, 3, 0) and ConnectedAnchor (0, 5, 0), the result is
    // 2.
    const Vec3 b = other ? other->GetTransform().TransformPoint(ConnectedAnchor) : ConnectedAnchor;
    return glm::length(b - a);
}

}  // namespace engine
