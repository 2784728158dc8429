#include <gtest/gtest.h>

#include "effects/components/MoveZoomScreen.h"
#include "engine/input/Input.h"
#include "engine/render/Render.h"
#include "engine/tween/Tween.h"

using namespace engine;
using effects::MoveZoomScreen;

namespace {

// A camera 10 up and 10 back looking down at 45 degrees at an anchor on the ground, with a
// region of 100 x 100 at height 5 and 200 x 200 at height 25.
struct Rig {
    World w;
    MoveZoomScreen* rig = nullptr;
    GameObject* anchor = nullptr;
    Camera* cam = nullptr;

    Rig() {
        Input::Reset();
        Screen::SetSize(800, 600);
        Input::Install(w);
        anchor = GameObject::Create("Anchor");
        const auto marker = [](const char* name, Vec3 at) {
            auto* g = GameObject::Create(name);
            g->GetTransform().SetPosition(at);
            return g;
        };
        auto* c = GameObject::Create("Camera");
        c->SetTag("MainCamera");
        c->GetTransform().SetPosition(Vec3(0, 10, -10));
        c->GetTransform().SetEulerAngles(Vec3(45, 0, 0));
        cam = c->AddComponent<Camera>();
        rig = c->AddComponent<MoveZoomScreen>();
        rig->Player = anchor;
        rig->MoveAbleBottomLeft = marker("BL", Vec3(-50, -1, -50));
        rig->MoveAbleTopRight = marker("TR", Vec3(50, 1, 50));
        rig->MoveAbleBottomLeftWhenZoomToMaxY = marker("BL2", Vec3(-100, -1, -100));
        rig->MoveAbleTopRightWhenZoomToMaxY = marker("TR2", Vec3(100, 1, 100));
        rig->ZoomMinY = 5;
        rig->ZoomMaxY = 25;
        Frame();
    }
    ~Rig() { Input::Reset(); }
    void Frame(int n = 1) {
        for (int i = 0; i < n; ++i) w.Tick(1.0f / 60);
    }
    Vec3 CamPos() const { return rig->GetTransform().Position(); }
    void Finger(int id, PointerAction a, Vec2 at, int frames = 1) {
        Input::QueuePointer(id, a, at);
        Frame(frames);
    }
};

}  // namespace

TEST(MoveZoomScreen, TheGroundUnderTheFingerFollowsTheFinger) {
    Rig r;
    EXPECT_EQ(MoveZoomScreen::Current, r.rig);
    const Vec2 from(400, 300), to(300, 380);
    const Vec3 groundBefore = r.rig->GetScreenHitPlanePos(Vec3(from, 0));
    r.Finger(0, PointerAction::Down, from);
    r.Finger(0, PointerAction::Move, Vec2(350, 340), 20);
    r.Finger(0, PointerAction::Move, to, 20);
    // The ground point first touched now lies under the finger.
    const Vec3 under = r.rig->GetScreenHitPlanePos(Vec3(to, 0));
    EXPECT_NEAR(glm::distance(under, groundBefore), 0, 0.05f);
    EXPECT_NEAR(r.CamPos().y, 10, 1e-4f);
    // Slow release (well over 0.3 s): no flick, a spring-back of 0.2 s that stays put inside.
    const Vec3 held = r.CamPos();
    r.Finger(0, PointerAction::Up, to);
    EXPECT_TRUE(r.rig->IsTouchEndedTweenRunning());
    r.Frame(20);
    EXPECT_FALSE(r.rig->IsTouchEndedTweenRunning());
    EXPECT_NEAR(glm::distance(r.CamPos(), held), 0, 0.05f);
}

TEST(MoveZoomScreen, ADragInsideTheDeadZoneMovesNothing) {
    Rig r;
    const Vec3 start = r.CamPos();
    r.Finger(0, PointerAction::Down, Vec2(400, 300));
    r.Finger(0, PointerAction::Move, Vec2(402, 301), 5);
    EXPECT_EQ(r.CamPos(), start);
    r.Finger(0, PointerAction::Up, Vec2(402, 301));
    EXPECT_TRUE(r.rig->IsTouchEndedTweenRunning());
    r.Frame(20);
    EXPECT_NEAR(glm::distance(r.CamPos(), start), 0, 1e-3f);
}

