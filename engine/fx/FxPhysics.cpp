// Particles collide with the 3D physics world: loading this library hands the particle
// systems a caster over Physics::Raycast.
#include "engine/fx/FxPhysics.h"

#include "engine/core/GameObject.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/physics/Physics.h"

namespace engine {
namespace {

bool CastParticle(const Ray& ray, float maxDistance, uint32_t layers, ParticleRayHit& out) {
    RaycastHit hit;
    // Triggers do not stop particles.
    if (!Physics::Raycast(ray, hit, maxDistance, layers, false) || !hit.collider) return false;
    out.point = hit.point;
    out.normal = hit.normal;
    out.distance = hit.distance;
    out.object = &hit.collider->GetGameObject();
    return true;
}

[[maybe_unused]] const bool kInstalled = (ParticleSystem::SetRaycaster(CastParticle), true);

}  // namespace

void InstallParticlePhysics() {
    ParticleSystem::SetRaycaster(CastParticle);
}

}  // namespace engine
