/*
 * Tests the easing curves as plain functions of progress: ends, midpoints, smoothness, symmetry
 * and overshoot. The loops go through Ease by number and so rely on its order: Linear first, then
 * each family as In, Out and InOut.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/tween/Tween.h"

using namespace engine;

namespace {

// Bounds the loops and the table check. If a curve is added behind it, this must move, or the new
// curve goes untested.
constexpr Ease kLast = Ease::InOutBounce;

// Published values of the usual easing curves at half time.
struct Midpoint {
    Ease ease;
    float value;
};
const Midpoint kMidpoints[] = {
    {Ease::Linear, 0.5f},       {Ease::InSine, 0.292893f},     {Ease::OutSine, 0.707107f},
    {Ease::InOutSine, 0.5f},    {Ease::InQuad, 0.25f},         {Ease::OutQuad, 0.75f},
    {Ease::InOutQuad, 0.5f},    {Ease::InCubic, 0.125f},       {Ease::OutCubic, 0.875f},
    {Ease::InOutCubic, 0.5f},   {Ease::InQuart, 0.0625f},      {Ease::OutQuart, 0.9375f},
    {Ease::InOutQuart, 0.5f},   {Ease::InQuint, 0.03125f},     {Ease::OutQuint, 0.96875f},
    {Ease::InOutQuint, 0.5f},   {Ease::InExpo, 0.03125f},      {Ease::OutExpo, 0.96875f},
    {Ease::InOutExpo, 0.5f},    {Ease::InCirc, 0.133975f},     {Ease::OutCirc, 0.866025f},
    {Ease::InOutCirc, 0.5f},    {Ease::InBack, -0.0876975f},   {Ease::OutBack, 1.0876975f},
    {Ease::InOutBack, 0.5f},    {Ease::InElastic, -0.015625f}, {Ease::OutElastic, 1.015625f},
    {Ease::InOutElastic, 0.5f}, {Ease::InBounce, 0.234375f},   {Ease::OutBounce, 0.765625f},
    {Ease::InOutBounce, 0.5f},
};

TEST(Ease, EveryCurveHasExactEndsAndItsKnownMidpoint) {
    // Enum values start at 0, so the last one plus 1 is the number of curves: 1 + 10 families of 3
    // = 31 rows.
    ASSERT_EQ(std::size(kMidpoints), static_cast<size_t>(kLast) + 1) << "a curve without a row";
    for (const auto& [ease, mid] : kMidpoints) {
        SCOPED_TRACE(EaseName(ease));
        // Exact, without tolerance: a tween that ends must land on its target, not near it.
        EXPECT_EQ(Evaluate(ease, 0.0f), 0.0f);
        EXPECT_EQ(Evaluate(ease, 1.0f), 1.0f);
        EXPECT_EQ(Evaluate(ease, -0.5f), 0.0f) << "progress is clamped";
        EXPECT_EQ(Evaluate(ease, 1.5f), 1.0f);
        EXPECT_NEAR(Evaluate(ease, 0.5f), mid, 1e-4f);
    }
}

TEST(Ease, CurvesHaveNoJumps) {
    for (int e = 0; e <= static_cast<int>(kLast); ++e) {
        const Ease ease = static_cast<Ease>(e);
        SCOPED_TRACE(EaseName(ease));
        float prev = Evaluate(ease, 0);
        for (int i = 1; i <= 1000; ++i) {
            const float v = Evaluate(ease, static_cast<float>(i) / 1000.0f);
            // InCirc and OutCirc are steepest, near their ends: about 0.045 a step.
            ASSERT_LT(std::abs(v - prev), 0.05f) << "at t = " << i / 1000.0f;
            prev = v;
        }
    }
}

TEST(Ease, InIsOutMirroredAndInOutIsSymmetric) {
    // Families come in threes: In, Out, InOut, from InSine on.
    for (int e = static_cast<int>(Ease::InSine); e <= static_cast<int>(kLast); e += 3) {
        const Ease in = static_cast<Ease>(e), out = static_cast<Ease>(e + 1),
                   inOut = static_cast<Ease>(e + 2);
        SCOPED_TRACE(EaseName(in));
        for (float t = 0.05f; t < 1.0f; t += 0.1f) {
            // For the quadratic pair at 0.25: In gives 0.0625, Out at 0.75 gives 0.9375, and 1 -
            // 0.9375 is 0.0625 again.
            EXPECT_NEAR(Evaluate(in, t), 1.0f - Evaluate(out, 1.0f - t), 1e-4f) << t;
            EXPECT_NEAR(Evaluate(inOut, t), 1.0f - Evaluate(inOut, 1.0f - t), 1e-4f) << t;
        }
    }
}

TEST(Ease, BackOvershootsOnTheRightSide) {
    // The usual curve gives about -0.046 here; OutBack at 0.8 mirrors it with about 1.046.
    EXPECT_LT(Evaluate(Ease::InBack, 0.2f), 0.0f) << "backs off before it goes";
    EXPECT_GT(Evaluate(Ease::OutBack, 0.8f), 1.0f) << "overshoots before it settles";
    EXPECT_LT(Evaluate(Ease::InOutBack, 0.1f), 0.0f);
    EXPECT_GT(Evaluate(Ease::InOutBack, 0.9f), 1.0f);
}

}  // namespace
