// Line meshes: geometry, texture flow, segment counts, caps and the registry.
#include <gtest/gtest.h>

#include "engine/fx/VectorLine.h"

namespace engine::test {
namespace {

class VectorLineTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Seen from straight above, a pixel is a centimetre.
        VectorLine::SetCamera({.position = {0, 50, 0},
                               .forward = {0, -1, 0},
                               .orthographic = true,
                               .unitsPerPixel = 0.01f});
    }
    void TearDown() override {
        VectorLine::DestroyAll();
        VectorLine::RemoveEndCap("Arrow");
        VectorLine::SetCamera({});
    }
};

TEST_F(VectorLineTest, RibbonFollowsPointsAtItsWidth) {
    auto line = VectorLine::Create("Throw", {{0, 0, 0}, {1, 0, 0}, {1, 0, 2}}, 20);
    line->Draw3D();
    const LineMesh& m = line->Mesh();
    ASSERT_EQ(m.SegmentCount(), 2);
    ASSERT_EQ(m.vertices.size(), 8u);
    // First segment along +X: its edges lie 0.1 either side in z, flat on the ground.
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(std::abs(m.vertices[i].z), 0.1f, 1e-5) << i;
        EXPECT_NEAR(m.vertices[i].y, 0, 1e-6) << i;
    }
    EXPECT_NEAR(m.vertices[0].x, 0, 1e-6);
    EXPECT_NEAR(m.vertices[2].x, 1, 1e-6);
    // The second runs along +Z, so its width is along x.
    EXPECT_NEAR(std::abs(m.vertices[4].x - 1), 0.1f, 1e-5);
    EXPECT_NEAR(m.vertices[6].z, 2, 1e-5);
    // u counts widths along the whole line: 1 m is five widths of 0.2 m.
    EXPECT_NEAR(m.uv[0].x, 0, 1e-5);
    EXPECT_NEAR(m.uv[2].x, 5, 1e-4);
    EXPECT_NEAR(m.uv[4].x, 5, 1e-4);
    EXPECT_NEAR(m.uv[6].x, 15, 1e-4);
    EXPECT_EQ(m.uv[0].y, 0);
    EXPECT_EQ(m.uv[1].y, 1);
    // Every triangle faces the camera the same way round.
    for (size_t t = 0; t < m.lineTriangles.size(); t += 3) {
        const Vec3 a = m.vertices[m.lineTriangles[t]], b = m.vertices[m.lineTriangles[t + 1]],
                   c = m.vertices[m.lineTriangles[t + 2]];
        EXPECT_GT(glm::cross(b - a, c - a).y, 0) << t;
    }

    line->SetWidth(40);
    line->Draw();
    EXPECT_NEAR(std::abs(line->Mesh().vertices[0].z), 0.2f, 1e-5);
}

TEST_F(VectorLineTest, FlowOffsetAndScaleShiftTheTexture) {
    auto line = VectorLine::Create("Flow", {{0, 0, 0}, {2, 0, 0}}, 20);
    struct Case {
        float scale, offset, u0, u1;
    };
    const Case cases[] = {
        {1, 0, 0, 10}, {1, 0.25f, 0.25f, 10.25f}, {1, -3, -3, 7},
        {2, 0, 0, 5},  {0, 0.5f, 0.5f, 1.5f},  // stretched over the segment
    };
    for (const Case& c : cases) {
        line->TextureScale = c.scale;
        line->TextureOffset = c.offset;
        line->Draw();
        const auto& uv = line->Mesh().uv;
        EXPECT_NEAR(uv[0].x, c.u0, 1e-4) << c.scale << " " << c.offset;
        EXPECT_NEAR(uv[1].x, c.u0, 1e-4);
        EXPECT_NEAR(uv[2].x, c.u1, 1e-4) << c.scale << " " << c.offset;
        EXPECT_NEAR(uv[3].x, c.u1, 1e-4);
    }
}

TEST_F(VectorLineTest, SegmentsOfContinuousAndDiscreteLines) {
    struct Case {
        LineType type;
        std::vector<Vec3> points;
        int segments;
    };
    const Vec3 a(0, 0, 0), b(1, 0, 0), c(1, 0, 1), d(2, 0, 1), e(3, 0, 3);
    const Case cases[] = {
        {LineType::Continuous, {a, b, c, d}, 3},  {LineType::Discrete, {a, b, c, d}, 2},
        {LineType::Discrete, {a, b, c, d, e}, 2},  // an unpaired last point draws nothing
        {LineType::Continuous, {a}, 0},           {LineType::Continuous, {}, 0},
        {LineType::Continuous, {a, a, b}, 1},  // a repeated point adds no segment
    };
    for (const Case& k : cases) {
        auto line = VectorLine::Create("Segments", k.points, 10, Color::White(), k.type);
        line->Draw();
        EXPECT_EQ(line->Mesh().SegmentCount(), k.segments) << k.points.size();
        EXPECT_EQ(line->Mesh().vertices.size(), static_cast<size_t>(k.segments) * 4);
    }
    // Discrete segments each start the texture afresh.
    auto line = VectorLine::Create("Dashes", {a, b, c, d}, 20, Color::White(), LineType::Discrete);
    line->Draw();
    EXPECT_NEAR(line->Mesh().uv[4].x, 0, 1e-5);
}

