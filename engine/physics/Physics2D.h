#pragma once
// 2D physics in the XY plane (Box2D). Bodies take their object's x, y and rotation about z
// when the transform was moved, and write them back after every step (z stays).
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {

class World;
class Rigidbody2D;

namespace detail {
class Physics2DWorld;
struct Body2DState;
struct Collider2DState;
struct Joint2DState;
}  // namespace detail

enum class ForceMode2D { Force, Impulse };

class Rigidbody2D final : public Component {
    ENGINE_COMPONENT(Rigidbody2D, Component)
public:
    Rigidbody2D();
    ~Rigidbody2D() override;

    float Mass() const { return mMass; }
    void SetMass(float mass);
    float GravityScale() const { return mGravityScale; }
    void SetGravityScale(float scale);
    // Linear damping.
    float Drag() const { return mDrag; }
    void SetDrag(float drag);
    float AngularDrag() const { return mAngularDrag; }
    void SetAngularDrag(float drag);
    // The body never rotates.
    bool FixedAngle() const { return mFixedAngle; }
    void SetFixedAngle(bool fixed);
    bool IsKinematic() const { return mKinematic; }
    void SetIsKinematic(bool kinematic);

    Vec2 Velocity() const;
    void SetVelocity(const Vec2& v);
    // Degrees per second.
    float AngularVelocity() const;
    void SetAngularVelocity(float degreesPerSecond);
    Vec2 Position() const;
    // Degrees about z.
    float Rotation() const;
    void MovePosition(const Vec2& p);

    void AddForce(const Vec2& force, ForceMode2D mode = ForceMode2D::Force);
    void AddForceAtPosition(const Vec2& force, const Vec2& worldPoint,
                            ForceMode2D mode = ForceMode2D::Force);
    void AddTorque(float torque, ForceMode2D mode = ForceMode2D::Force);
    void WakeUp();
    bool IsAwake() const;

    void OnEnable() override;
    void OnDisable() override;

    static void Describe(TypeBuilder<Rigidbody2D>& t);

private:
    friend class detail::Physics2DWorld;
    float mMass = 1.0f;
    float mGravityScale = 1.0f;
    float mDrag = 0.0f;
    float mAngularDrag = 0.05f;
    bool mFixedAngle = false;
    bool mKinematic = false;
    std::unique_ptr<detail::Body2DState> mState;
};

class Collider2D : public Component {
    ENGINE_COMPONENT(Collider2D, Component)
public:
    Collider2D();
    ~Collider2D() override;

    bool IsTrigger = false;
    Vec2 Offset{0};
    float Friction = 0.4f;
    float Bounciness = 0.0f;

    // The 2D body on this object or the nearest parent, if any.
    Rigidbody2D* AttachedRigidbody() const;

    void OnEnable() override;
    void OnDisable() override;

    static void Describe(TypeBuilder<Collider2D>& t);

protected:
    // Shape size as the fixture needs it, given the object's world scale.
    virtual float ScaledRadius(const Vec3& lossyScale) const = 0;

private:
    friend class detail::Physics2DWorld;
    std::unique_ptr<detail::Collider2DState> mState;
};

class CircleCollider2D final : public Collider2D {
    ENGINE_COMPONENT(CircleCollider2D, Collider2D)
public:
    float Radius = 0.5f;

    static void Describe(TypeBuilder<CircleCollider2D>& t);

protected:
    float ScaledRadius(const Vec3& lossyScale) const override;
};

// Keeps the anchors of this object's body and ConnectedBody (or a fixed world point) at
// Distance, softly: Frequency in hertz (0: rigid) and DampingRatio (0: no damping).
class SpringJoint2D final : public Component {
    ENGINE_COMPONENT(SpringJoint2D, Component)
public:
    SpringJoint2D();
    ~SpringJoint2D() override;

    Ref<Rigidbody2D> ConnectedBody;
    // In this body's local space.
    Vec2 Anchor{0};
    // In the connected body's local space, or world space without one.
    Vec2 ConnectedAnchor{0};
    float Distance = 1.0f;
    float Frequency = 1.0f;
    float DampingRatio = 0.0f;
    // At creation, Distance becomes the anchors' current distance.
    bool AutoConfigureDistance = true;
    bool EnableCollision = false;

    void OnEnable() override;
    void OnDisable() override;

    static void Describe(TypeBuilder<SpringJoint2D>& t);

private:
    friend class detail::Physics2DWorld;
    std::unique_ptr<detail::Joint2DState> mState;
};

class Physics2D {
public:
    // Default (0, -9.81).
    static Vec2 Gravity();
    static void SetGravity(const Vec2& g);
    static void IgnoreCollision(Collider2D& a, Collider2D& b, bool ignore = true);
    static bool GetIgnoreCollision(const Collider2D& a, const Collider2D& b);
    static void Install(World& world);
};

}  // namespace engine
