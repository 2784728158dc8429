#pragma once
// A spring between this object's Rigidbody and ConnectedBody (or a fixed world point when
// there is none). It pulls while the anchors are farther apart than MaxDistance or closer
// than MinDistance; settings are read at every step, so they may change at any time.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {

class Rigidbody;
namespace detail {
class PhysicsWorld;
}

class SpringJoint final : public Component {
    ENGINE_COMPONENT(SpringJoint, Component)
public:
    Ref<Rigidbody> ConnectedBody;
    // In this body's local space.
    Vec3 Anchor{0};
    // In the connected body's local space, or world space without a connected body.
    Vec3 ConnectedAnchor{0};
    float Spring = 10.0f;
    float Damper = 0.2f;
    float MinDistance = 0.0f;
    float MaxDistance = 0.0f;
    // At the first step, ConnectedAnchor is set to where Anchor is then, so the spring
    // holds the starting distance.
    bool AutoConfigureConnectedAnchor = true;
    // Whether the two bodies still collide with each other.
    bool EnableCollision = false;

    // The current distance between the two anchors in world space.
    float CurrentDistance() const;

    void OnEnable() override;
    void OnDisable() override;

    static void Describe(TypeBuilder<SpringJoint>& t);

private:
    friend class detail::PhysicsWorld;
    bool mConfigured = false;
};

}  // namespace engine
