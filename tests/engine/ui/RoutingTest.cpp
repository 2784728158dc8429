#include <gtest/gtest.h>

#include "engine/core/Core.h"
#include "engine/ui/UI.h"

using namespace engine;

namespace {

// Records the kit's notices in order.
class Recorder : public Component {
    ENGINE_COMPONENT(Recorder, Component)
public:
    std::vector<std::string> log;
    Vec2 dragSum{0};
    void OnPress(bool down) override { log.push_back(down ? "press" : "release"); }
    void OnClick() override { log.push_back("click"); }
    void OnDoubleClick() override { log.push_back("double"); }
    void OnDragStart() override { log.push_back("dragstart"); }
    // Keeps the sum as well as the log entry, so a test can tell how much movement was reported
    // and not just how often.
    void OnDrag(Vec2 d) override {
        log.push_back("drag");
        dragSum += d;
    }
    void OnDragEnd() override { log.push_back("dragend"); }
    int clicks = 0;
    // Leaves the log alone, so calls made by name can be counted apart from the touch notices.
    void Count() { ++clicks; }
    // Only Count is registered by name. OnPress is not, yet Notify must reach it too, through the
    // virtual.
    static void Describe(TypeBuilder<Recorder>& t) { t.Method("Count", &Recorder::Count); }
};

// Hits every widget whose world rectangle holds the screen point, and "3D" boxes given by
// name and rectangle at a distance, so routing can be checked without a window.
struct Fixture : testing::Test {
    World w;
    std::vector<std::pair<GameObject*, Rect>> boxes;
    void SetUp() override {
        UICamera::Reset();
        // The lambda holds the fixture's this pointer, so TearDown has to remove it before the
        // fixture goes. The distance and layer mask arguments are ignored, so every overlapping
        // object is reported.
        UICamera::SetRaycaster([this](const Ray& ray, float, uint32_t) {
            std::vector<UIHit> hits;
            // The ray's origin serves as the screen point, so world x and y in these tests are
            // read as pixels.
            const Vec2 p(ray.origin.x, ray.origin.y);
            GameObject::ForEachObject([&](GameObject& g) {
                if (auto* wd = g.GetComponent<UIWidget>()) {
                    const auto c = wd->WorldCorners();
                    // Corners 0 and 2 are taken as the lowest and highest, which holds for widgets
                    // that are not turned. Edges count as inside.
                    if (p.x >= c[0].x && p.x <= c[2].x && p.y >= c[0].y && p.y <= c[2].y)
                        hits.push_back({&g, Vec3(p, 0), 1e4f});
                }
                return true;
            });
            // Boxes lie 50 behind the widgets, which all share one distance, so distance cannot
            // settle the order between two widgets.
            for (auto& [g, r] : boxes)
                if (r.Contains(p)) hits.push_back({g, Vec3(p, 50), 1e4f + 50});
            return hits;
        });
    }
    void TearDown() override {
        UICamera::SetRaycaster(nullptr);
        UICamera::Reset();
    }
    // The position is the centre: size 100 at x = 120 covers 70 to 170.
    Recorder* Widget(const char* name, int depth, Vec2 pos, int size = 100) {
        auto* g = GameObject::Create(name);
        g->GetTransform().SetPosition(Vec3(pos, 0));
        auto* s = g->AddComponent<UISprite>();
        s->SetDimensions(size, size);
        s->SetDepth(depth);
        return g->AddComponent<Recorder>();
    }
    // The ticks move time on by 0.02 s after the press and after the release, so the clicks of two
    // taps in a row come 0.04 s apart.
    void Tap(Vec2 p) {
        UICamera::ProcessTouch(0, UITouchPhase::Began, p);
        w.Tick(0.02f);
        UICamera::ProcessTouch(0, UITouchPhase::Ended, p);
        w.Tick(0.02f);
    }
};

using Routing = Fixture;

}  // namespace

