// The touch component: ownership of one touch, the press pop, the depth raise, moves by the
// finger, the go-back, the click test and the owners' veto flags.
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "framework/ui/DragObject.h"

using namespace engine;

namespace {

// A parent tile at depth 10 carries a child icon at depth 12, so a raise of the whole tree shows
// as both numbers shifting by the same amount. The handlers write what they hear into one list,
// which lets a test check the order across different events.
struct Drag : fwui_test::UiFixture {
    DragObject* drag = nullptr;
    UISprite* sprite = nullptr;
    UISprite* childSprite = nullptr;
    std::vector<std::string> events;
    // The handlers capture the fixture and read these flags when the event fires, so a test can
    // switch a veto between two presses without subscribing again.
    bool vetoBegin = false, vetoMoving = false, vetoEnd = false;

    void SetUp() override {
        UiFixture::SetUp();
        sprite = Sprite("Tile", {0, 0}, 10);
        childSprite = Sprite("Icon", {0, 0}, 12, 50, &sprite->GetGameObject());
        drag = sprite->GetGameObject().AddComponent<DragObject>();
        drag->OnTouchBegin.Add([this](DragObject*) { return Log("begin", vetoBegin); });
        drag->OnTouchEnd.Add([this](DragObject*) { return Log("end", vetoEnd); });
        drag->OnMoveBegin.Add([this](DragObject*) { return Log("movebegin", false); });
        drag->OnMoving.Add([this](DragObject*, Vec2) { return Log("moving", vetoMoving); });
        drag->OnMoveEnd.Add([this](DragObject*) { return Log("moveend", false); });
        drag->OnGoBack.Add([this](DragObject*) { return Log("goback", false); });
        drag->OnClick.Add([this](DragObject*) { return Log("click", false); });
        // One frame runs before the first touch, so that the tests press on objects that have
        // already been through an update.
        w.Tick(0.01f);
    }
    // The result passes straight through as the handler's answer: true takes over the component's
    // own step, false lets it run. The event is recorded in both cases, so a vetoed event still
    // counts.
    bool Log(const char* e, bool result) {
        events.emplace_back(e);
        return result;
    }
    Vec3 Pos() const { return sprite->GetTransform().LocalPosition(); }
    int Count(const std::string& e) const {
        return int(std::count(events.begin(), events.end(), e));
    }
    // Press at the centre, drag right by `dx` pixels in steps, release there.
    void PressDrag(float dx) {
        // The finger is still down when this returns, and the caller sends the release. The 0.2 s
        // wait lets the press pop end before the drag. With dx = 60 the moves go to 15, 30, 45 and
        // 60.
        Press(Px({0, 0}));
        Run(0.2f);
        for (int i = 1; i <= 4; ++i) Move(Px({dx * float(i) / 4, 0}));
    }
};

TEST_F(Drag, UnhandledPressDragReleaseRunsTheWholeSequence) {
    Press(Px({0, 0}));
    EXPECT_EQ(drag->TouchID(), 0);
    // The raise is applied by the press itself, before any frame has run: 10 becomes 11 and the
    // child's 12 becomes 13.
    EXPECT_EQ(sprite->Depth(), 11);
    EXPECT_EQ(childSprite->Depth(), 13) << "the whole tree is raised";
    Run(0.2f);
    EXPECT_NEAR(Pos().y, 20, 1e-3f) << "press pop";
    EXPECT_NEAR(sprite->GetTransform().LocalScale().x, 1.1f, 1e-4f);
    EXPECT_NEAR(math::ToEuler(sprite->GetTransform().LocalRotation()).z, 15, 1e-2f);

    // Four moves of 10 px raise only three moving events. One step is used up in passing the
    // threshold, which is why the object travels 30 px and not 40.
    for (int i = 1; i <= 4; ++i) Move(Px({10.0f * float(i), 0}));
    EXPECT_NEAR(Pos().x, 40 - 10, 1e-3f)
        << "moves from the drag start on; the first 10 px pass the threshold";
    Release(Px({40, 0}));
    EXPECT_EQ(drag->TouchID(), NoTouchID);
    // The flag means that the go-back has finished, not that one is running: it is false just
    // after the release and true once the slide is over.
    EXPECT_FALSE(drag->IsGoback());
    Run(0.35f);
    EXPECT_TRUE(drag->IsGoback());
    EXPECT_NEAR(Pos().x, 0, 1e-3f);
    EXPECT_NEAR(Pos().y, 0, 1e-3f);
    EXPECT_NEAR(sprite->GetTransform().LocalScale().x, 1.0f, 1e-4f);
    EXPECT_EQ(sprite->Depth(), 10);
    EXPECT_EQ(childSprite->Depth(), 12);
    // The release still hit the object (it had moved along with the finger).
    EXPECT_EQ(events, (std::vector<std::string>{"begin", "movebegin", "moving", "moving", "moving",
                                                "moveend", "end", "click", "goback"}));
}

TEST_F(Drag, VetoFlagsReplaceTheirBuiltInStep) {
    // Each row sets at most one veto and shows that only its own step is lost. With begin vetoed
    // the lift stays 0, but the drag still covers 30 and the go-back still runs.
    struct Case {
        const char* name;
        bool begin, moving, end;
        float liftY;    // after the press pop
        float movedX;   // after dragging 40 px
        bool returned;  // back at the start 0.5 s after the release
    };
    const Case cases[] = {
        {"none", false, false, false, 20, 30, true},
        {"begin", true, false, false, 0, 30, true},
        {"moving", false, true, false, 20, 0, true},
        {"end", false, false, true, 20, 30, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vetoBegin = c.begin;
        vetoMoving = c.moving;
        vetoEnd = c.end;
        events.clear();
        // Pose and depth are put back by hand, so that a case which fails halfway does not pass
        // its state on to the next one.
        sprite->GetTransform().SetLocalPosition(Vec3(0));
        sprite->GetTransform().SetLocalScale(Vec3(1));
        sprite->GetTransform().SetLocalRotation(math::Identity());
        sprite->SetDepth(10);
        Press(Px({0, 0}));
        Run(0.2f);
        EXPECT_NEAR(Pos().y, c.liftY, 1e-3f);
        for (int i = 1; i <= 4; ++i) Move(Px({10.0f * float(i), 0}));
        EXPECT_NEAR(Pos().x, c.movedX, 1e-3f);
        // The release is placed at the object's own x, so the click test has something to hit. In
        // the moving case the object never left 0, while the last move was at 40.
        Release(Px({Pos().x, 0}));
        EXPECT_EQ(drag->TouchID(), NoTouchID) << "the owner is cleared in every case";
        EXPECT_EQ(Count("click"), 1) << "the click test runs in every case";
        Run(0.5f);
        // The comparison is exact, without a tolerance: a finished go-back must land precisely on
        // the start and not merely close to it.
        EXPECT_EQ(Pos() == Vec3(0), c.returned);
        EXPECT_EQ(Count("goback"), c.returned ? 1 : 0);
        EXPECT_EQ(sprite->Depth(), c.returned ? 10 : 11)
            << "the depth stays raised until a go-back";
        if (!c.returned) {
            // A vetoed end leaves the return to the owner. Calling the go-back by hand does what
            // the release left out, including lowering the depth from 11 to 10.
            drag->GoBack(false);
            Run(0.4f);
            EXPECT_EQ(sprite->Depth(), 10);
        }
    }
}

TEST_F(Drag, ClickOnlyWhenReleasedOverTheObject) {
    // With dragging on, the object would follow the finger and a release would still be over it.
    // Holding it at the centre lets the finger really leave it.
    drag->CanDragMove = false;
    struct Case {
        std::vector<Vec2> path;  // moves after the press at the centre, in root units
        bool click;
    };
    const Case cases[] = {
        {{}, true},
        {{{5, 0}}, true},             // under the drag threshold
        {{{200, 0}}, false},          // released off the widget
        {{{200, 0}, {10, 0}}, true},  // dragged off and back over it
    };
    for (const Case& c : cases) {
        events.clear();
        Press(Px({0, 0}));
        Vec2 at(0);
        // The argument also stores the point, so the release happens where the last move ended. An
        // empty path leaves it at the centre, where the press was.
        for (Vec2 p : c.path) Move(Px(at = p));
        Release(Px(at));
        EXPECT_EQ(Count("click"), c.click ? 1 : 0) << "path of " << c.path.size();
        // The go-back started by this release gets time to finish, so the next case does not press
        // an object that is still moving.
        Run(0.4f);
    }
}

TEST_F(Drag, SmallMovesAreNoDrag) {
    Press(Px({0, 0}));
    Move(Px({6, 0}));
    EXPECT_EQ(Count("movebegin"), 0);
    EXPECT_EQ(Count("moving"), 0);
    // 6 px is under the threshold and raises nothing. The move to 30 px crosses it and raises both
    // events at once, so the move that starts a drag can also be its first moving step.
    Move(Px({30, 0}));
    EXPECT_EQ(Count("movebegin"), 1);
    EXPECT_EQ(Count("moving"), 1);
    Release(Px({30, 0}));
}

TEST_F(Drag, SecondFingerIsIgnored) {
    Press(Px({0, 0}), 0);
    // Finger 1 lands on the same object while finger 0 owns it. Its press and release must neither
    // add events nor change the stored ID, or lifting it would end the first finger's drag.
    Press(Px({0, 0}), 1);
    Release(Px({0, 0}), 1);
    EXPECT_EQ(Count("begin"), 1);
    EXPECT_EQ(Count("end"), 0);
    EXPECT_EQ(drag->TouchID(), 0);
    Release(Px({0, 0}), 0);
    EXPECT_EQ(Count("end"), 1);
}

TEST_F(Drag, DisabledComponentDropsTheTouch) {
    drag->SetEnabled(false);
    Press(Px({0, 0}));
    EXPECT_EQ(Count("begin"), 0);
    EXPECT_EQ(drag->TouchID(), NoTouchID);
    // The kit's record of the touch still exists, only its pressed object is cleared. The later
    // release therefore has no receiver and raises nothing.
    EXPECT_EQ(UICamera::GetTouch(0)->pressed, nullptr) << "detached from the kit";
    Release(Px({0, 0}));
    EXPECT_TRUE(events.empty());
}

TEST_F(Drag, PressDuringAGoBackCompletesItFirst) {
    PressDrag(60);
    Release(Px({60, 0}));
    Run(0.1f);
    // This guards the setup: if 0.1 s were enough to finish the go-back, the press below would no
    // longer interrupt one and the test would prove nothing.
    ASSERT_FALSE(drag->IsGoback());
    events.clear();
    Press(Px({20, 10}));
    EXPECT_EQ(events, (std::vector<std::string>{"goback", "begin"}));
    // Taking the start pose in mid-slide would make a later go-back return to some place in
    // between, so the running one is completed before the new start is stored.
    EXPECT_EQ(drag->StartPos(), Vec3(0)) << "the completed pose is the new start";
    // If the old raise were not undone first, the new one would stack on it and give 12.
    EXPECT_EQ(sprite->Depth(), 11) << "lowered once, raised once";
    Release(Px({20, 10}));
}

TEST_F(Drag, GoBackFromMovingEndsTheDragAtOnce) {
    bool once = false;
    drag->OnMoving.Add([&](DragObject* d, Vec2) {
        // The go-back is asked for from inside the component's own event, on the first moving step
        // only. The remaining moves of the drag then have to find no owner.
        if (!once) d->GoBack(true);
        once = true;
        return true;
    });
    PressDrag(40);
    events.clear();
    Release(Px({40, 0}));
    EXPECT_TRUE(events.empty()) << "no release and no click reach a dropped touch";
    Run(0.4f);
    EXPECT_EQ(Pos(), Vec3(0));
}

TEST_F(Drag, DepthRaiseFollowsTheSetting) {
    // The same amount is taken off again by the go-back. With -3 the pair drops from 10 and 12 to
    // 7 and 9, then returns to 10 and 12; with 0 it never changes.
    for (int raise : {0, 1, -3}) {
        SCOPED_TRACE(raise);
        drag->TouchIncreaseZorder = raise;
        Press(Px({0, 0}));
        EXPECT_EQ(sprite->Depth(), 10 + raise);
        EXPECT_EQ(childSprite->Depth(), 12 + raise);
        Release(Px({0, 0}));
        Run(0.4f);
        EXPECT_EQ(sprite->Depth(), 10);
        EXPECT_EQ(childSprite->Depth(), 12);
    }
}

TEST_F(Drag, OccupyHandsARunningTouchToAnotherObject) {
    auto* other = Sprite("Building", {300, 0}, 20);
    auto* target = other->GetGameObject().AddComponent<DragObject>();
    std::vector<std::string> got;
    // The comma expression records the event and then yields false, so the target's built-in steps
    // still run.
    target->OnTouchBegin.Add([&](DragObject*) { return got.push_back("begin"), false; });
    target->OnMoving.Add([&](DragObject*, Vec2) { return got.push_back("moving"), false; });
    target->OnTouchEnd.Add([&](DragObject*) { return got.push_back("end"), false; });
    w.Tick(0.01f);

    Press(Px({0, 0}));
    // The first object gives the touch up before the second takes it, and the returned ID is the
    // one to pass on. No finger is lifted in between.
    EXPECT_EQ(drag->RemoveEventFocus(), 0);
    target->OccupyEventFocus(0);
    EXPECT_EQ(target->TouchID(), 0);
    events.clear();
    Move(Px({30, 0}));
    Move(Px({60, 0}));
    Release(Px({60, 0}));
    EXPECT_TRUE(events.empty()) << "the first object hears nothing more of that finger";
    // Occupying the touch raises begin by itself, without a press on the target. The target sits
    // at x = 300 and the finger stays at 60 or less, so ownership, not position, decides who hears
    // the moves.
    EXPECT_EQ(got, (std::vector<std::string>{"begin", "moving", "moving", "end"}));
    EXPECT_EQ(target->TouchID(), NoTouchID);
}

// ---- 3D objects over a drag surface ----

struct Drag3D : fwui_test::UiFixture {
    GameObject* cube = nullptr;
    DragObject* drag = nullptr;
    bool veto = false;

    void SetUp() override {
        UiFixture::SetUp();
        // The camera at the origin looks down +Z; a surface 10 units away, the cube at 5.
        auto* surface = GameObject::Create("DragObjectCollider");
        surface->GetTransform().SetPosition({0, 0, 10});
        surface->AddComponent<BoxCollider>()->Size = Vec3(100, 100, 0.01f);
        cube = GameObject::Create("Cube");
        cube->GetTransform().SetPosition({0, 0, 5});
        cube->AddComponent<BoxCollider>()->Size = Vec3(1);
        drag = cube->AddComponent<DragObject>();
        drag->NoTouchEffect = true;
        drag->OnMoving.Add([this](DragObject*, Vec2) { return veto; });
        w.Tick(0.01f);
    }
    float SurfaceX(float px) const {
        // The ray through the pixel is cut with the plane z = 10: x is the origin's x plus the
        // direction's x times the distance in z over the direction's z. From an origin at 0, a
        // direction of (0.1, 0, 1) gives x = 1.
        const Ray r = mainCam->ScreenPointToRay({px, 360});
        return r.origin.x + r.direction.x * (10 - r.origin.z) / r.direction.z;
    }
};

TEST_F(Drag3D, FollowsTheSurfaceScaledByDistanceAndCatchesUpAfterAVeto) {
    EXPECT_FALSE(drag->IsWidget());
    Press({640, 360});
    Move({660, 360});  // the drag starts here: the surface point under the finger is taken anew
    const float x0 = cube->GetTransform().Position().x;
    EXPECT_NEAR(x0, 0, 1e-5f);
    veto = true;
    // The veto keeps the cube where it is although the finger has moved on by 40 px.
    Move({700, 360});
    EXPECT_NEAR(cube->GetTransform().Position().x, x0, 1e-5f);
    veto = false;
    Move({740, 360});
    // Half the surface's way: the cube is half as far from the camera as the surface. The
    // vetoed step's distance is made up here.
    EXPECT_NEAR(cube->GetTransform().Position().x, 0.5f * (SurfaceX(740) - SurfaceX(660)), 1e-3f);
    Release({740, 360});
}

}  // namespace
