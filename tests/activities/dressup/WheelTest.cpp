// The colour wheel's arithmetic: which segment an angle falls in, and which names are
// segments at all.
#include <gtest/gtest.h>

#include "activities/dressup/DressChest.h"

namespace {

TEST(DressWheel, SegmentOfAngle) {
    const struct {
        float angle;
        int segment;
    } cases[] = {{0, 0},   {22.9f, 0}, {23, 1},     {67, 1},
                 {68, 2},  {337, 7},   {338, 0},    {382, 0},
                 {-22, 0}, {-23, 7},   {-382, 0},   {-742, 0},
                 {315, 7}, {360, 0},   {720.5f, 0}, {1e6f, int((1000000 + 22) % 360 / 45)}};
    for (const auto& c : cases)
        EXPECT_EQ(DressChest::SegmentOfAngle(c.angle), c.segment) << c.angle;
}

TEST(DressWheel, OnlyTheEightSegmentNamesCount) {
    for (int n = 1; n <= 8; ++n) EXPECT_EQ(DressChest::SegmentOfName(std::to_string(n)), n - 1);
    // Anything else hit under the wheel (its rim, hub, a label) is not a segment.
    for (const char* name : {"", "0", "9", "-1", "Rim", "3a", " 3", "10", "99999999999"})
        EXPECT_EQ(DressChest::SegmentOfName(name), std::nullopt) << '"' << name << '"';
}

}  // namespace
