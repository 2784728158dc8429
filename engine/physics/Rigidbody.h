#pragma once
// A simulated body. The colliders on its object and on its children (down to the next
// body) make its shape. A dynamic body writes its pose back to the transform after every
// step; a kinematic one is moved by its transform (or MovePosition) and pushes others.
#include <cstdint>
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

namespace detail {
class PhysicsWorld;
struct BodyState;
}  // namespace detail

enum class ForceMode { Force, Impulse, Acceleration, VelocityChange };

// Bit flags, with the values scene data uses.
enum class RigidbodyConstraints : uint32_t {
    None = 0,
    FreezePositionX = 2,
    FreezePositionY = 4,
    FreezePositionZ = 8,
    FreezeRotationX = 16,
    FreezeRotationY = 32,
    FreezeRotationZ = 64,
    FreezePosition = 14,
    FreezeRotation = 112,
    FreezeAll = 126,
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}
constexpr bool HasFlag(RigidbodyConstraints set, RigidbodyConstraints flag) {
    return (static_cast<uint32_t>(set) & static_cast<uint32_t>(flag)) != 0;
}

class Rigidbody final : public Component {
    ENGINE_COMPONENT(Rigidbody, Component)
public:
    Rigidbody();
    ~Rigidbody() override;

    float Mass() const { return mMass; }
    void SetMass(float mass);
    // Linear and angular drag: the velocity loses drag x dt of itself per second.
    float Drag() const { return mDrag; }
    void SetDrag(float drag);
    float AngularDrag() const { return mAngularDrag; }
    void SetAngularDrag(float drag);
    bool UseGravity() const { return mUseGravity; }
    void SetUseGravity(bool use);
    bool IsKinematic() const { return mKinematic; }
    void SetIsKinematic(bool kinematic);
    RigidbodyConstraints Constraints() const { return mConstraints; }
    void SetConstraints(RigidbodyConstraints c);

    Vec3 Velocity() const;
    void SetVelocity(const Vec3& v);
    // Radians per second, world space.
    Vec3 AngularVelocity() const;
    void SetAngularVelocity(const Vec3& w);

    // Local to the object; computed from the colliders unless set.
    Vec3 CenterOfMass() const;
    void SetCenterOfMass(const Vec3& local);
    void ResetCenterOfMass();
    Vec3 WorldCenterOfMass() const;

    // The body's pose as the simulation holds it.
    Vec3 Position() const;
    Quat Rotation() const;

    void AddForce(const Vec3& force, ForceMode mode = ForceMode::Force);
    void AddRelativeForce(const Vec3& force, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(const Vec3& force, const Vec3& worldPoint,
                            ForceMode mode = ForceMode::Force);
    void AddTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);
    void AddRelativeTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);
    // Applied at the next step: a kinematic body moves there with the matching velocity,
    // a dynamic one is placed there.
    void MovePosition(const Vec3& position);
    void MoveRotation(const Quat& rotation);

    void Sleep();
    void WakeUp();
    bool IsSleeping() const;

    void OnEnable() override;
    void OnDisable() override;

    static void Describe(TypeBuilder<Rigidbody>& t);

private:
    friend class detail::PhysicsWorld;
    friend struct detail::BodyState;
    void SetConstraintBits(int bits) { SetConstraints(static_cast<RigidbodyConstraints>(bits)); }

    float mMass = 1.0f;
    float mDrag = 0.0f;
    float mAngularDrag = 0.05f;
    bool mUseGravity = true;
    bool mKinematic = false;
    RigidbodyConstraints mConstraints = RigidbodyConstraints::None;
    std::unique_ptr<detail::BodyState> mState;
};

}  // namespace engine
