#pragma once
// The physics module's public face: 3D colliders, rigid bodies, spring joints and queries
// (Bullet), and the 2D bodies, circle colliders and springs (Box2D).
//
// The simulation runs in fixed steps of Time::FixedDeltaTime inside the World's physics
// phase. It installs itself on the current World when the first physics component appears;
// Physics::Install does the same explicitly. After each step, trigger and collision notices
// go to every component of both objects.
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SpringJoint.h"

namespace engine {

class World;

class Physics {
public:
    static constexpr uint32_t kAllLayers = 0xffffffffu;
    // Everything but the "Ignore Raycast" layer (2).
    static constexpr uint32_t kDefaultRaycastLayers = ~(1u << 2);

    // The nearest hit along the ray within maxDistance on the layers of layerMask;
    // triggers count unless hitTriggers is false.
    static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = INFINITY,
                        uint32_t layerMask = kAllLayers, bool hitTriggers = true);
    // Every collider the ray meets (one hit each), ordered by distance, nearest first.
    static std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance = INFINITY,
                                              uint32_t layerMask = kAllLayers,
                                              bool hitTriggers = true);
    // The same into `hits` (cleared first): a kept buffer makes a cast every frame free.
    static void RaycastAllNonAlloc(const Ray& ray, std::vector<RaycastHit>& hits,
                                   float maxDistance = INFINITY, uint32_t layerMask = kAllLayers,
                                   bool hitTriggers = true);

    // Stops (or restarts) collisions and notices between two colliders.
    static void IgnoreCollision(Collider& a, Collider& b, bool ignore = true);
    static bool GetIgnoreCollision(const Collider& a, const Collider& b);
    // The same for every collider on two layers.
    static void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
    static bool GetIgnoreLayerCollision(int layerA, int layerB);

    // Default (0, -9.81, 0).
    static Vec3 Gravity();
    static void SetGravity(const Vec3& g);

    // Joins the world's physics phase; safe to call more than once.
    static void Install(World& world);
    // Brings every collider and body up to its transform now (queries do this themselves).
    static void SyncTransforms();
};

}  // namespace engine