TEST(MoveZoomScreen, AQuickLongSwipeFlingsTheViewOnAndTheRegionHoldsIt) {
    Rig r;
    r.Finger(0, PointerAction::Down, Vec2(400, 200));
    r.Finger(0, PointerAction::Move, Vec2(400, 320), 3);
    const float afterDrag = r.CamPos().z;
    r.Finger(0, PointerAction::Up, Vec2(400, 320));
    EXPECT_FALSE(r.rig->IsTouchEndedTweenRunning());
    r.Frame(120);
    // Dragged down the screen: the view went back, and the flick carried it further.
    EXPECT_LT(afterDrag, -10);
    EXPECT_LT(r.CamPos().z, afterDrag - 1);
    // A long fling stops at the region's edge: the bottom corners' ground stays inside.
    for (int i = 0; i < 30; ++i) {
        r.Finger(0, PointerAction::Down, Vec2(400, 100));
        r.Finger(0, PointerAction::Move, Vec2(400, 590), 2);
        r.Finger(0, PointerAction::Up, Vec2(400, 590), 60);
    }
    const auto& b = r.rig->NormalBounds();
    EXPECT_GE(r.rig->GetScreenHitPlanePos(Vec3(0, 0, 0)).z, b.center.z - b.extents.z - 0.05f);
}

TEST(MoveZoomScreen, PinchAndWheelKeepTheHeightWithinItsLimitsAndTheRegionFollowsIt) {
    Rig r;
    const Vec3 dir = glm::normalize(r.CamPos() - r.anchor->GetTransform().Position());
    // Fingers apart lower the camera, down to the lower limit.
    r.Finger(0, PointerAction::Down, Vec2(380, 300));
    r.Finger(1, PointerAction::Down, Vec2(420, 300));
    for (int i = 1; i <= 30; ++i) {
        Input::QueuePointer(0, PointerAction::Move, Vec2(380 - i * 12, 300));
        r.Finger(1, PointerAction::Move, Vec2(420 + i * 12, 300));
    }
    EXPECT_NEAR(r.CamPos().y, 5, 1e-3f);
    // The camera stays on its line through the anchor.
    EXPECT_NEAR(glm::length(glm::cross(
                    glm::normalize(r.CamPos() - r.anchor->GetTransform().Position()), dir)),
                0, 1e-3f);
    EXPECT_NEAR(r.rig->NormalBounds().extents.x, 50, 1e-3f);
    Input::QueuePointer(0, PointerAction::Up, Vec2(0, 300));
    r.Finger(1, PointerAction::Up, Vec2(800, 300));
    // The wheel turned towards the player raises it, up to the upper limit.
    for (int i = 0; i < 60; ++i) {
        Input::QueueMouseWheel(Vec2(0, -1));
        r.Frame();
    }
    EXPECT_NEAR(r.CamPos().y, 25, 1e-3f);
    EXPECT_NEAR(r.rig->NormalBounds().extents.x, 100, 1e-3f);
    Input::QueueMouseWheel(Vec2(0, 2));
    r.Frame();
    EXPECT_NEAR(r.CamPos().y, 25 - 4, 1e-3f);
    // Halfway up, the region is halfway between the marker pairs; above the top, beyond.
    r.rig->SetCameraPosition(Vec3(0, 15, 0));
    EXPECT_NEAR(r.rig->NormalBounds().extents.x, 75, 1e-3f);
    r.rig->SetCameraPosition(Vec3(0, 35, 0));
    EXPECT_NEAR(r.rig->NormalBounds().extents.x, 125, 1e-3f);
}

TEST(MoveZoomScreen, MoveScreenCenterToTakesAtLeastASecond) {
    Rig r;
    const Vec3 centre = r.rig->GetScreenHitPlanePos(Vec3(400, 300, 0));
    r.rig->MoveScreenCenterTo(centre + Vec3(0.5f, 0, 0), 0.1f);
    r.Frame(30);
    EXPECT_LT(r.anchor->GetTransform().Position().x, centre.x + 0.45f);
    r.Frame(40);
    EXPECT_NEAR(r.anchor->GetTransform().Position().x, centre.x + 0.5f, 1e-3f);
    EXPECT_NEAR(r.rig->GetScreenHitPlanePos(Vec3(400, 300, 0)).x, centre.x + 0.5f, 0.05f);
}
