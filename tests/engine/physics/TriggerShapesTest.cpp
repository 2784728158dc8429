// The closed form trigger pairs take for spheres, capsules and boxes gives the exact answer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <string>

#include "engine/physics/TriggerDispatch.h"

using engine::detail::TriggerContact;
using engine::detail::TriggerShapesTouch;

namespace {

constexpr float kTouch = 0.005f;

std::unique_ptr<btConvexShape> MakeShape(int kind, std::mt19937& rng) {
    std::uniform_real_distribution<float> size(0.05f, 1.2f);
    switch (kind) {
        case 0:
            return std::make_unique<btSphereShape>(size(rng));
        case 1:
            return std::make_unique<btCapsuleShape>(size(rng) * 0.5f, size(rng));
        case 2:
            return std::make_unique<btCapsuleShapeX>(size(rng) * 0.5f, size(rng));
        case 3:
            return std::make_unique<btCapsuleShapeZ>(size(rng) * 0.5f, size(rng));
        case 4:
            return std::make_unique<btBoxShape>(btVector3(size(rng), size(rng), size(rng)));
        default:  // a flat box, as a ground is
            return std::make_unique<btBoxShape>(btVector3(size(rng) * 10, 1e-4f, size(rng) * 10));
    }
}

btTransform RandomPose(std::mt19937& rng, float reach) {
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    btQuaternion q(u(rng), u(rng), u(rng), u(rng) + 1.5f);
    q.normalize();
    return btTransform(q, btVector3(u(rng), u(rng), u(rng)) * reach);
}

// A shape as the point set GJK measures (a segment or a box) and the margin around it.
struct Reference {
    bool box = false;
    btVector3 p0, p1, half;  // segment ends in world space; box core in its frame
    btTransform pose;
    float margin = 0;
};

Reference ReferenceOf(const btConvexShape& s, const btTransform& t) {
    Reference r;
    r.pose = t;
    r.margin = s.getMargin();
    if (s.getShapeType() == BOX_SHAPE_PROXYTYPE) {
        r.box = true;
        r.half = static_cast<const btBoxShape&>(s).getHalfExtentsWithoutMargin();
    } else if (s.getShapeType() == CAPSULE_SHAPE_PROXYTYPE) {
        const auto& c = static_cast<const btCapsuleShape&>(s);
        btVector3 axis(0, 0, 0);
        axis[c.getUpAxis()] = c.getHalfHeight();
        r.p0 = t * -axis;
        r.p1 = t * axis;
    } else {
        r.p0 = r.p1 = t.getOrigin();
    }
    return r;
}

double PointToCore(const btVector3& p, const Reference& r) {
    if (r.box) {
        const btVector3 local = r.pose.invXform(p);
        double sum = 0;
        for (int i = 0; i < 3; ++i) {
            const double out = std::fabs(local[i]) - r.half[i];
            if (out > 0) sum += out * out;
        }
        return std::sqrt(sum);
    }
    const btVector3 d = r.p1 - r.p0;
    const float len2 = d.length2();
    const float t = len2 > 0 ? std::clamp((p - r.p0).dot(d) / len2, 0.0f, 1.0f) : 0.0f;
    return (p - (r.p0 + d * t)).length();
}

// The gap by brute force: dense points along the segment side, each measured exactly.
double ReferenceGap(const Reference& a, const Reference& b) {
    const Reference& seg = a.box ? b : a;
    const Reference& other = a.box ? a : b;
    double best = 1e9;
    constexpr int kSteps = 4000;
    for (int k = 0; k <= kSteps; ++k)
        best = std::min(best, PointToCore(seg.p0 + (seg.p1 - seg.p0) * (float(k) / kSteps), other));
    return best - a.margin - b.margin;
}

}  // namespace

// Random pairs of every kind but box-box, many near touching: outside the millimetre round
// touching where GJK decides, the answer is the one the exact gap gives, both ways round.
// (GJK itself now and then stops short and calls a touching pair apart.)
TEST(TriggerShapes, ClosedFormMatchesTheExactGap) {
    std::mt19937 rng(11);
    const char* names[] = {"sphere", "capsule", "capsuleX", "capsuleZ", "box", "flat box"};
    for (int ka = 0; ka < 6; ++ka)
        for (int kb = 0; kb < 6; ++kb) {
            if (ka >= 4 && kb >= 4) continue;
            int touching = 0, apart = 0;
            for (int i = 0; i < 150; ++i) {
                const auto a = MakeShape(ka, rng);
                const auto b = MakeShape(kb, rng);
                const btTransform ta = RandomPose(rng, 1.0f);
                btTransform tb = RandomPose(rng, 1.5f);
                // Slide b towards a so the pairs sit on both sides of touching.
                for (int step = 0; step < 3; ++step,
                         tb.setOrigin(ta.getOrigin() + (tb.getOrigin() - ta.getOrigin()) * 0.85f)) {
                    const double gap = ReferenceGap(ReferenceOf(*a, ta), ReferenceOf(*b, tb));
                    if (std::fabs(gap - kTouch) < 1.5e-3) continue;
                    const bool expected = gap <= kTouch;
                    TriggerContact c;
                    EXPECT_EQ(TriggerShapesTouch(*a, ta, *b, tb, kTouch, true, c), expected)
                        << names[ka] << " vs " << names[kb] << " #" << i << " gap " << gap;
                    EXPECT_EQ(TriggerShapesTouch(*b, tb, *a, ta, kTouch, true, c), expected)
                        << names[kb] << " vs " << names[ka] << " #" << i << " gap " << gap;
                    (expected ? touching : apart) += 1;
                }
            }
            // The sample holds both answers, so neither side is left untested.
            EXPECT_GT(touching, 20) << names[ka] << " vs " << names[kb];
            EXPECT_GT(apart, 20) << names[ka] << " vs " << names[kb];
        }
}
