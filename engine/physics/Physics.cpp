/*
 * Static entry points that forward to the current physics world. Queries and getters use Current
 * and give a neutral answer when there is no world, while setters ask CurrentOrNew so that the
 * setting has somewhere to go. The raycasts all end in PhysicsWorld::Cast and differ in its fifth
 * argument and in who owns the result buffer.
 */
#include "engine/physics/Physics.h"

#include "engine/physics/PhysicsWorld.h"

namespace engine {

using detail::PhysicsWorld;

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, uint32_t layerMask,
                      bool hitTriggers) {
    auto w = PhysicsWorld::Current();
    if (!w) return false;
    // Taps and hovers cast every frame: the buffer stays.
    thread_local std::vector<RaycastHit> hits;
    w->Cast(ray, maxDistance, layerMask, hitTriggers, true, hits);
    // On a miss the caller's hit is left untouched.
    if (hits.empty()) return false;
    hit = hits.front();
    return true;
}

std::vector<RaycastHit> Physics::RaycastAll(const Ray& ray, float maxDistance, uint32_t layerMask,
                                            bool hitTriggers) {
    // Allocates a new vector per call; frequent callers can reuse one through RaycastAllNonAlloc.
    std::vector<RaycastHit> hits;
    RaycastAllNonAlloc(ray, hits, maxDistance, layerMask, hitTriggers);
    return hits;
}

void Physics::RaycastAllNonAlloc(const Ray& ray, std::vector<RaycastHit>& hits, float maxDistance,
                                 uint32_t layerMask, bool hitTriggers) {
    // Without a world the buffer is still emptied, so hits from an earlier cast do not linger.
    if (auto w = PhysicsWorld::Current())
        w->Cast(ray, maxDistance, layerMask, hitTriggers, false, hits);
    else
        hits.clear();
}

void Physics::IgnoreCollision(Collider& a, Collider& b, bool ignore) {
    if (auto w = PhysicsWorld::CurrentOrNew()) w->IgnoreCollision(a, b, ignore);
}

bool Physics::GetIgnoreCollision(const Collider& a, const Collider& b) {
    auto w = PhysicsWorld::Current();
    return w && w->IsIgnored(a, b);
}

void Physics::IgnoreLayerCollision(int layerA, int layerB, bool ignore) {
    if (auto w = PhysicsWorld::CurrentOrNew()) w->IgnoreLayerCollision(layerA, layerB, ignore);
}

bool Physics::GetIgnoreLayerCollision(int layerA, int layerB) {
    auto w = PhysicsWorld::Current();
    return w && w->IsLayerIgnored(layerA, layerB);
}

Vec3 Physics::Gravity() {
    auto w = PhysicsWorld::Current();
    // Matches no stored setting; it is the answer while no world exists.
    return w ? w->Gravity() : Vec3(0, -9.81f, 0);
}

void Physics::SetGravity(const Vec3& g) {
    if (auto w = PhysicsWorld::CurrentOrNew()) w->SetGravity(g);
}

void Physics::Install(World& world) {
    PhysicsWorld::For(world);
}

void Physics::SyncTransforms() {
    if (auto w = PhysicsWorld::Current()) w->SyncQueries();
}

}  // namespace engine
