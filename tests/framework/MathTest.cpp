/*
 * Checks ToolUtils helpers against small tables of worked values: colour hues, signed angles, the
 * nearest point on a segment, polygons, clamping and approximate sine and square root. No fixture
 * is used, as these calls need no engine state. The last two tests work on object trees and
 * therefore make a local World before they create any object.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Core.h"
#include "framework/util/ToolUtils.h"

using engine::Color;
using engine::Vec2;

namespace {

// Hues past 360 wrap around: 725 is two turns plus 5, so green is 5/60. A negative hue loses its
// sign instead of wrapping: -30 gives the orange of 30, not the pink of 330.
TEST(MathTest, Hue2RGBTable) {
    struct Case {
        int hue;
        float alpha;
        Color want;
    };
    const Case cases[] = {
        {0, 1, {1, 0, 0, 1}},      {60, 1, {1, 1, 0, 1}},     {120, 0.5f, {0, 1, 0, 0.5f}},
        {-30, 1, {1, 0.5f, 0, 1}}, {360, 1, {1, 0, 0, 1}},    {210, 1, {0, 0.5f, 1, 1}},
        {270, 1, {0.5f, 0, 1, 1}}, {330, 1, {1, 0, 0.5f, 1}}, {725, 1, {1, 5.0f / 60, 0, 1}},
    };
    for (const Case& c : cases) {
        const Color got = ToolUtils::Hue2RGB(c.hue, c.alpha);
        EXPECT_NEAR(got.r, c.want.r, 1e-6) << c.hue;
        EXPECT_NEAR(got.g, c.want.g, 1e-6) << c.hue;
        EXPECT_NEAR(got.b, c.want.b, 1e-6) << c.hue;
        EXPECT_EQ(got.a, c.want.a) << c.hue;
    }
}

// Grey has equal channels and so no hue of its own; the result is defined as 0. Red with half blue
// lies 30 degrees before a full turn, at 330.
TEST(MathTest, RGB2HueTable) {
    const std::pair<Color, float> cases[] = {{{1, 0, 0}, 0},
                                             {{0, 1, 0}, 120},
                                             {{0, 0, 1}, 240},
                                             {{1, 0, 0.5f}, 330},
                                             {{0.5f, 0.5f, 0.5f}, 0}};
    for (const auto& [c, want] : cases) EXPECT_NEAR(ToolUtils::RGB2Hue(c), want, 1e-4);
}

// A counterclockwise turn is positive and a clockwise one negative; opposite directions give -180,
// not 180. For parallel or zero vectors the result is negative zero, which == cannot tell from
// zero, hence signbit.
TEST(MathTest, IncludedAngleSignsAndEdges) {
    EXPECT_FLOAT_EQ(ToolUtils::CalcIncludedAngle({1, 0}, {0, 1}), 90);
    EXPECT_FLOAT_EQ(ToolUtils::CalcIncludedAngle({0, 1}, {1, 0}), -90);
    EXPECT_FLOAT_EQ(ToolUtils::CalcIncludedAngle({1, 0}, {-1, 0}), -180);
    EXPECT_TRUE(std::signbit(ToolUtils::CalcIncludedAngle({1, 0}, {2, 0})));
    EXPECT_TRUE(std::signbit(ToolUtils::CalcIncludedAngle({0, 0}, {2, 0})));
}

TEST(MathTest, ClosestPointOnLineOpenAtFirstEndClosedAtSecond) {
    struct Case {
        Vec2 p;
        bool on;
        Vec2 ret;
        float d;
    };
    // The points (0, 4) and (10, 4) stand straight above the two ends, yet only the second counts
    // as on the line. Off the line, the nearer end is returned: from (-2, 1) to (0, 0) the
    // distance is the root of 4 + 1.
    const Case cases[] = {{{5, 3}, true, {5, 0}, 3},
                          {{-2, 1}, false, {0, 0}, std::sqrt(5.0f)},
                          {{10, 4}, true, {10, 0}, 4},
                          {{0, 4}, false, {0, 0}, 4}};
    for (const Case& c : cases) {
        Vec2 ret;
        float d = 0;
        EXPECT_EQ(ToolUtils::ClosestPointOnLine({0, 0}, {10, 0}, c.p, ret, d), c.on);
        EXPECT_NEAR(ret.x, c.ret.x, 1e-4);
        EXPECT_NEAR(ret.y, c.ret.y, 1e-4);
        EXPECT_NEAR(d, c.d, 1e-4);
    }
    // A slanted segment: the foot of the perpendicular.
    Vec2 ret;
    float d = 0;
    EXPECT_TRUE(ToolUtils::ClosestPointOnLine({0, 0}, {10, 10}, {0, 10}, ret, d));
    EXPECT_NEAR(ret.x, 5, 1e-3);
    EXPECT_NEAR(ret.y, 5, 1e-3);
    EXPECT_NEAR(d, std::sqrt(50.0f), 1e-3);
}

TEST(MathTest, PointInPolygon) {
    const std::vector<Vec2> square{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    EXPECT_TRUE(ToolUtils::IsPointInPoly({0.5f, 0.5f}, square));
    EXPECT_FALSE(ToolUtils::IsPointInPoly({1.5f, 0.5f}, square));
    EXPECT_FALSE(ToolUtils::IsPointInPoly({0.5f, 0.5f}, {}));
    // A concave L: its notch is outside.
    const std::vector<Vec2> ell{{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}};
    EXPECT_TRUE(ToolUtils::IsPointInPoly({0.5f, 1.5f}, ell));
    // This point lies inside the bounding box of the L, so a plain box test would wrongly accept
    // it.
    EXPECT_FALSE(ToolUtils::IsPointInPoly({1.5f, 1.5f}, ell));
}

// Past a limit the clamp gives way a little. The values follow 2 * sqrt(over / 5): 5 too far
// yields 2, and 2.5 too far yields 1.41421. An overshoot of 0.0005 snaps to the limit, where the
// formula would give 0.02.
TEST(MathTest, ElasticClampSineTableAndSqrt) {
    EXPECT_FLOAT_EQ(ToolUtils::Clamp(5, 0, 10, 0.2f, 0.5f), 5);
    EXPECT_FLOAT_EQ(ToolUtils::Clamp(10.0005f, 0, 10, 0.2f, 0.5f), 10);
    EXPECT_NEAR(ToolUtils::Clamp(15, 0, 10, 0.2f, 0.5f), 12, 1e-5);
    EXPECT_NEAR(ToolUtils::Clamp(-2.5f, 0, 10, 0.2f, 0.5f), -1.41421f, 1e-4);

    // Angles are cut to whole degrees toward zero, so 30.9 counts as 30 and -30.9 as -30, while
    // 359.99 gives the sine of 359. Full turns drop out: 450 equals 90.
    const std::pair<float, float> sines[] = {
        {90, 1},       {450, 1},        {-90, -1},      {359.99f, -0.01745f},
        {30.9f, 0.5f}, {-30.9f, -0.5f}, {45, 0.70711f}, {180, 0}};
    for (const auto& [a, want] : sines)
        EXPECT_FLOAT_EQ(ToolUtils::HighPerformanceSin(a), want) << a;
    EXPECT_FLOAT_EQ(ToolUtils::HighPerformanceCos(0), 1);
    EXPECT_FLOAT_EQ(ToolUtils::HighPerformanceCos(-90), 0);

    EXPECT_NEAR(ToolUtils::Sqrt(4), 1.9966f, 1e-3);
    // The root is an approximation that comes out slightly low, so callers must not compare it for
    // equality. Zero is exact.
    EXPECT_NE(ToolUtils::Sqrt(4), 2.0f);
    EXPECT_NEAR(ToolUtils::Sqrt(1), 0.9983f, 1e-3);
    EXPECT_EQ(ToolUtils::Sqrt(0), 0);
}

TEST(MathTest, BoundsOfObjectTreeTakeInactiveChildAsOrigin) {
    engine::World w;
    auto* go = engine::GameObject::Create("Root");
    go->GetTransform().SetPosition({3, 0, 0});
    engine::Bounds b = ToolUtils::CalcGamaObjectBoundsInWorld(go);
    EXPECT_EQ(b.center, engine::Vec3(3, 0, 0));
    EXPECT_EQ(b.extents, engine::Vec3(0));
    // The inactive child enters the bounds as the world origin, so the box stretches from 0 to the
    // root at 3.
    engine::GameObject::Create("Off", &go->GetTransform())->SetActive(false);
    b = ToolUtils::CalcGamaObjectBoundsInWorld(go);
    EXPECT_EQ(b.Min(), engine::Vec3(0));
    EXPECT_EQ(b.Max(), engine::Vec3(3, 0, 0));
}

TEST(MathTest, ChildSearchComparesDirectChildrenBeforeDescending) {
    engine::World w;
    auto* p = engine::GameObject::Create("P");
    auto* a = engine::GameObject::Create("A", &p->GetTransform());
    auto* b = engine::GameObject::Create("x", &p->GetTransform());
    engine::GameObject::Create("x", &a->GetTransform());
    // A's child x comes earlier in the tree, but P's direct children are all compared before the
    // search goes down into A.
    EXPECT_EQ(ToolUtils::FindGameObjectByNameInAllChildren(p, "x"), b);
    b->SetName("B");
    auto* deep = engine::GameObject::Create(
        "x", &engine::GameObject::Create("A1", &a->GetTransform())->GetTransform());
    a->GetTransform().GetChild(0)->GetGameObject().SetName("a0");
    engine::GameObject::Create("x", &b->GetTransform());
    // Now no direct child matches. The search finishes A's whole branch before it enters B, so it
    // finds the x two levels below A and not the one directly under B.
    EXPECT_EQ(ToolUtils::FindGameObjectByNameInAllChildren(p, "x"), deep);
    EXPECT_EQ(ToolUtils::FindGameObjectByNameInAllChildren(nullptr, "x"), nullptr);
}

}  // namespace
