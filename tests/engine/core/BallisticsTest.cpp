// The vertical throw both ball pages fly: launch speeds and flight times.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Ballistics.h"

namespace {

TEST(VerticalThrow, SpeedsAndTimesToComeDownThroughAHeight) {
    const float k = 1 + std::sqrt(3.0f);
    const struct {
        const char* what;
        float height, gravity, speed;
        float wantSpeed, wantTime;
    } cases[] = {
        {"level: up and down again", 0, 4, 3, 3, 1.5f},
        {"a height above it can reach", 1, 4, 3, 3, (3 + 1) / 4.0f},
        {"too slow for the height: raised to reach it", 2, 9.8f, 1, std::sqrt(39.2f),
         std::sqrt(39.2f) / 9.8f},
        {"thrown down to below", -1, 4, -2, -2, -0.5f + std::sqrt(0.75f)},
        {"thrown down at a height above: raised", 1, 2, -3, 2, 1},
        {"ending speed^2 / g below", -9.0f / 3, 3, 3, 3, k},
        {"dropped", -4.9f, 9.8f, 0, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto t = engine::math::SolveVerticalThrow(c.height, c.gravity, c.speed);
        EXPECT_NEAR(t.speed, c.wantSpeed, 1e-4);
        EXPECT_NEAR(t.time, c.wantTime, 1e-4);
        // At that time the body is at the height, on its way down (or at its top).
        EXPECT_NEAR(t.speed * t.time - c.gravity / 2 * t.time * t.time, c.height, 1e-3);
        EXPECT_LE(t.speed - c.gravity * t.time, 1e-3);
    }
}

}  // namespace
