#pragma once
// Base of the 3D colliders. A collider lives in the physics world only while its object is
// active and the component enabled; it follows its object's transform (scale included).
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

class btCollisionShape;

namespace engine {

class Rigidbody;
class Collider;

namespace detail {
class PhysicsWorld;
struct ColliderState;
// Grows with every shape setting assigned anywhere; queries look at shapes only when it moved.
inline uint64_t gShapeEdits = 0;
}  // namespace detail

// A vector shape setting: reads as a Vec3, and assigning it tells the physics world, so the
// next query sees the new shape. (Writing one component in place shows at the next step.)
class ShapeVec3 : public Vec3 {
public:
    ShapeVec3(const Vec3& v = Vec3(0)) : Vec3(v) {}
    ShapeVec3(const ShapeVec3&) = default;
    ShapeVec3& operator=(const Vec3& v) {
        Vec3::operator=(v);
        ++detail::gShapeEdits;
        return *this;
    }
    ShapeVec3& operator=(const ShapeVec3& v) { return *this = v.Get(); }
    // For glm's templates, which would take the wrapper for a scalar.
    const Vec3& Get() const { return *this; }
};

// A number shape setting, likewise.
template <typename T>
class ShapeValue {
public:
    ShapeValue(T v = T()) : mValue(v) {}
    ShapeValue(const ShapeValue&) = default;
    ShapeValue& operator=(T v) {
        mValue = v;
        ++detail::gShapeEdits;
        return *this;
    }
    ShapeValue& operator=(const ShapeValue& v) { return *this = v.mValue; }
    operator T() const { return mValue; }
    T Get() const { return mValue; }

private:
    T mValue;
};

// Surface response of a collider.
struct PhysicMaterial {
    float friction = 0.6f;
    float bounciness = 0.0f;
    bool operator==(const PhysicMaterial&) const = default;
};

struct ContactPoint {
    Vec3 point{0};
    // Points away from the other collider, towards the one that receives the notice.
    Vec3 normal{0, 1, 0};
    Collider* thisCollider = nullptr;
    Collider* otherCollider = nullptr;
    // Negative while the two overlap.
    float separation = 0;
};

// What a collision notice tells the receiver about the other side.
struct Collision {
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;
    Transform* transform = nullptr;
    GameObject* gameObject = nullptr;
    std::vector<ContactPoint> contacts;
    // Velocity of the other side relative to the receiver's, at the start of the step.
    Vec3 relativeVelocity{0};
};

struct RaycastHit {
    Collider* collider = nullptr;
    Transform* transform = nullptr;
    Rigidbody* rigidbody = nullptr;
    Vec3 point{0};
    Vec3 normal{0};
    float distance = 0;
    // Texture coordinate at the hit; only mesh colliders with texture coordinates fill it.
    Vec2 textureCoord{0};
    // Triangle of a mesh collider, else -1.
    int triangleIndex = -1;
};

class Collider : public Component {
    ENGINE_COMPONENT(Collider, Component)
public:
    Collider();
    ~Collider() override;

    bool IsTrigger = false;
    PhysicMaterial Material;

    // World-space box around the collider as it is now.
    ::engine::Bounds Bounds() const;
    // The rigid body on this object or the nearest parent, if any.
    Rigidbody* AttachedRigidbody() const;
    // Casts against this collider alone, active or not.
    bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = INFINITY) const;

    void OnEnable() override;
    void OnDisable() override;

    static void Describe(TypeBuilder<Collider>& t);

protected:
    // Shape settings as one run of at most 24 bytes (whole 4-byte words), compared at each
    // sync to see whether the shape changed; subclasses point it at their own members.
    void SetShapeBytes(const void* bytes, size_t size) {
        mShapeBytes = bytes;
        mShapeSize = size;
    }
    // Bumped by subclasses whose shape lives outside the byte run (meshes).
    void BumpShapeVersion() {
        ++mShapeVersion;
        ++detail::gShapeEdits;
    }

    // Geometry, given the object's local-to-world matrix.
    virtual ::engine::Bounds ComputeBounds(const Mat4& toWorld) const = 0;
    // `ray` has a unit direction; fills point, normal, distance and texture coordinate.
    virtual bool CastShape(const Mat4& toWorld, const Ray& ray, float maxDistance,
                           RaycastHit& hit) const = 0;
    // The simulation shape in world size; its origin at the returned local offset
    // (in the object's unscaled frame).
    virtual std::unique_ptr<btCollisionShape> BuildShape(const Vec3& scale, Vec3& offset) const = 0;

private:
    friend class detail::PhysicsWorld;
    friend struct detail::ColliderState;

    const void* mShapeBytes = nullptr;
    size_t mShapeSize = 0;
    uint32_t mShapeVersion = 0;
    std::unique_ptr<detail::ColliderState> mState;
};

}  // namespace engine
