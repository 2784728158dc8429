/*
 * Checks how a grid of roaming points is laid out, tagged and queried. ResetPoints builds the grid
 * from the public size, step and centre fields, so each test sets those first and reads Points
 * afterwards. Every point gets one tag: the centre itself, the area within the radius, or outside.
 * RandomQuery then draws an index from the points whose tag is in the given mask.
 */
#include <gtest/gtest.h>

#include "engine/core/Core.h"
#include "home/puppy/RandomPoints.h"

namespace {

// One grid and its expected outcome. Steps make one more point than their number each way, so 4 by
// 4 gives 25 points, and centers, areas and outside add up to points.
struct GridCase {
    const char* name;
    float width, height;
    int wTiles, hTiles, cx, cy;
    float radius;
    size_t points;
    int centers, areas, outside;
    int storedCx, storedCy;
};

class RandomPointsTest : public testing::TestWithParam<GridCase> {
protected:
    engine::World w;
};

TEST_P(RandomPointsTest, TagsEachGridPointByItsDistanceFromTheCentre) {
    const GridCase& c = GetParam();
    auto* rp = engine::GameObject::Create("Roam")->AddComponent<RandomPoints>();
    rp->Width = c.width;
    rp->Height = c.height;
    rp->WidthTileNum = c.wTiles;
    rp->HeightTileNum = c.hTiles;
    rp->CenterPosX = c.cx;
    rp->CenterPosY = c.cy;
    rp->CenterRadius = c.radius;
    rp->ResetPoints(false);
    ASSERT_EQ(rp->Points().size(), c.points);
    // Indexed by the tag value itself, so tags must stay below 8.
    int n[8] = {};
    for (const auto& p : rp->Points()) ++n[p.pointTag];
    EXPECT_EQ(n[RandomPoints::CenterPoint], c.centers);
    EXPECT_EQ(n[RandomPoints::CenterArea], c.areas);
    EXPECT_EQ(n[RandomPoints::OutSide], c.outside);
    // ResetPoints writes the clamped centre back: 9, -3 on a 4 by 4 grid becomes 4, 0.
    EXPECT_EQ(rp->CenterPosX, c.storedCx);
    EXPECT_EQ(rp->CenterPosY, c.storedCy);
}

INSTANTIATE_TEST_SUITE_P(
    Grids, RandomPointsTest,
    testing::Values(
        // defaults: four corners, the first one the centre
        GridCase{"Defaults", 1, 1, 1, 1, 0, 0, 0, 4, 1, 0, 3, 0, 0},
        // a centre outside the grid moves onto its nearest edge cell
        GridCase{"CentreClamped", 4, 4, 4, 4, 9, -3, 0, 25, 1, 0, 24, 4, 0},
        // a point exactly at the radius is in the centre area (steps of 1: four neighbours)
        GridCase{"RadiusIncluded", 4, 4, 4, 4, 2, 2, 1.0f, 25, 1, 4, 20, 2, 2},
        // fewer than one step each way makes no points rather than divide by zero
        GridCase{"NoSteps", 4, 4, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0}),
    [](const auto& c) { return std::string(c.param.name); });

TEST(RandomPointsQuery, MasksPickOnlyMatchingPointsAndAnEmptySetAnswersMinusOne) {
    engine::World w;
    auto* rp = engine::GameObject::Create("Roam")->AddComponent<RandomPoints>();
    rp->WidthTileNum = rp->HeightTileNum = 4;
    rp->Width = rp->Height = 4;
    rp->CenterPosX = rp->CenterPosY = 2;
    // With steps of 1 this takes in the diagonal neighbours at about 1.41 but not the points at 2.
    rp->CenterRadius = 1.5f;
    rp->ResetPoints(false);
    const auto& pts = rp->Points();
    // The draw is random, so one result would prove little; 200 make a wrongly included centre
    // very likely to show up.
    for (int i = 0; i < 200; ++i) {
        const int k = rp->RandomQuery(RandomPoints::CenterArea | RandomPoints::OutSide);
        ASSERT_GE(k, 0);
        EXPECT_NE(pts[size_t(k)].pointTag, uint32_t(RandomPoints::CenterPoint));
    }
    const int c = rp->RandomQuery(RandomPoints::CenterPoint);
    ASSERT_GE(c, 0);
    // Cell 2, 2 of a 4 by 4 grid lies at the origin, so the grid is centred and not laid out from
    // a corner.
    EXPECT_EQ(pts[size_t(c)].Pos, engine::Vec3(0, 0, 0));
    EXPECT_EQ(rp->QueryIndex(engine::Vec3(0.1f, 0, 0.1f)), c);

    auto* empty = engine::GameObject::Create("None")->AddComponent<RandomPoints>();
    empty->WidthTileNum = 0;
    empty->ResetPoints(false);
    EXPECT_EQ(empty->RandomQuery(RandomPoints::All), -1);
}

}  // namespace
