#pragma once
// The primitive 3D colliders. Their settings may be changed at any time; an assigned setting
// reaches the physics world by its next query, a component written in place by its next step.
#include "engine/physics/Collider.h"

namespace engine {

// A box of Size around Center, in the object's local space. A size of 0 on an axis (the
// flat colliders of widgets) is kept a hair thick so rays still hit it.
class BoxCollider final : public Collider {
    ENGINE_COMPONENT(BoxCollider, Collider)
public:
    BoxCollider();
    ShapeVec3 Center{Vec3(0)};
    ShapeVec3 Size{Vec3(1)};

    static void Describe(TypeBuilder<BoxCollider>& t);

protected:
    ::engine::Bounds ComputeBounds(const Mat4& toWorld) const override;
    bool CastShape(const Mat4& toWorld, const Ray& ray, float maxDistance,
                   RaycastHit& hit) const override;
    std::unique_ptr<btCollisionShape> BuildShape(const Vec3& scale, Vec3& offset) const override;
};

// A sphere; its radius scales with the largest axis of the object's scale.
class SphereCollider final : public Collider {
    ENGINE_COMPONENT(SphereCollider, Collider)
public:
    SphereCollider();
    ShapeVec3 Center{Vec3(0)};
    ShapeValue<float> Radius{0.5f};

    static void Describe(TypeBuilder<SphereCollider>& t);

protected:
    ::engine::Bounds ComputeBounds(const Mat4& toWorld) const override;
    bool CastShape(const Mat4& toWorld, const Ray& ray, float maxDistance,
                   RaycastHit& hit) const override;
    std::unique_ptr<btCollisionShape> BuildShape(const Vec3& scale, Vec3& offset) const override;
};

// A capsule along local X (Direction 0), Y (1) or Z (2); Height includes both caps.
class CapsuleCollider final : public Collider {
    ENGINE_COMPONENT(CapsuleCollider, Collider)
public:
    CapsuleCollider();
    ShapeVec3 Center{Vec3(0)};
    ShapeValue<float> Radius{0.5f};
    ShapeValue<float> Height{2.0f};
    ShapeValue<int> Direction{1};

    static void Describe(TypeBuilder<CapsuleCollider>& t);

protected:
    ::engine::Bounds ComputeBounds(const Mat4& toWorld) const override;
    bool CastShape(const Mat4& toWorld, const Ray& ray, float maxDistance,
                   RaycastHit& hit) const override;
    std::unique_ptr<btCollisionShape> BuildShape(const Vec3& scale, Vec3& offset) const override;

private:
    // End points of the inner segment and the radius, in world space.
    void Segment(const Mat4& toWorld, Vec3& a, Vec3& b, float& radius) const;
};

}  // namespace engine
