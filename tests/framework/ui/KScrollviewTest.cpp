// The drag-scrolled container: items forward touches, the content follows the pull point by
// a spring, a release adds the last step as inertia, and the pull point is aligned to the
// container's edges.
#include <gtest/gtest.h>

#include <cmath>

#include "UiFixture.h"
#include "framework/ui/KScrollview.h"

using namespace engine;

namespace {

// The container holds three items in a row, 100 apart and 20 above its centre. Each item carries
// the component that forwards its touches. The large container size keeps edge correction out of
// the tests that don't set their own.
struct Scroll : fwui_test::UiFixture {
    KScrollview* sv = nullptr;
    GameObject* grid = nullptr;

    void SetUp() override {
        UiFixture::SetUp();
        // Back the main camera off so its view of the root plane is one unit a pixel, as
        // the UI camera sees it (the root is 2 world units tall).
        const float tanHalf = std::tan(glm::radians(mainCam->FieldOfView / 2));
        // At distance d a camera sees d * tan(fov / 2) up and down from its centre, so d = 1 /
        // tanHalf gives a half height of 1. For a field of view of 60 degrees that is about 1.73.
        mainCam->GetTransform().SetPosition(Vec3(0, 0, -1.0f / tanHalf));
        GameObject* go = Child("List", {0, 0});
        // The content node is made under the expected name before the container component is
        // added, so the component takes this one over and does not create its own.
        grid = Child(KScrollview::kGridName, {0, 0}, go);
        for (const float x : {-100.0f, 0.0f, 100.0f}) {
            UISprite* item = Sprite("Item", {x, 20}, 10, 80, grid);
            UIWidget::AddWidgetCollider(item->GetGameObject());
            item->GetGameObject().AddComponent<ScrollviewDragItem>();
        }
        // The container comes after its items, because the tests expect them to be measured
        // already, without a call to refresh.
        sv = go->AddComponent<KScrollview>();
        sv->ContainerSize = Vec2(10000, 10000);  // content well inside: no edge correction
        w.Tick(0.01f);
    }
    Vec2 GridPos() const { return Vec2(grid->GetTransform().LocalPosition()); }
    // Expected distances are computed through the container's own conversion, so the tests compare
    // like with like in its local units.
    Vec2 Local(Vec2 rootUnits) const { return sv->CalcHitLocalPosition(Px(rootUnits)); }
    // Press on the middle item and move through the points without running frames.
    void DragThrough(std::initializer_list<Vec2> points) {
        // The finger stays down afterwards. As no frame runs, only the pull point has moved and
        // the content is still where it was.
        Press(Px({0, 20}));
        for (const Vec2 p : points) Move(Px(p));
    }
};

}  // namespace

TEST_F(Scroll, MeasuresItsItemsAndHoldsTheContentInPlace) {
    EXPECT_EQ(sv->SubGrid(), grid);
    // The size spans the items' positions, not their outlines: from -100 to 100 is 200, and items
    // in one row give a height of 0. The offset is the middle of that span.
    EXPECT_EQ(sv->SubGridSize(), Vec2(200, 0));
    EXPECT_EQ(sv->SubGridOffset(), Vec2(0, 20));
    // The pull point starts on the content's own centre, so the spring has nothing to close and
    // the content stays at 0.
    EXPECT_EQ(sv->PullPoint(), Vec2(0, 20));
    int raised = 0;
    sv->OnScrolling.Add([&](KScrollview* sender, Vec2 step) {
        EXPECT_EQ(sender, sv);
        EXPECT_EQ(step, Vec2(0));
        ++raised;
    });
    Run(0.5f);
    EXPECT_EQ(raised, 50) << "raised every frame, zero steps too";
    EXPECT_EQ(GridPos(), Vec2(0));
}

TEST_F(Scroll, MakesTheContentNodeWhenMissingAndMeasuresNoItemsAsEmpty) {
    GameObject* go = Child("Empty", {0, 0});
    // The layer is set before the component is added, since the node it creates takes over the
    // layer of its container.
    go->SetLayer(5);
    auto* empty = go->AddComponent<KScrollview>();
    ASSERT_NE(empty->SubGrid(), nullptr);
    EXPECT_EQ(empty->SubGrid()->Name(), "ksv__Grid");
    EXPECT_EQ(empty->SubGrid()->Parent(), go);
    EXPECT_EQ(empty->SubGrid()->Layer(), 5);
    EXPECT_EQ(empty->SubGridOffset(), Vec2(0));
    // Without items the offset is 0 but the size is a huge negative number, not 0. Code that reads
    // the size has to allow for that.
    EXPECT_LT(empty->SubGridSize().x, -1e30f);
}

