#include "engine/physics/TriggerDispatch.h"

#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>

#include <algorithm>
#include <new>
#include <utility>

namespace engine::detail {

namespace {

// A shape as a core (a point, a segment or a box) grown by a margin, as GJK sees it.
struct Core {
    enum class Kind { Segment, Box } kind = Kind::Segment;
    btVector3 p0, p1;  // segment ends (the same for a sphere), world space
    btVector3 half;    // box core, in its own frame
    btScalar margin = 0;
};

bool CoreOf(const btConvexShape& shape, const btTransform& t, Core& out) {
    switch (shape.getShapeType()) {
        case SPHERE_SHAPE_PROXYTYPE:
            out.kind = Core::Kind::Segment;
            out.p0 = out.p1 = t.getOrigin();
            out.margin = shape.getMargin();
            return true;
        case CAPSULE_SHAPE_PROXYTYPE: {
            const auto& c = static_cast<const btCapsuleShape&>(shape);
            btVector3 axis(0, 0, 0);
            axis[c.getUpAxis()] = c.getHalfHeight();
            out.kind = Core::Kind::Segment;
            out.p0 = t * -axis;
            out.p1 = t * axis;
            out.margin = c.getMargin();
            return true;
        }
        case BOX_SHAPE_PROXYTYPE: {
            const auto& b = static_cast<const btBoxShape&>(shape);
            out.kind = Core::Kind::Box;
            out.half = b.getHalfExtentsWithoutMargin();
            out.margin = b.getMargin();
            return out.half.x() >= 0 && out.half.y() >= 0 && out.half.z() >= 0;
        }
        default:
            return false;
    }
}

// Squared distance between segments p0-p1 and q0-q1.
btScalar SegmentSegment2(const btVector3& p0, const btVector3& p1, const btVector3& q0,
                         const btVector3& q1) {
    const btVector3 d1 = p1 - p0, d2 = q1 - q0, r = p0 - q0;
    const btScalar a = d1.dot(d1), e = d2.dot(d2), f = d2.dot(r);
    constexpr btScalar kTiny = 1e-12f;
    btScalar s = 0, t = 0;
    if (a <= kTiny && e <= kTiny) return r.length2();
    if (a <= kTiny) {
        t = btClamped(f / e, btScalar(0), btScalar(1));
    } else {
        const btScalar c = d1.dot(r);
        if (e <= kTiny) {
            s = btClamped(-c / a, btScalar(0), btScalar(1));
        } else {
            const btScalar b = d1.dot(d2);
            const btScalar denom = a * e - b * b;
            // Parallel segments: any s will do, the clamping below finds t for it.
            s = denom > kTiny ? btClamped((b * f - c * e) / denom, btScalar(0), btScalar(1)) : 0;
            t = (b * s + f) / e;
            if (t < 0) {
                t = 0;
                s = btClamped(-c / a, btScalar(0), btScalar(1));
            } else if (t > 1) {
                t = 1;
                s = btClamped((b - c) / a, btScalar(0), btScalar(1));
            }
        }
    }
    return ((p0 + d1 * s) - (q0 + d2 * t)).length2();
}

// Squared distance from segment a-b to the box [-half, half] (all in the box's frame). Along
// the segment the distance squared is convex and quadratic between the points where it
// crosses a face plane, so the least of each piece's minimum is exact.
btScalar SegmentBox2(const btVector3& a, const btVector3& b, const btVector3& half) {
    const btVector3 d = b - a;
    btScalar cuts[8];
    int n = 0;
    cuts[n++] = 0;
    cuts[n++] = 1;
    for (int i = 0; i < 3; ++i) {
        if (btFabs(d[i]) < 1e-12f) continue;
        for (const btScalar plane : {-half[i], half[i]}) {
            const btScalar t = (plane - a[i]) / d[i];
            if (t > 0 && t < 1) cuts[n++] = t;
        }
    }
    for (int i = 1; i < n; ++i)  // at most eight
        for (int j = i; j > 0 && cuts[j - 1] > cuts[j]; --j) std::swap(cuts[j - 1], cuts[j]);
    auto at = [&](btScalar t) {
        btScalar sum = 0;
        for (int i = 0; i < 3; ++i) {
            const btScalar x = a[i] + d[i] * t;
            const btScalar out = btFabs(x) - half[i];
            if (out > 0) sum += out * out;
        }
        return sum;
    };
    btScalar best = at(0);
    for (int k = 0; k + 1 < n; ++k) {
        const btScalar lo = cuts[k], hi = cuts[k + 1];
        best = std::min(best, at(hi));
        if (hi - lo < 1e-9f) continue;
        // On this piece every axis is either inside its slab or beyond one face: the sum of
        // the outside axes' squares, d^2 t^2 + ..., is least where its slope is zero.
        const btScalar mid = 0.5f * (lo + hi);
        btScalar qa = 0, qb = 0;
        for (int i = 0; i < 3; ++i) {
            const btScalar x = a[i] + d[i] * mid;
            if (btFabs(x) <= half[i]) continue;
            const btScalar face = x > 0 ? half[i] : -half[i];
            qa += d[i] * d[i];
            qb += d[i] * (a[i] - face);
        }
        if (qa > 0) {
            const btScalar t = -qb / qa;
            if (t > lo && t < hi) best = std::min(best, at(t));
        }
    }
    return best;
}

// The gap between two shapes' surfaces for the pairs with a closed form; false for others.
bool ClosedFormGap(const btConvexShape& sa, const btTransform& ta, const btConvexShape& sb,
                   const btTransform& tb, btScalar& gap) {
    Core a, b;
    if (!CoreOf(sa, ta, a) || !CoreOf(sb, tb, b)) return false;
    if (a.kind == Core::Kind::Box && b.kind == Core::Kind::Box) return false;
    btScalar d2 = 0;
    if (a.kind == Core::Kind::Segment && b.kind == Core::Kind::Segment) {
        d2 = SegmentSegment2(a.p0, a.p1, b.p0, b.p1);
    } else {
        const Core& seg = a.kind == Core::Kind::Segment ? a : b;
        const Core& box = a.kind == Core::Kind::Box ? a : b;
        const btTransform& tbox = a.kind == Core::Kind::Box ? ta : tb;
        d2 = SegmentBox2(tbox.invXform(seg.p0), tbox.invXform(seg.p1), box.half);
    }
    gap = btSqrt(d2) - a.margin - b.margin;
    return true;
}

}  // namespace

bool TriggerShapesTouch(const btConvexShape& sa, const btTransform& ta, const btConvexShape& sb,
                        const btTransform& tb, float touchDistance, bool closedForm,
                        TriggerContact& out) {
    const btScalar margins = sa.getMargin() + sb.getMargin();
    // Spheres, capsules and boxes have a closed form far cheaper than GJK; within a
    // millimetre of touching, GJK decides as it always did.
    constexpr btScalar kUnsure = 1e-3f;
    btScalar closed = 0;
    if (closedForm && ClosedFormGap(sa, ta, sb, tb, closed) &&
        btFabs(closed - touchDistance) > kUnsure) {
        if (closed > touchDistance) return false;
        // The notices of a trigger pair read only that the shapes touch.
        out = {btVector3(0, 1, 0), (ta.getOrigin() + tb.getOrigin()) * 0.5f,
               std::max(closed, -margins)};
        return true;
    }
    btGjkEpaSolver2::sResults r;
    // The distance between the shapes' cores; their margins are the rest of them.
    const bool apart =
        btGjkEpaSolver2::Distance(&sa, ta, &sb, tb, tb.getOrigin() - ta.getOrigin(), r);
    if (apart) {
        const btScalar gap = r.distance - margins;
        if (gap > touchDistance) return false;
        // From b's core towards a's, in world space; the point lies on b's surface.
        const btVector3 d = r.witnesses[0] - r.witnesses[1];
        const btVector3 n = d.length2() > SIMD_EPSILON ? d.normalized() : btVector3(0, 1, 0);
        out = {n, r.witnesses[1] + n * sb.getMargin(), gap};
        return true;
    }
    if (r.status != btGjkEpaSolver2::sResults::Penetrating) return false;
    // The cores overlap: deeper than the margins, where exactly does not matter here.
    out = {btVector3(0, 1, 0), (ta.getOrigin() + tb.getOrigin()) * 0.5f, -margins};
    return true;
}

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
        // The broadphase keeps pairs whose padded boxes are near; the boxes as they are now
        // (each grown by the contact threshold, more than the touch distance) settle most.
        const btBroadphaseProxy* pa = a->getCollisionObject()->getBroadphaseHandle();
        const btBroadphaseProxy* pb = b->getCollisionObject()->getBroadphaseHandle();
        if (pa && pb &&
            !TestAabbAgainstAabb2(pa->m_aabbMin, pa->m_aabbMax, pb->m_aabbMin, pb->m_aabbMax))
            return;
        const auto* sa = static_cast<const btConvexShape*>(a->getCollisionShape());
        const auto* sb = static_cast<const btConvexShape*>(b->getCollisionShape());
        TriggerContact c;
        if (TriggerShapesTouch(*sa, a->getWorldTransform(), *sb, b->getWorldTransform(),
                               mTouchDistance, true, c))
            out->addContactPoint(c.normal, c.point, c.distance);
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
