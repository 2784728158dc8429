/*
 * Ties a collider to the physics world: it joins when enabled and leaves when disabled or
 * destroyed, with its state remembering which world holds it. Bounds and single-collider raycasts
 * bypass that world and compute from the current transform through the shape's own ComputeBounds
 * and CastShape.
 */
#include "engine/physics/Collider.h"

#include "engine/core/Core.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

// A material in data: {"friction": 0.6, "bounciness": 0}.
template <>
struct SettingTraits<PhysicMaterial> {
    static constexpr const char* kKind = "physic material";
    // Keys that are absent keep the value already in out; unknown keys and non-numbers throw.
    static void Read(PhysicMaterial& out, const nlohmann::json& j, LoadContext&) {
        if (!j.is_object()) ThrowSettingType(kKind, j);
        for (const auto& [key, value] : j.items()) {
            if (!value.is_number()) ThrowSettingType(kKind, j);
            if (key == "friction")
                out.friction = value.get<float>();
            else if (key == "bounciness")
                out.bounciness = value.get<float>();
            else
                throw LoadError("unknown physic material key " + key);
        }
    }
};

ENGINE_REGISTER(Collider)

Collider::Collider() : mState(std::make_unique<detail::ColliderState>()) {
    mState->owner = this;
}

Collider::~Collider() {
    if (mState->world) mState->world->RemoveCollider(*this);
    // Runs even when the collider is in no world, for instance after being disabled.
    if (auto w = detail::PhysicsWorld::Current()) w->ForgetCollider(*this);
}

void Collider::Describe(TypeBuilder<Collider>& t) {
    t.Setting("IsTrigger", &Collider::IsTrigger).Setting("Material", &Collider::Material);
}

void Collider::OnEnable() {
    if (auto w = detail::PhysicsWorld::CurrentOrNew()) w->AddCollider(*this);
}

void Collider::OnDisable() {
    // Uses the world that holds the collider, which need not be the current one.
    if (mState->world) mState->world->RemoveCollider(*this);
}

::engine::Bounds Collider::Bounds() const {
    return ComputeBounds(GetTransform().LocalToWorldMatrix());
}

Rigidbody* Collider::AttachedRigidbody() const {
    return GetGameObject().GetComponentInParent<Rigidbody>();
}

bool Collider::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const {
    const float len = glm::length(ray.direction);
    // Negated comparisons also refuse NaN, and a zero direction is stopped before the division.
    if (!(len > 0.0f) || !(maxDistance > 0.0f)) return false;
    // Unit length makes maxDistance a true distance: direction (0, 0, 5) with a limit of 10
    // reaches 10, not 50.
    const Ray unit{ray.origin, ray.direction / len};
    // Filled locally so that a miss leaves the caller's hit unchanged.
    RaycastHit h;
    if (!CastShape(GetTransform().LocalToWorldMatrix(), unit, maxDistance, h)) return false;
    h.collider = const_cast<Collider*>(this);
    h.transform = &GetTransform();
    h.rigidbody = AttachedRigidbody();
    hit = h;
    return true;
}

}  // namespace engine
