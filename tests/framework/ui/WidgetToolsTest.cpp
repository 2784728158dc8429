// The widget relay and the widget-tree utilities.
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "framework/ui/WudgeEventDelegate.h"
#include "framework/ui/WudgeToolsExtends.h"

using namespace engine;

namespace {

// Receives a call by method name and counts it, so a button test can tell one tap from none or
// two.
class ClickProbe : public Component {
    ENGINE_COMPONENT(ClickProbe, Component)
public:
    int clicks = 0;
    void Hit() { ++clicks; }
    // The string here is what AddButton is later given as its method name. If the two spellings
    // part, the button has no method of that name to call.
    static void Describe(TypeBuilder<ClickProbe>& t) { t.Method("Hit", &ClickProbe::Hit); }
};

// Builds a 256x256 atlas in which each listed name becomes a 40x30 sprite. The unequal sides
// matter: a test expecting width 40 and height 30 would notice if the two were swapped.
std::shared_ptr<UIAtlas> Atlas(const char* name, std::initializer_list<const char*> sprites) {
    auto atlas = std::make_shared<UIAtlas>(name, 256, 256);
    for (const char* s : sprites) {
        UISpriteData d;
        d.name = s;
        d.width = 40;
        d.height = 30;
        atlas->AddSprite(d);
    }
    return atlas;
}

using Tools = fwui_test::UiFixture;

// Two touches overlap on one 300-unit board: touch 0 begins, touch 1 begins, touch 0 moves, then
// both end. The log holds one entry per touch event, so the relay does not merge the second touch
// into the first.
TEST_F(Tools, RelayRaisesForEveryRoutedTouchEvenWhenDisabled) {
    auto* s = Sprite("Board", {0, 0}, 5, 300);
    UIWidget::AddWidgetCollider(s->GetGameObject());
    auto* relay = s->GetGameObject().AddComponent<WudgeEventDelegate>();
    std::vector<std::string> log;
    // The relay hands itself to its listeners. A different pointer would log "?" and fail the
    // comparison at the end.
    relay->OnTouchBegin.Add(
        [&](WudgeEventDelegate* d) { log.push_back(d == relay ? "begin" : "?"); });
    relay->OnTouchEnd.Add([&](WudgeEventDelegate*) { log.push_back("end"); });
    relay->OnMoving.Add([&](WudgeEventDelegate*) { log.push_back("moving"); });
    // Disabled before the first press, so all five entries arrive while the component is off.
    relay->SetEnabled(false);
    Press(Px({0, 0}), 0);
    Press(Px({10, 10}), 1);
    // Ends 60 units right of the centre, still inside the board, which reaches 150 units each way.
    Move(Px({60, 0}), 0);
    Release(Px({60, 0}), 0);
    Release(Px({10, 10}), 1);
    EXPECT_EQ(log, (std::vector<std::string>{"begin", "begin", "moving", "end", "end"}));
}

TEST_F(Tools, FindsTheUIRootByName) {
    EXPECT_EQ(WudgeToolsExtends::GetActiveUIRoot(), root);
    EXPECT_EQ(WudgeToolsExtends::GetActiveUIRootGameObject(), RootObject());
    // The root object and its component stay alive and unchanged but for the name, so the null
    // result below shows that the lookup depends on the name alone.
    RootObject()->SetName("Renamed");
    EXPECT_EQ(WudgeToolsExtends::GetActiveUIRoot(), nullptr);
}

TEST_F(Tools, AddButtonBuildsAClickableSpriteButton) {
    auto* probe = Child("Probe", {0, 0})->AddComponent<ClickProbe>();
    GameObject* b =
        WudgeToolsExtends::AddButton(RootObject(), Atlas("a", {"Play"}), "Play", 7, probe, "Hit");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->Name(), "Play");
    EXPECT_EQ(b->Layer(), 5);
    EXPECT_TRUE(b->ActiveSelf());
    auto* sprite = b->GetComponentInChildren<UISprite>();
    ASSERT_NE(sprite, nullptr);
    // The sprite's object carries the same name as the button, so looking up "Play" by name could
    // meet either of them.
    EXPECT_EQ(sprite->GetGameObject().Name(), "Play");
    EXPECT_EQ(sprite->Depth(), 7);
    EXPECT_EQ(sprite->Width(), 40) << "pixel-perfect";
    // The collider takes its size from the 40x30 sprite and has no thickness. The button's tween
    // acts on the sprite's object.
    EXPECT_EQ(b->GetComponent<BoxCollider>()->Size, Vec3(40, 30, 0));
    EXPECT_EQ(b->GetComponent<UIButton>()->TweenTarget.Get(), &sprite->GetGameObject());
    w.Tick(0.01f);
    Tap(Px({0, 0}));
    EXPECT_EQ(probe->clicks, 1);
}