TEST_F(VectorLineTest, PerspectiveWidthGrowsWithDistance) {
    VectorLine::SetCamera({.position = {0, 0, -10},
                           .forward = {0, 0, 1},
                           .orthographic = false,
                           .unitsPerPixel = 0.001f});
    auto line = VectorLine::Create("Far", {{-1, 0, 0}, {1, 0, 10}}, 10);
    line->Draw();
    const auto& v = line->Mesh().vertices;
    const float nearWidth = glm::length(v[1] - v[0]);
    const float farWidth = glm::length(v[3] - v[2]);
    EXPECT_NEAR(nearWidth, 10 * 0.001f * glm::length(Vec3(-1, 0, 10)), 1e-4);
    EXPECT_NEAR(farWidth / nearWidth, glm::length(Vec3(1, 0, 20)) / glm::length(Vec3(-1, 0, 10)),
                1e-3);
}

TEST_F(VectorLineTest, EndCapsByName) {
    VectorLine::SetEndCap("Arrow", EndCap::Both, "Effect/Line/Start", "Effect/Line/End", 0.5f);
    auto line = VectorLine::Create("Capped", {{0, 0, 0}, {1, 0, 0}}, 20);
    line->SetEndCapName("Arrow");
    line->Draw();
    const LineMesh& m = line->Mesh();
    ASSERT_EQ(m.frontCapTriangles.size(), 6u);
    ASSERT_EQ(m.backCapTriangles.size(), 6u);
    // Caps are half a width (0.1 m) long, before the start and past the end.
    EXPECT_NEAR(m.vertices[4].x, -0.1f, 1e-5);
    EXPECT_NEAR(m.vertices[6].x, 0, 1e-5);
    EXPECT_NEAR(m.vertices[8].x, 1, 1e-5);
    EXPECT_NEAR(m.vertices[10].x, 1.1f, 1e-5);
    EXPECT_EQ(line->CapTextures()[0], "Effect/Line/Start");
    EXPECT_EQ(line->CapTextures()[1], "Effect/Line/End");

    // Mirror: the front texture at both ends, turned round at the back.
    VectorLine::SetEndCap("Arrow", EndCap::Mirror, "Effect/Line/Cap");
    line->Draw();
    EXPECT_EQ(line->CapTextures()[1], "Effect/Line/Cap");
    EXPECT_EQ(line->Mesh().uv[8].x, 1);
    EXPECT_EQ(line->Mesh().uv[10].x, 0);

    VectorLine::SetEndCap("Arrow", EndCap::Front, "Effect/Line/Start");
    line->Draw();
    EXPECT_EQ(line->Mesh().frontCapTriangles.size(), 6u);
    EXPECT_TRUE(line->Mesh().backCapTriangles.empty());

    for (const char* none : {"", "NoSuchCap"}) {
        line->SetEndCapName(none);
        line->Draw();
        EXPECT_TRUE(line->Mesh().frontCapTriangles.empty()) << none;
        EXPECT_EQ(line->CapTextures()[0], "") << none;
    }
}

TEST_F(VectorLineTest, RegistryAndColour) {
    auto first = VectorLine::Create("Frisbee0", {}, 3, Color(1, 128 / 255.0f, 1, 1 / 255.0f));
    auto second = VectorLine::Create("Frisbee1", {}, 3);
    EXPECT_EQ(VectorLine::Find("Frisbee0"), first);
    EXPECT_EQ(VectorLine::Find("nope"), nullptr);
    // Colours keep 8 bits a channel.
    EXPECT_FLOAT_EQ(first->GetColor().g, 128 / 255.0f);
    EXPECT_FLOAT_EQ(first->GetColor().a, 1 / 255.0f);
    first->SetColor(Color(0.5f, 0.5f, 0.5f, 0.3f));
    EXPECT_FLOAT_EQ(first->GetColor().r, 128 / 255.0f);

    // The same name again replaces the line in place.
    auto again = VectorLine::Create("Frisbee0", {{0, 0, 0}}, 3);
    EXPECT_EQ(VectorLine::Find("Frisbee0"), again);
    ASSERT_EQ(VectorLine::All().size(), 2u);
    EXPECT_EQ(VectorLine::All()[0], again);

    VectorLine::Destroy(second);
    EXPECT_EQ(second, nullptr);
    EXPECT_EQ(VectorLine::Find("Frisbee1"), nullptr);
    EXPECT_EQ(VectorLine::All().size(), 1u);
}

}  // namespace
}  // namespace engine::test