TEST_F(Routing, PressAndClickGoToTheDeepestWidget) {
    auto* low = Widget("low", 1, {100, 100});
    auto* high = Widget("high", 5, {120, 100});
    // x = 110 lies in both widgets, low covering 50 to 150 and high 70 to 170; x = 60 below lies
    // in low alone.
    Tap({110, 100});
    EXPECT_TRUE(low->log.empty());
    EXPECT_EQ(high->log, (std::vector<std::string>{"press", "release", "click"}));
    Tap({60, 100});  // only the low one is there
    EXPECT_EQ(low->log, (std::vector<std::string>{"press", "release", "click"}));
}

TEST_F(Routing, AColliderWithItsArtOnChildrenRanksByItsLowestChildWidget) {
    // A full-screen mask under a menu whose buttons carry their sprites on children.
    auto* mask = Widget("mask", 5, {100, 100}, 400);
    // The button has no widget of its own, so the raycaster reports it only through its box.
    auto* button = GameObject::Create("button");
    auto* rec = button->AddComponent<Recorder>();
    for (const auto& [name, depth] : {std::pair{"background", 10}, std::pair{"icon", 11}}) {
        auto* art = GameObject::Create(name, &button->GetTransform());
        art->AddComponent<UISprite>()->SetDepth(depth);
    }
    // This hit is farther away than the mask's, yet must win: the children's depths, 10 and 11,
    // both rank above the mask's 5.
    boxes.push_back({button, Rect(90, 90, 20, 20)});
    Tap({100, 100});
    EXPECT_EQ(rec->log, (std::vector<std::string>{"press", "release", "click"}));
    EXPECT_TRUE(mask->log.empty());
}

TEST_F(Routing, FallsThroughToTheObjectBehindWhenNoWidgetIsHit) {
    Widget("button", 1, {100, 100});
    auto* world = GameObject::Create("Ground");
    auto* rec = world->AddComponent<Recorder>();
    // Covers the widget as well, so the second tap hits both and shows which one wins.
    boxes.push_back({world, Rect{0, 0, 1000, 1000}});
    Tap({500, 500});
    EXPECT_EQ(rec->log, (std::vector<std::string>{"press", "release", "click"}));
    rec->log.clear();
    Tap({100, 100});  // the widget wins over the ground
    EXPECT_TRUE(rec->log.empty());
}

TEST_F(Routing, DragRecordsAndSuppressesTheClick) {
    // Covers 0 to 200, so the touch ends over the widget and the missing click can only come from
    // the drag.
    auto* r = Widget("w", 1, {100, 100}, 200);
    UICamera::ProcessTouch(3, UITouchPhase::Began, {100, 100});
    MouseOrTouch* t = UICamera::GetTouch(3);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->pressed.Get(), &r->GetGameObject());
    UICamera::ProcessTouch(3, UITouchPhase::Moved, {104, 100});  // under the threshold
    EXPECT_FALSE(t->dragStarted);
    UICamera::ProcessTouch(3, UITouchPhase::Moved, {120, 100});
    EXPECT_TRUE(t->dragStarted);
    // The delta runs from the previous position, 120 - 104 = 16, and the total from the press, 120
    // - 100 = 20.
    EXPECT_EQ(t->delta, Vec2(16, 0));
    EXPECT_EQ(t->totalDelta, Vec2(20, 0));
    UICamera::ProcessTouch(3, UITouchPhase::Moved, {130, 90});
    EXPECT_EQ(t->totalDelta, Vec2(30, -10));
    UICamera::ProcessTouch(3, UITouchPhase::Ended, {130, 90});
    EXPECT_EQ(r->log, (std::vector<std::string>{"press", "dragstart", "drag", "drag", "dragend",
                                                "release"}));
    // The two reported drags are (16, 0) and (10, -10). The first 4 pixels are in the touch's
    // total but not in this sum.
    EXPECT_EQ(r->dragSum, Vec2(26, -10));  // drags before the threshold are not reported
    EXPECT_FALSE(t->pressed);
}

