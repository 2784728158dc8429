// The fly and editor camera rig: distance limits along the view axis and the yard polygon.
#include <gtest/gtest.h>

#include "engine/core/Core.h"
#include "engine/input/Input.h"
#include "engine/render/Render.h"
#include "home/world/CameraMoveZoom.h"

namespace {

struct Rig : testing::Test {
    engine::World w;
    CameraMoveZoom* rig = nullptr;
    void SetUp() override {
        engine::Screen::SetSize(1280, 720);
        auto* go = engine::GameObject::Create("Main Camera");
        go->SetTag("MainCamera");
        go->AddComponent<engine::Camera>();
        go->GetTransform().SetPositionAndRotation({0, 10, 0}, engine::math::Euler(90, 0, 0));
        rig = go->AddComponent<CameraMoveZoom>();
        rig->MinCameraDis = 3;
        rig->MaxCameraDis = 12;
    }
};

struct ClampCase {
    float height;
    float expected;  // height after the clamp, looking straight down
};

TEST_F(Rig, KeepsTheDistanceToTheGroundWithinItsLimits) {
    const engine::Vec3 down(0, -1, 0);
    for (const ClampCase c : {ClampCase{20, 12}, ClampCase{8, 8}, ClampCase{1, 3}, ClampCase{-2, 3},
                              ClampCase{12, 12}, ClampCase{3, 3}}) {
        const engine::Vec3 p = rig->ClampCameraDis({4, c.height, 5}, down, 3, 12);
        EXPECT_NEAR(p.y, c.expected, 1e-4) << "from " << c.height;
        EXPECT_NEAR(p.x, 4, 1e-4);
        EXPECT_NEAR(p.z, 5, 1e-4);
    }
}

TEST_F(Rig, PointsOutsideTheYardGoToTheNearestEdgeAndAnEmptyPolygonLimitsNothing) {
    EXPECT_EQ(rig->FixedPointToGroundRegionEdge({50, 0, 50}), engine::Vec3(50, 0, 50));
    rig->GroundRegionPolys = {{-3, -1}, {9, -1}, {9, 6}, {-3, 6}};
    struct Case {
        engine::Vec3 in, out;
    };
    for (const Case& c : {Case{{12, 0, 2}, {9, 0, 2}}, Case{{2, 0, -5}, {2, 0, -1}},
                          Case{{-10, 0, 10}, {-3, 0, 6}}}) {
        const engine::Vec3 got = rig->FixedPointToGroundRegionEdge(c.in);
        EXPECT_NEAR(glm::length(got - c.out), 0, 1e-4) << c.in.x << "," << c.in.z;
    }
    // A pan that takes the view's centre out of the yard comes back onto its edge.
    w.Tick(1.0f / 60);
    rig->OnSingleTouchBegin({640, 360});
    rig->OnSingleMoving({640 + 5000, 360});
    const engine::Vec3 d = rig->DestPosition();
    EXPECT_GE(d.x, -3.0f - 1e-3f);
    EXPECT_LE(d.x, 9.0f + 1e-3f);
}

TEST_F(Rig, APinchStopsAtTheDistanceLimits) {
    w.Tick(1.0f / 60);
    rig->OnDoubleTouchBegin({640, 360}, 0.2f);
    rig->OnDoubleMoving(50.0f);  // fingers far apart: as close as allowed
    EXPECT_NEAR(rig->DestPosition().y, 3, 1e-3);
    rig->OnDoubleMoving(-50.0f);
    EXPECT_NEAR(rig->DestPosition().y, 12, 1e-3);
    rig->CanZoom = false;
    rig->OnDoubleMoving(50.0f);
    EXPECT_NEAR(rig->DestPosition().y, 12, 1e-3);
}

TEST_F(Rig, TheWheelZoomsAboutThePointerWithinTheLimits) {
    engine::Input::Reset();
    engine::Input::Install(w);
    w.Tick(1.0f / 60);
    rig->Play(true);
    w.Tick(1.0f / 60);  // the first frame after Play waits for the fingers to lift
    const float start = rig->DestPosition().y;
    // Away from the player zooms in, about the pointer: the ground under it stays under it.
    engine::Input::QueueMouseMove({900, 500});
    engine::Input::QueueMouseWheel({0, 2});
    w.Tick(1.0f / 60);
    const engine::Vec3 in = rig->DestPosition();
    EXPECT_NEAR(in.y, start - 2 * (12 - 3) / CameraMoveZoom::kWheelNotchesPerRange, 0.05f);
    EXPECT_GT(in.x, 0.0f) << "drawn towards the pointer's side of the screen";
    for (int i = 0; i < 4; ++i) {
        engine::Input::QueueMouseWheel({0, 5});
        w.Tick(1.0f / 60);
    }
    EXPECT_NEAR(rig->DestPosition().y, 3, 1e-3);
    for (int i = 0; i < 4; ++i) {
        engine::Input::QueueMouseWheel({0, -5});
        w.Tick(1.0f / 60);
    }
    EXPECT_NEAR(rig->DestPosition().y, 12, 1e-3);
    // A paused rig and one that may not zoom ignore the wheel.
    rig->CanZoom = false;
    engine::Input::QueueMouseWheel({0, 5});
    w.Tick(1.0f / 60);
    EXPECT_NEAR(rig->DestPosition().y, 12, 1e-3);
    engine::Input::Reset();
}

}  // namespace
