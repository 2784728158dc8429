#include "engine/physics/TriggerDispatch.h"

#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>

#include <new>

namespace engine::detail {

namespace {

class TriggerOverlap final : public btActivatingCollisionAlgorithm {
public:
    TriggerOverlap(const btCollisionAlgorithmConstructionInfo& ci,
                   const btCollisionObjectWrapper* a, const btCollisionObjectWrapper* b,
                   float touchDistance)
        : btActivatingCollisionAlgorithm(ci, a, b), mTouchDistance(touchDistance) {}

    ~TriggerOverlap() override {
        if (mManifold) m_dispatcher->releaseManifold(mManifold);
    }

    void processCollision(const btCollisionObjectWrapper* a, const btCollisionObjectWrapper* b,
                          const btDispatcherInfo&, btManifoldResult* out) override {
        if (!mManifold)
            mManifold =
                m_dispatcher->getNewManifold(a->getCollisionObject(), b->getCollisionObject());
        out->setPersistentManifold(mManifold);
        mManifold->clearManifold();
        const auto* sa = static_cast<const btConvexShape*>(a->getCollisionShape());
        const auto* sb = static_cast<const btConvexShape*>(b->getCollisionShape());
        const btTransform& ta = a->getWorldTransform();
        const btTransform& tb = b->getWorldTransform();
        btGjkEpaSolver2::sResults r;
        // The distance between the shapes' cores; their margins are the rest of them.
        const bool apart =
            btGjkEpaSolver2::Distance(sa, ta, sb, tb, tb.getOrigin() - ta.getOrigin(), r);
        const btScalar margins = sa->getMargin() + sb->getMargin();
        if (apart) {
            const btScalar gap = r.distance - margins;
            if (gap > mTouchDistance) return;
            // From b's core towards a's, in world space; the point lies on b's surface.
            const btVector3 d = r.witnesses[0] - r.witnesses[1];
            const btVector3 n = d.length2() > SIMD_EPSILON ? d.normalized() : btVector3(0, 1, 0);
            out->addContactPoint(n, r.witnesses[1] + n * sb->getMargin(), gap);
        } else if (r.status == btGjkEpaSolver2::sResults::Penetrating) {
            // The cores overlap: deeper than the margins, where exactly does not matter here.
            out->addContactPoint(btVector3(0, 1, 0), (ta.getOrigin() + tb.getOrigin()) * 0.5f,
                                 -margins);
        }
    }

    btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&,
                                   btManifoldResult*) override {
        return 1;
    }

    void getAllContactManifolds(btManifoldArray& manifolds) override {
        if (mManifold) manifolds.push_back(mManifold);
    }

private:
    btPersistentManifold* mManifold = nullptr;
    float mTouchDistance;
};

}  // namespace

btCollisionAlgorithm* TriggerAwareDispatcher::findAlgorithm(const btCollisionObjectWrapper* a,
                                                            const btCollisionObjectWrapper* b,
                                                            btPersistentManifold* sharedManifold,
                                                            ebtDispatcherQueryType queryType) {
    // Only whole pairs of convex shapes with a trigger side; parts of compounds share their
    // parent's manifold and keep Bullet's own algorithm.
    const bool trigger = !a->getCollisionObject()->hasContactResponse() ||
                         !b->getCollisionObject()->hasContactResponse();
    if (queryType == BT_CONTACT_POINT_ALGORITHMS && !sharedManifold && trigger &&
        a->getCollisionShape()->isConvex() && b->getCollisionShape()->isConvex()) {
        btCollisionAlgorithmConstructionInfo ci;
        ci.m_dispatcher1 = this;
        ci.m_manifold = nullptr;
        void* mem = allocateCollisionAlgorithm(sizeof(TriggerOverlap));
        return new (mem) TriggerOverlap(ci, a, b, mTouchDistance);
    }
    return btCollisionDispatcher::findAlgorithm(a, b, sharedManifold, queryType);
}

}  // namespace engine::detail
