// The arrow-swipe page's rules: which swipe a drag step is, how arrows turn, row sizes.
#include <gtest/gtest.h>

#include "activities/arrows/P007Scene.h"

namespace {

using D = P007Scene::Direction;

// The longer axis of the step wins and its sign gives the direction. {25, -24.9} is Right because
// 25 exceeds 24.9, while the even {-7, -7} falls to the horizontal axis and gives Left.
TEST(ArrowRules, OnlyTheLastStepDecidesAndTiesGoSideways) {
    struct Case {
        engine::Vec2 delta;
        D dir;
    };
    const Case cases[] = {
        {{10, 10}, D::Right}, {{-10, 10}, D::Left},     {{0, 10}, D::Up},
        {{0, -10}, D::Down},  {{3, -4}, D::Down},       {{-4, 3}, D::Left},
        {{-0.5f, 40}, D::Up}, {{25, -24.9f}, D::Right}, {{-7, -7}, D::Left},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.delta.x << "," << c.delta.y);
        EXPECT_EQ(P007Scene::DirectionOf(c.delta), c.dir);
    }
}

TEST(ArrowRules, TheUpwardSpriteTurnsToEachDirection) {
    // Angles are in degrees, positive counter-clockwise, so an arrow drawn pointing up points left
    // at 90 and right at -90.
    EXPECT_EQ(P007Scene::RotationOf(D::Up), 0);
    EXPECT_EQ(P007Scene::RotationOf(D::Down), 180);
    EXPECT_EQ(P007Scene::RotationOf(D::Right), -90);
    EXPECT_EQ(P007Scene::RotationOf(D::Left), 90);
}

TEST(ArrowRules, TenRowsOfThreeFourAndFiveArrowsAtTheirPlaces) {
    // Four rows of 3, three of 4 and three of 5 make 12 + 12 + 15 = 39 arrows.
    const int sizes[P007Scene::kRows] = {3, 3, 3, 3, 4, 4, 4, 5, 5, 5};
    int arrows = 0;
    for (int row = 0; row < P007Scene::kRows; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(P007Scene::ArrowCountFor(row), sizes[row]);
        arrows += sizes[row];
    }
    EXPECT_EQ(arrows, 39);
    // The rows are centred on 0, with steps of 200 for three and four arrows and 150 for five,
    // which keeps five within the same 600 as four.
    EXPECT_EQ(P007Scene::ArrowPositions(3), (std::vector<float>{-200, 0, 200}));
    EXPECT_EQ(P007Scene::ArrowPositions(4), (std::vector<float>{-300, -100, 100, 300}));
    EXPECT_EQ(P007Scene::ArrowPositions(5), (std::vector<float>{-300, -150, 0, 150, 300}));
    // Other counts keep the first placing, 100 apart from -200.
    EXPECT_EQ(P007Scene::ArrowPositions(2), (std::vector<float>{-200, -100}));
}

}  // namespace