TEST_F(Scroll, DragMovesThePullPointAndTheContentFollowsBySpring) {
    DragThrough({{30, 20}, {60, 20}});
    EXPECT_EQ(sv->TouchId(), 0);
    EXPECT_FALSE(sv->IsAutoScroll());
    const Vec2 moved = Local({60, 20}) - Local({0, 20});
    // Without this check a conversion that returned the same point twice would let the comparisons
    // below pass with 0 on both sides.
    ASSERT_GT(moved.x, 1.0f);
    EXPECT_NEAR(sv->PullPoint().x, moved.x, 1e-3f);
    EXPECT_NEAR(sv->PullPoint().y, 20, 1e-3f);

    w.Tick(0.01f);
    // One frame closes time x spring of the remaining distance: 0.01 x 10 = 0.1.
    EXPECT_NEAR(GridPos().x, moved.x * 0.1f, 1e-3f) << "Spring 10 while dragging";
}

TEST_F(Scroll, ReleaseAddsTheLastStepOnceAndEasesAtAutoSpring) {
    sv->Inertia = 2;
    DragThrough({{30, 20}, {50, 20}, {80, 20}});
    const Vec2 lastStep = Local({80, 20}) - Local({50, 20});
    const float dragged = (Local({80, 20}) - Local({0, 20})).x;
    Release(Px({80, 20}));
    EXPECT_TRUE(sv->IsAutoScroll());
    EXPECT_EQ(sv->TouchId(), NoTouchID);
    // If local units equal root units, the drag is 80 and the last step 30, so the target is 80 +
    // 2 x 30 = 140. A frame of 0.1 s at spring 3 then brings the content to 42.
    const float target = dragged + lastStep.x * 2;
    EXPECT_NEAR(sv->PullPoint().x, target, 1e-3f);

    w.Tick(0.1f);
    EXPECT_NEAR(GridPos().x, target * 0.3f, 1e-3f) << "AutoSpring 3 after release";
    // A frame long enough that time x spring reaches 1 lands on the pull point.
    w.Tick(0.5f);
    // Here 0.5 x 3 is 1.5. The share is capped at 1, otherwise a slow frame would throw the
    // content past its target.
    EXPECT_NEAR(GridPos().x, target, 1e-3f);
}

TEST_F(Scroll, AZeroDragScaleLocksItsAxisAndOtherTouchesAreIgnored) {
    sv->DragScale = Vec2(1, 0);
    DragThrough({{40, 80}, {70, 140}});
    // The finger climbs from 20 to 140, yet the pull point keeps its y because the step is
    // multiplied by a scale of 0 on that axis.
    EXPECT_NEAR(sv->PullPoint().y, 20, 1e-4f);
    EXPECT_GT(sv->PullPoint().x, 1.0f);

    const Vec2 before = sv->PullPoint();
    Press(Px({100, 20}), 1);
    Move(Px({300, 20}), 1);
    Release(Px({300, 20}), 1);
    EXPECT_EQ(sv->PullPoint(), before);
    EXPECT_EQ(sv->TouchId(), 0) << "the first finger still owns it";
}

TEST_F(Scroll, ATouchOnTheContainerItselfDoesNotScroll) {
    GameObject& self = sv->GetGameObject();
    // The container gets a widget and a collider of its own, so the press at y = -200 hits it well
    // below the items. It carries no forwarding component, and so the touch never becomes a
    // scroll.
    self.AddComponent<UIWidget>()->SetDimensions(1000, 1000);
    UIWidget::AddWidgetCollider(self);
    Press(Px({0, -200}));
    Move(Px({200, -200}));
    EXPECT_EQ(sv->TouchId(), NoTouchID);
    EXPECT_EQ(sv->PullPoint(), Vec2(0, 20));
}

