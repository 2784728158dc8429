#pragma once
// Pairs with a trigger only ask whether the two shapes touch: this dispatcher gives them a
// plain distance test instead of Bullet's contact generation, whose penetration depth search
// is the costly part and which the notices never read for triggers.
#include <btBulletCollisionCommon.h>

namespace engine::detail {

struct TriggerContact {
    btVector3 normal;  // from b towards a
    btVector3 point;
    btScalar distance;  // negative while they overlap
};

// Whether two convex shapes are closer than touchDistance, and one point where. Spheres,
// capsules and boxes take a closed form unless closedForm is false; GJK takes the rest.
bool TriggerShapesTouch(const btConvexShape& a, const btTransform& ta, const btConvexShape& b,
                        const btTransform& tb, float touchDistance, bool closedForm,
                        TriggerContact& out);

class TriggerAwareDispatcher final : public btCollisionDispatcher {
public:
    // Shapes closer than touchDistance (or overlapping) report one contact point.
    TriggerAwareDispatcher(btCollisionConfiguration* config, float touchDistance)
        : btCollisionDispatcher(config), mTouchDistance(touchDistance) {}

    btCollisionAlgorithm* findAlgorithm(const btCollisionObjectWrapper* a,
                                        const btCollisionObjectWrapper* b,
                                        btPersistentManifold* sharedManifold,
                                        ebtDispatcherQueryType queryType) override;

private:
    float mTouchDistance;
};

}  // namespace engine::detail
