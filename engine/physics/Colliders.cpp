/*
 * Gives the box, sphere and capsule colliders their geometry, worked out afresh on each call from
 * the current settings. Bounds and casts take the full object matrix, while BuildShape takes only
 * the scale and returns the centre as an offset beside the Bullet shape. Each constructor
 * registers its settings as one byte run, so their declaration order in the header is part of the
 * contract. Describe binds the same settings by name, and the traits below load them through the
 * tracked assignment. Negative sizes, radii and heights count by their absolute value.
 */
#include "engine/physics/Colliders.h"

#include <btBulletDynamicsCommon.h>

#include "engine/core/Core.h"
#include "engine/physics/Geometry.h"

namespace engine {

// Shape settings read from data as their plain values.
template <>
struct SettingTraits<ShapeVec3> {
    static constexpr const char* kKind = SettingTraits<Vec3>::kKind;
    // Starts from the current value and assigns once at the end, so the load goes through the
    // wrapper's operator= and raises gShapeEdits.
    static void Read(ShapeVec3& out, const nlohmann::json& j, LoadContext& ctx) {
        Vec3 v = out;
        SettingTraits<Vec3>::Read(v, j, ctx);
        out = v;
    }
};
template <typename T>
struct SettingTraits<ShapeValue<T>> {
    static constexpr const char* kKind = SettingTraits<T>::kKind;
    static void Read(ShapeValue<T>& out, const nlohmann::json& j, LoadContext& ctx) {
        T v = out;
        SettingTraits<T>::Read(v, j, ctx);
        out = v;
    }
};

// The constructors measure their byte runs with the plain types, so a wrapper that grew by a
// member or padding would push later settings out of the compared range.
static_assert(sizeof(ShapeVec3) == sizeof(Vec3) && sizeof(ShapeValue<float>) == sizeof(float) &&
              sizeof(ShapeValue<int>) == sizeof(int));

ENGINE_REGISTER(BoxCollider)
ENGINE_REGISTER(SphereCollider)
ENGINE_REGISTER(CapsuleCollider)

namespace {

// Each matrix column adds its absolute share to the world half extents. A unit half box turned 45
// degrees about Z gets 0.707 + 0.707 = 1.414 on x and y, and keeps 1 on z.
Bounds TransformBox(const Mat4& m, const Vec3& center, const Vec3& half) {
    const Vec3 c = Vec3(m * Vec4(center, 1.0f));
    const glm::mat3 r(m);
    Vec3 e(0);
    for (int i = 0; i < 3; ++i) e += glm::abs(r[i]) * half[i];
    return {c, e};
}

float MaxScale(const Vec3& s) {
    return std::max({s.x, s.y, s.z});
}

}  // namespace

// ---- box ----

BoxCollider::BoxCollider() {
    static_assert(sizeof(BoxCollider::Center) == 12);
    // Center and Size must stay adjacent and in this order; their 24 bytes are the most the base
    // accepts.
    SetShapeBytes(&Center, sizeof(Vec3) * 2);
}

void BoxCollider::Describe(TypeBuilder<BoxCollider>& t) {
    t.Setting("Center", &BoxCollider::Center).Setting("Size", &BoxCollider::Size);
}

Bounds BoxCollider::ComputeBounds(const Mat4& toWorld) const {
    return TransformBox(toWorld, Center, glm::abs(Size.Get()) * 0.5f);
}

bool BoxCollider::CastShape(const Mat4& flatWorld, const Ray& ray, float maxDistance,
                            RaycastHit& hit) const {
    // Widgets under a frame scaled flat must still take their taps.
    const Mat4 toWorld = detail::WithFlatAxesRestored(flatWorld);
    // The ray moves into local space, where the box is axis-aligned. The direction is not
    // normalized again, so t stays a world distance: under scale 2 the local direction is 0.5 long
    // and reaches a face 1 local unit away at t = 2.
    const Mat4 inv = glm::inverse(toWorld);
    const Vec3 o = Vec3(inv * Vec4(ray.origin, 1.0f));
    const Vec3 d = Vec3(inv * Vec4(ray.direction, 0.0f));
    const Vec3 half = glm::max(glm::abs(Size.Get()) * 0.5f, Vec3(detail::kMinHalfExtent));
    float t;
    int face;
    if (!detail::RaySlab(o, d, Center - half, Center + half, maxDistance, t, face)) return false;
    Vec3 n(0);
    // The face code is the axis plus one with a sign, so -2 gives the normal (0, -1, 0).
    n[std::abs(face) - 1] = face > 0 ? 1.0f : -1.0f;
    hit.distance = t;
    hit.point = ray.GetPoint(t);
    hit.normal = detail::NormalToWorld(toWorld, n);
    return true;
}

std::unique_ptr<btCollisionShape> BoxCollider::BuildShape(const Vec3& scale, Vec3& offset) const {
    // The minimum applies after scaling, so an axis with scale 0 still gets a thickness.
    const Vec3 half = glm::max(glm::abs(Size.Get()) * 0.5f * scale, Vec3(detail::kMinHalfExtent));
    offset = Center * scale;
    return std::make_unique<btBoxShape>(btVector3(half.x, half.y, half.z));
}

// ---- sphere ----

SphereCollider::SphereCollider() {
    SetShapeBytes(&Center, sizeof(Vec3) + sizeof(float));
}

void SphereCollider::Describe(TypeBuilder<SphereCollider>& t) {
    t.Setting("Center", &SphereCollider::Center).Setting("Radius", &SphereCollider::Radius);
}

Bounds SphereCollider::ComputeBounds(const Mat4& toWorld) const {
    // With Radius 0.5 and scale (1, 3, 2) the world radius is 1.5; the cast and the built shape
    // use the same rule.
    const float r = std::fabs(Radius) * MaxScale(detail::ScaleOf(toWorld));
    return {Vec3(toWorld * Vec4(Center, 1.0f)), Vec3(r)};
}

bool SphereCollider::CastShape(const Mat4& toWorld, const Ray& ray, float maxDistance,
                               RaycastHit& hit) const {
    const Vec3 c = Vec3(toWorld * Vec4(Center, 1.0f));
    const float r = std::fabs(Radius) * MaxScale(detail::ScaleOf(toWorld));
    float t;
    if (!detail::RaySphere(ray.origin, ray.direction, c, r, maxDistance, t)) return false;
    hit.distance = t;
    hit.point = ray.GetPoint(t);
    hit.normal = glm::normalize(hit.point - c);
    return true;
}

std::unique_ptr<btCollisionShape> SphereCollider::BuildShape(const Vec3& scale,
                                                             Vec3& offset) const {
    offset = Center * scale;
    return std::make_unique<btSphereShape>(
        std::max(std::fabs(Radius) * MaxScale(scale), detail::kMinHalfExtent));
}

// ---- capsule ----

CapsuleCollider::CapsuleCollider() {
    // Runs from Center through Direction: 12 + 8 + 4 = 24 bytes, with no room for another setting.
    SetShapeBytes(&Center, sizeof(Vec3) + 2 * sizeof(float) + sizeof(int));
}

void CapsuleCollider::Describe(TypeBuilder<CapsuleCollider>& t) {
    t.Setting("Center", &CapsuleCollider::Center)
        .Setting("Radius", &CapsuleCollider::Radius)
        .Setting("Height", &CapsuleCollider::Height)
        .Setting("Direction", &CapsuleCollider::Direction);
}

// The radius follows the larger of the two cross axes. With Radius 0.5, Height 2, Direction 1 and
// scale (1, 3, 2), the radius is 1 and half is 3 - 1 = 2, for a full length of 6.
void CapsuleCollider::Segment(const Mat4& toWorld, Vec3& a, Vec3& b, float& radius) const {
    const int axis = std::clamp(Direction.Get(), 0, 2);
    const Vec3 s = detail::ScaleOf(toWorld);
    const float radial = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
    radius = std::fabs(Radius) * radial;
    // A height below twice the radius gives 0, so both ends meet and the capsule becomes a sphere.
    const float half = std::max(std::fabs(Height) * s[axis] * 0.5f - radius, 0.0f);
    const Vec3 col = Vec3(toWorld[axis]);
    // On a zero-scale axis half is 0 as well, but dividing would give NaN, which survives the
    // multiplication by 0.
    const Vec3 dir = s[axis] > 0 ? col / s[axis] : Vec3(0, 1, 0);
    const Vec3 c = Vec3(toWorld * Vec4(Center, 1.0f));
    a = c - dir * half;
    b = c + dir * half;
}

Bounds CapsuleCollider::ComputeBounds(const Mat4& toWorld) const {
    Vec3 a, b;
    float r;
    Segment(toWorld, a, b, r);
    return Bounds::FromMinMax(glm::min(a, b) - Vec3(r), glm::max(a, b) + Vec3(r));
}

bool CapsuleCollider::CastShape(const Mat4& toWorld, const Ray& ray, float maxDistance,
                                RaycastHit& hit) const {
    Vec3 a, b, n;
    float r, t;
    Segment(toWorld, a, b, r);
    if (!detail::RayCapsule(ray.origin, ray.direction, a, b, r, maxDistance, t, n)) return false;
    hit.distance = t;
    hit.point = ray.GetPoint(t);
    hit.normal = n;
    return true;
}

std::unique_ptr<btCollisionShape> CapsuleCollider::BuildShape(const Vec3& scale,
                                                              Vec3& offset) const {
    const int axis = std::clamp(Direction.Get(), 0, 2);
    const float r =
        std::max(std::fabs(Radius) * std::max(scale[(axis + 1) % 3], scale[(axis + 2) % 3]),
                 detail::kMinHalfExtent);
    // Bullet's capsule height leaves out the caps, hence the 2 * r: Height 2 with radius 0.5
    // passes 1.
    const float h = std::max(std::fabs(Height) * scale[axis] - 2 * r, 0.0f);
    offset = Center * scale;
    if (axis == 0) return std::make_unique<btCapsuleShapeX>(r, h);
    if (axis == 2) return std::make_unique<btCapsuleShapeZ>(r, h);
    return std::make_unique<btCapsuleShape>(r, h);
}

}  // namespace engine