// The object that switches the top off is searched for down one path: the top itself, then its
// first child. B is the second child and has a widget in every case, yet it does not take over
// when that path yields none.
TEST_F(Tools, FadeOutDeactivatesThroughTheFirstWidgetOfTheFirstChildChain) {
    // Tree: top [widget?] -> a [widget?] (first child) and b [widget] (second child).
    struct Case {
        const char* name;
        bool topWidget, aWidget, aActive, topActive;
        bool topEndsActive;
    };
    // In the third and fourth cases the top stays active although everything visible has faded. In
    // the last case it ends inactive only because it started so.
    const Case cases[] = {
        {"top carries it", true, true, true, true, false},
        {"first child carries it", false, true, true, true, false},
        {"first child inactive: nobody", false, true, false, true, true},
        {"first child bare, its chain ends", false, false, true, true, true},
        {"inactive top: nothing", true, true, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* top = Child("Top", {0, 0});
        if (c.topWidget) top->AddComponent<UISprite>();
        GameObject* a = Child("A", {0, 0}, top);
        if (c.aWidget) a->AddComponent<UISprite>();
        a->SetActive(c.aActive);
        auto* b = Child("B", {0, 0}, top)->AddComponent<UISprite>();
        top->SetActive(c.topActive);
        WudgeToolsExtends::FadeOutChildren(top, 0.2f, false, true);
        // Runs past the 0.2 s fade, so the checks see its end state.
        Run(0.3f);
        EXPECT_EQ(top->ActiveSelf(), c.topEndsActive);
        // B fades whenever the top started active, whether or not the top is switched off
        // afterwards. Under an inactive top it keeps its alpha of 1.
        EXPECT_NEAR(b->Alpha(), c.topActive ? 0.0f : 1.0f, 1e-4f);
        Object::DestroyImmediate(top);
    }
}

TEST_F(Tools, FadeInActivatesTheTopAndLeavesInactiveChildrenDark) {
    GameObject* top = Child("Top", {0, 0});
    auto* own = top->AddComponent<UISprite>();
    auto* lit = Child("Lit", {0, 0}, top)->AddComponent<UISprite>();
    auto* dark = Child("Dark", {0, 0}, top)->AddComponent<UISprite>();
    // A value that is neither 0 nor 1 shows up both a fade and a reset of the inactive child.
    dark->SetAlpha(0.25f);
    dark->GetGameObject().SetActive(false);
    own->SetAlpha(0);
    lit->SetAlpha(0);
    top->SetActive(false);
    WudgeToolsExtends::FadeInChildren(top, 0.2f, true, true);
    // Checked before any time passes: the call itself activates the top, without waiting for the
    // fade.
    EXPECT_TRUE(top->ActiveSelf());
    Run(0.3f);
    EXPECT_NEAR(own->Alpha(), 1, 1e-4f);
    EXPECT_NEAR(lit->Alpha(), 1, 1e-4f);
    EXPECT_FALSE(dark->GetGameObject().ActiveSelf());
    EXPECT_NEAR(dark->Alpha(), 0.25f, 1e-4f);
}

TEST_F(Tools, TreeWalksReachInactiveParts) {
    GameObject* top = Child("Top", {0, 0});
    auto* a = Child("A", {0, 0}, top)->AddComponent<UISprite>();
    auto* hidden = Child("Hidden", {0, 0}, &a->GetGameObject())->AddComponent<UISprite>();
    hidden->GetGameObject().SetActive(false);
    a->SetDepth(3);
    hidden->SetDepth(4);
    // The value is added to each depth, not assigned: 3 becomes 13 and 4 becomes 14, which keeps
    // the order between the widgets. The walk also reaches a grandchild whose object is inactive.
    WudgeToolsExtends::SetChildrenZOrder(top, 10);
    EXPECT_EQ(a->Depth(), 13);
    EXPECT_EQ(hidden->Depth(), 14);

    WudgeToolsExtends::TintToChildren(top, Color(1, 0, 0, 1), 0.1f);
    Run(0.2f);
    EXPECT_EQ(a->GetColor(), Color(1, 0, 0, 1));
    // The tint arrives in full even on the inactive object.
    EXPECT_EQ(hidden->GetColor(), Color(1, 0, 0, 1));
}

TEST_F(Tools, AtlasSwapOnlyTouchesSpritesTheNewAtlasHas) {
    auto oldAtlas = Atlas("old", {"star", "moon"});
    auto newAtlas = Atlas("new", {"star"});
    GameObject* top = Child("Top", {0, 0});
    auto* star = Child("Star", {0, 0}, top)->AddComponent<UISprite>();
    auto* moon = Child("Moon", {0, 0}, top)->AddComponent<UISprite>();
    moon->GetGameObject().SetActive(false);
    star->SetAtlas(oldAtlas);
    star->SetSpriteName("star");
    moon->SetAtlas(oldAtlas);
    moon->SetSpriteName("moon");
    // The swap is decided per sprite by its sprite name. "star" exists in the new atlas and moves
    // over, while "moon" does not and keeps the old atlas, where its name can still be found.
    WudgeToolsExtends::ChangeChildrenUISpriteAtlas(top, newAtlas);
    EXPECT_EQ(star->Atlas(), newAtlas);
    EXPECT_EQ(moon->Atlas(), oldAtlas);
    WudgeToolsExtends::ChangeChildrenUISpriteAtlas(nullptr, newAtlas);  // nothing, no crash
}

TEST_F(Tools, ScrollHintSpringsBackAtOnceOrAfterItsDelay) {
    // 0.001 is the largest delay that still acts at once, and 0.002 lies just above it.
    for (float delay : {0.001f, 0.002f, 0.5f}) {
        SCOPED_TRACE(delay);
        GameObject* list = Child("List", {0, 0});
        list->AddComponent<UIPanel>();
        auto* view = list->AddComponent<UIScrollView>();
        view->Movement = UIScrollMovement::Horizontal;
        w.Tick(0.01f);
        WudgeToolsExtends::ScrollViewAutoScroll(view, 8, delay);
        const bool atOnce = delay <= 0.001f;
        // No time has passed since the call, so a SpringPanel found here was added by the call
        // itself.
        EXPECT_EQ(list->GetComponent<SpringPanel>() != nullptr, atOnce);
        // Waits out the delay with 0.02 s to spare, after which all three cases must have the
        // spring.
        Run(delay + 0.02f);
        EXPECT_NE(list->GetComponent<SpringPanel>(), nullptr);
        Object::DestroyImmediate(list);
    }
}

}  // namespace