TEST_F(Routing, ReleaseOffTheWidgetIsNoClickAndTwoQuickTapsDoubleClick) {
    auto* r = Widget("w", 1, {100, 100});
    UICamera::ProcessTouch(0, UITouchPhase::Began, {100, 100});
    // y = 400 is far off the widget, which ends at 150. No Moved phase is sent, so no drag notices
    // appear either.
    UICamera::ProcessTouch(0, UITouchPhase::Ended, {100, 400});
    EXPECT_EQ(r->log, (std::vector<std::string>{"press", "release"}));
    r->log.clear();
    Tap({100, 100});
    Tap({100, 100});
    // The second tap still gives its ordinary click, with the double click after it.
    EXPECT_EQ(r->log, (std::vector<std::string>{"press", "release", "click", "press", "release",
                                                "click", "double"}));
    r->log.clear();
    // Adds 0.6 s to the gap since the last click.
    for (int i = 0; i < 30; ++i) w.Tick(0.02f);  // too slow for a double click
    Tap({100, 100});
    EXPECT_EQ(r->log, (std::vector<std::string>{"press", "release", "click"}));
}

TEST_F(Routing, SecondFingerIgnoredWithoutMultiTouch) {
    auto* camGo = GameObject::Create("Cam");
    auto* cam = camGo->AddComponent<UICamera>();
    auto* r = Widget("w", 1, {100, 100}, 400);
    cam->AllowMultiTouch = false;
    UICamera::ProcessTouch(0, UITouchPhase::Began, {100, 100});
    // Finger 0 is still down here and stays down to the end of the test, so finger 1 is a true
    // second touch.
    UICamera::ProcessTouch(1, UITouchPhase::Began, {150, 100});
    UICamera::ProcessTouch(1, UITouchPhase::Ended, {150, 100});
    EXPECT_EQ(r->log, (std::vector<std::string>{"press"}));
    cam->AllowMultiTouch = true;
    // The setting is read for each new touch, so the same finger now gets through while finger 0
    // is held.
    UICamera::ProcessTouch(1, UITouchPhase::Began, {150, 100});
    EXPECT_EQ(r->log.back(), "press");
    EXPECT_EQ(r->log.size(), 2u);
}

TEST_F(Routing, ButtonRunsItsClickListByNameOnlyWhileEnabled) {
    auto* r = Widget("btn", 1, {100, 100});
    auto* target = GameObject::Create("Target")->AddComponent<Recorder>();
    auto* b = r->GetGameObject().AddComponent<UIButton>();
    EventDelegate::Add(b->OnClickList, target, "Count");
    UIButton* seen = nullptr;
    // Current is set only while the list runs, so it has to be caught from inside a callback;
    // after the tap it is null again.
    EventDelegate::Add(b->OnClickList, [&] { seen = UIButton::Current; });
    Tap({100, 100});
    EXPECT_EQ(target->clicks, 1);
    EXPECT_EQ(seen, b);
    EXPECT_EQ(UIButton::Current, nullptr);
    b->SetIsEnabled(false);
    EXPECT_FALSE(b->IsEnabled());
    Tap({100, 100});
    EXPECT_EQ(target->clicks, 1);
    b->SetIsEnabled(true);
    Tap({100, 100});
    EXPECT_EQ(target->clicks, 2);

    // A method the target lacks is logged, not thrown.
    LogCapture cap;
    // Building the delegate with an unknown name is accepted; the failure shows when it is
    // executed, as a false return and a log line with the name.
    EventDelegate bad(target, "Missing");
    EXPECT_FALSE(bad.Execute());
    EXPECT_TRUE(cap.Contains("Missing"));
}

TEST_F(Routing, NotifyByNameReachesDescribedMethodsAndVirtuals) {
    auto* r = Widget("w", 1, {100, 100});
    UICamera::Notify(&r->GetGameObject(), "Count");
    // The extra argument is passed on to the method, so true is logged as a press.
    UICamera::Notify(&r->GetGameObject(), "OnPress", true);
    EXPECT_EQ(r->clicks, 1);
    EXPECT_EQ(r->log, (std::vector<std::string>{"press"}));
}