TEST_F(Scroll, RestrictionAlignsTheContentToTheEdges) {
    // Container width 100; the items span 200 (wider) or shrink to 40 (narrower).
    const struct {
        const char* what;
        float span;
        float pull;
        // The pull point may move by half the difference of the two widths. For 200 in 100 that is
        // 100 - 50 = 50, so -80 becomes -50; for 40 in 100 it is 50 - 20 = 30, so -50 becomes -30.
        float expected;
    } cases[] = {
        {"wider, gap at the right", 200, -80, -50},
        {"wider, gap at the left", 200, 70, 50},
        {"wider, overhangs both sides", 200, 20, 20},
        {"narrower, half out over the left edge", 40, -50, -30},
        {"narrower, half out over the right edge", 40, 50, 30},
        {"narrower, inside", 40, 10, 10},
    };
    for (const auto& c : cases) {
        const float half = c.span / 2;
        int i = 0;
        // The three items go to -half, 0 and +half, which keeps the content's centre at 0 whatever
        // the span.
        for (const auto& child : grid->Children())
            child->GetTransform().SetLocalPosition(Vec3((i++ - 1) * half, 0, 0));
        sv->ContainerSize = Vec2(100, 100);
        // The items have moved since the last measurement, so the span is taken again before the
        // edges are checked. Otherwise the narrow cases would be judged by an older, wider span.
        sv->Refresh();
        sv->SetPullPoint(Vec2(c.pull, 0));
        sv->RestrictPullPointInContainerRect();
        EXPECT_NEAR(sv->PullPoint().x, c.expected, 1e-4f) << c.what;
        EXPECT_NEAR(sv->PullPoint().y, 0, 1e-4f) << c.what;
    }
}

TEST_F(Scroll, AReleaseOverTheEdgeSettlesWithTheContentTouchingIt) {
    sv->ContainerSize = Vec2(400, 100);  // content 200 wide: it fits
    DragThrough({{-200, 20}, {-250, 20}});
    Release(Px({-250, 20}));
    // Left end pulled past -200: it comes back to touch the left edge, not the centre.
    EXPECT_NEAR(sv->PullPoint().x, -100, 1e-3f);
    w.Tick(1.0f);
    EXPECT_NEAR(GridPos().x, -100, 1e-3f);
}

TEST_F(Scroll, MoveToTopAndBottomPutAnEndAtAnEdge) {
    sv->ContainerSize = Vec2(100, 100);
    sv->SetPullPoint(Vec2(0, 7));
    sv->MoveToTop();
    // A pull of 50 puts the content from -50 to 150, its left end on the left edge; -50 does the
    // same on the right. The y of 7 is kept, so only x is set.
    EXPECT_EQ(sv->PullPoint(), Vec2(50, 7));
    sv->MoveToBottom();
    EXPECT_EQ(sv->PullPoint(), Vec2(-50, 7));
}

TEST_F(Scroll, ItemsFindTheNearestContainerAboveButNotTheirOwn) {
    GameObject* item = grid->Children().front().get();
    EXPECT_EQ(item->GetComponent<ScrollviewDragItem>()->ScrollView.Get(), sv);
    auto* inner = item->AddComponent<KScrollview>();
    // The search begins at the parent. An item that is itself a container therefore still scrolls
    // the outer one, while its children find the inner one first.
    EXPECT_EQ(ScrollviewDragItem::FindScrollView(item), sv);
    GameObject* nested = Child("Nested", {0, 0}, item);
    EXPECT_EQ(ScrollviewDragItem::FindScrollView(nested), inner);
    EXPECT_EQ(ScrollviewDragItem::FindScrollView(RootObject()), nullptr);
}

TEST_F(Scroll, RemoveEventFocusFreesTheTouchAndRestricts) {
    sv->ContainerSize = Vec2(100, 100);
    DragThrough({{30, 20}, {90, 20}});
    // The focus is taken away in mid-drag, with no release from the finger. The kit's record must
    // lose both its pressed object and its drag state, or further moves would still be delivered.
    sv->RemoveEventFocus();
    EXPECT_EQ(sv->TouchId(), NoTouchID);
    const MouseOrTouch* t = UICamera::GetTouch(0);
    ASSERT_NE(t, nullptr);
    EXPECT_FALSE(t->pressed);
    EXPECT_FALSE(t->dragStarted);
    EXPECT_NEAR(sv->PullPoint().x, 50, 1e-3f) << "restricted: no gap at the left edge";
}
