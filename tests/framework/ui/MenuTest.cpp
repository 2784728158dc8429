// The expanding button menu (layout by anchor side, open and close, clicks by name, music
// button, removal, Current) and the corner game menu over its stored template.
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "engine/scene/SceneModule.h"
#include "engine/tween/Tween.h"
#include "framework/ui/BasePopupMenu.h"
#include "framework/ui/DragObject.h"
#include "framework/ui/PopupMenu.h"
#include "framework/util/UrlOpener.h"

using namespace engine;
using fwui_test::Recorder;

namespace {

// The menu reaches this receiver through a method name given as text, not through a typed handler,
// so the component has to describe that method to the type system.
class MenuTarget : public Component {
    ENGINE_COMPONENT(MenuTarget, Component)
public:
    std::vector<std::string> clicks;
    void OnMenuClick(BasePopupMenu*) {
        // The callback gets only the menu, so the clicked button is read from the shared current
        // button. A question mark in the list would show a callback that ran without one.
        clicks.push_back(UIButton::Current ? UIButton::Current->GetGameObject().Name() : "?");
    }
    static void Describe(TypeBuilder<MenuTarget>& t) {
        // The text must match the method name that the fixture puts into the menu's settings.
        t.Method("OnMenuClick", &MenuTarget::OnMenuClick);
    }
};

std::shared_ptr<UIAtlas> MenuAtlas() {
    auto atlas = std::make_shared<UIAtlas>("menu", 512, 512);
    int x = 0;
    for (const char* n : {"Main", "MainOpen", "H1", "H2", "V1", "V2", "V3", "HO1", "VO1", "More",
                          "Music", "Mute", "none"}) {
        UISpriteData d;
        d.name = n;
        // The rectangles overlap, being 100 wide but only 4 apart. The tests rely on the names and
        // on the size of 100 x 80, from which the layout steps follow.
        d.x = x;
        d.width = 100;
        d.height = 80;
        atlas->AddSprite(d);
        x += 4;
    }
    return atlas;
}

struct Menu : fwui_test::UiFixture {
    MenuTarget* target = nullptr;
    int opened = 0, closed = 0;

    void SetUp() override {
        UiFixture::SetUp();
        target = Child("Target", {0, 0})->AddComponent<MenuTarget>();
    }
    // side < 0: no anchor.
    BasePopupMenu* Make(int side, const std::function<void(BasePopupMenu&)>& configure = {}) {
        GameObject* go = Child("Menu", {0, 0});
        // The object sleeps while its settings are filled in. The menu builds its buttons when it
        // wakes, so anything set after that would come too late for the layout.
        go->SetActive(false);
        // The anchor is added before the menu wakes, because its side decides where the buttons
        // go.
        if (side >= 0) go->AddComponent<UIAnchor>()->Side = static_cast<UIAnchorSide>(side);
        auto* m = go->AddComponent<BasePopupMenu>();
        m->ButtonAtlas = MenuAtlas();
        m->ButtonMain = "Main";
        m->ButtonMainOpened = "MainOpen";
        m->ButtonHorizontal = {"H1", "H2"};
        m->ButtonVertical = {"V1", "V2"};
        m->ClickTarget = &target->GetGameObject();
        m->ClickTargetMethod = "OnMenuClick";
        // The caller's changes run after the defaults and before waking, so they can replace any
        // of them.
        if (configure) configure(*m);
        go->SetActive(true);
        m->OnOpenMenu.Add([this] { ++opened; });
        m->OnCloseMenu.Add([this] { ++closed; });
        return m;
    }
    // Walks down one name at a time through direct children, hidden ones included, and returns
    // null as soon as a part is missing. "Main/MainOpen" looks for Main under the menu, then for
    // MainOpen under that. If siblings share a name, the last one wins.
    static GameObject* Find(BasePopupMenu* m, const std::string& path) {
        GameObject* at = &m->GetGameObject();
        size_t start = 0;
        while (at && start <= path.size()) {
            const size_t slash = path.find('/', start);
            // Without a further slash the length is far larger than the text, and substr cuts it
            // to what is left, so the last part needs no special case.
            const std::string part = path.substr(start, slash - start);
            GameObject* next = nullptr;
            for (const auto& c : at->Children())
                if (c->Name() == part) next = c.get();
            at = next;
            if (slash == std::string::npos) break;
            start = slash + 1;
        }
        return at;
    }
    static Vec2 At(BasePopupMenu* m, const std::string& path) {
        // The result of the search is used unchecked, so the path has to name an existing button.
        return Vec2(Find(m, path)->GetTransform().LocalPosition());
    }
};

TEST_F(Menu, LayoutFollowsTheAnchorSide) {
    struct Case {
        UIAnchorSide side;
        // The origin lies half a button plus 1 inside the corner: 50 + 1 and 40 + 1. For TopRight
        // the second horizontal button is two steps on, -51 - 220 = -271, and the first vertical
        // one a single step, -41 - 90 = -131.
        Vec2 origin, secondHorizontal, firstVertical;
        bool opens;
    };
    // 100 x 80 buttons, 10 apart: steps of 110 sideways and 90 up or down.
    const Case cases[] = {
        {UIAnchorSide::TopRight, {-51, -41}, {-271, -41}, {-51, -131}, true},
        {UIAnchorSide::BottomLeft, {51, 41}, {271, 41}, {51, 131}, true},
        {UIAnchorSide::TopLeft, {51, -41}, {271, -41}, {51, -131}, true},
        {UIAnchorSide::BottomRight, {-51, 41}, {-271, 41}, {-51, 131}, true},
        {UIAnchorSide::Top, {51, 41}, {51, 41}, {51, 41}, false},
        {UIAnchorSide::Center, {51, 41}, {51, 41}, {51, 41}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.side));
        opened = closed = 0;
        BasePopupMenu* m = Make(int(c.side));
        EXPECT_EQ(m->OriginPosition(), c.origin);
        EXPECT_EQ(At(m, "Main"), c.origin);
        EXPECT_FALSE(Find(m, "H2")->ActiveSelf()) << "rows start hidden under the main button";

        // The argument asks for the click callback as well. The test calls the menu directly,
        // without a tap, and the target still has to see the main button as the current one.
        m->ToggleMenu(true);
        EXPECT_TRUE(m->IsOpened());
        EXPECT_TRUE(Find(m, "Main/MainOpen")->ActiveSelf()) << "the opened sprite shows either way";
        EXPECT_FALSE(Find(m, "Main/Main")->ActiveSelf());
        EXPECT_EQ(target->clicks.back(), "Main");
        // 0.25 s is a little more than the 0.2 s slide, so the buttons are at rest when they are
        // checked.
        Run(0.25f);
        // On Top and Center the menu counts as opened and swaps its main sprite, but no row slides
        // out and no open event is raised. The close event comes all the same, so listeners must
        // cope with one that had no opening before it.
        EXPECT_EQ(opened, c.opens ? 1 : 0);
        EXPECT_EQ(Find(m, "H2")->ActiveSelf(), c.opens);
        EXPECT_NEAR(glm::distance(At(m, "H2"), c.secondHorizontal), 0, 1e-3f);
        EXPECT_NEAR(glm::distance(At(m, "V1"), c.firstVertical), 0, 1e-3f);

        m->ToggleMenu(false);
        Run(0.25f);
        EXPECT_EQ(closed, 1) << "closing is reported on every side";
        EXPECT_FALSE(Find(m, "H2")->ActiveSelf());
        EXPECT_EQ(At(m, "H2"), c.origin);
        EXPECT_EQ(Find(m, "H2")->GetTransform().LocalScale(), Vec3(1));
        // The menu is removed at once, so the next case starts without an older menu on the same
        // spot.
        Object::DestroyImmediate(&m->GetGameObject());
    }
}

TEST_F(Menu, OutsideRowsAndMoreGamesMakeRoomWhenOpen) {
    BasePopupMenu* m = Make(int(UIAnchorSide::BottomLeft), [](BasePopupMenu& b) {
        b.ButtonVertical = {"V1", "V2", "V3"};
        b.ButtonHorizontalOutSide = {"HO1"};
        b.ButtonVerticalOutSide = {"VO1"};
        b.ButtonMoreGame = "More";
    });
    const Vec2 o(51, 41);
    // While closed, the outside rows sit one step from the main button, since the inner rows are
    // hidden under it.
    EXPECT_EQ(At(m, "HorizontalOutSide/HO1"), o + Vec2(110, 0));
    EXPECT_EQ(At(m, "VerticalOutSide/VO1"), o + Vec2(0, 90));
    EXPECT_EQ(At(m, "More"), o + Vec2(0, 90)) << "one slot while closed";
    EXPECT_TRUE(Find(m, "HorizontalOutSide/HO1")->ActiveSelf());
    m->OpenMenu(false);
    Run(0.25f);
    // Open, an outside row starts after the inner one: two horizontal buttons put it at step 3,
    // and three vertical ones put it at step 4.
    EXPECT_NEAR(glm::distance(At(m, "HorizontalOutSide/HO1"), o + Vec2(3 * 110, 0)), 0, 1e-3f);
    EXPECT_NEAR(glm::distance(At(m, "VerticalOutSide/VO1"), o + Vec2(0, 4 * 90)), 0, 1e-3f);
    EXPECT_NEAR(glm::distance(At(m, "More"), o + Vec2(0, 4 * 90)), 0, 1e-3f) << "four slots open";
    m->CloseMenu(false);
    Run(0.25f);
    EXPECT_NEAR(glm::distance(At(m, "More"), o + Vec2(0, 90)), 0, 1e-3f);
    EXPECT_TRUE(target->clicks.empty()) << "no click callback was asked for";
}

TEST_F(Menu, SlidesOutWithOutBackAndBackLinearlyThroughTheirTime) {
    BasePopupMenu* m = Make(int(UIAnchorSide::TopRight));
    const Vec2 o = m->OriginPosition();
    // The second horizontal button has two steps of 110 to go and the first vertical one a single
    // step of 90. Both take the same time, so one share fits both.
    const Vec2 h2 = o + Vec2(-220, 0), v1 = o + Vec2(0, -90);  // open places
    struct Step {
        float seconds;    // run this long, then look
        float openShare;  // of the way from O to the open place
    };
    // 0.2 s each way: out-back overshoots past the open place before settling on it.
    const Step opening[] = {{0.05f, Evaluate(Ease::OutBack, 0.25f)},
                            {0.05f, Evaluate(Ease::OutBack, 0.5f)},
                            {0.05f, Evaluate(Ease::OutBack, 0.75f)},
                            {0.05f, 1},
                            {0.1f, 1}};
    const Step closing[] = {{0.05f, 0.75f}, {0.05f, 0.5f}, {0.05f, 0.25f}, {0.05f, 0}};
    m->OpenMenu(false);
    // Each step of 0.05 s is a quarter of the 0.2 s slide. The last entry runs 0.1 s past the end
    // and shows that the buttons stay put.
    for (const Step& s : opening) {
        Run(s.seconds);
        SCOPED_TRACE(s.openShare);
        // The mix is not limited to shares from 0 to 1, so during the overshoot the expected place
        // lies beyond the open one.
        EXPECT_NEAR(glm::distance(At(m, "H2"), glm::mix(o, h2, s.openShare)), 0, 0.5f);
        EXPECT_NEAR(glm::distance(At(m, "V1"), glm::mix(o, v1, s.openShare)), 0, 0.5f);
    }
    // If the curve did not pass 1 here, the opening table would no longer tell an overshoot from a
    // plain ease.
    EXPECT_GT(Evaluate(Ease::OutBack, 0.75f), 1) << "the table expects an overshoot";
    m->CloseMenu(false);
    for (const Step& s : closing) {
        Run(s.seconds);
        SCOPED_TRACE(s.openShare);
        EXPECT_NEAR(glm::distance(At(m, "H2"), glm::mix(o, h2, s.openShare)), 0, 0.5f);
        // A button stays visible during the whole way back and is hidden only when its share
        // reaches 0.
        EXPECT_EQ(Find(m, "H2")->ActiveSelf(), s.openShare > 0) << "hidden once back under";
    }
}

TEST_F(Menu, AToggleMidSlideStartsFromWhereTheButtonsAre) {
    BasePopupMenu* m = Make(int(UIAnchorSide::BottomLeft));
    const Vec2 o = m->OriginPosition();
    const Vec2 h2 = o + Vec2(220, 0);
    m->OpenMenu(false);
    Run(0.1f);
    const Vec2 half = At(m, "H2");
    // Half the slide's time has passed and the button is more than 100 of its 220 units out, so
    // the close below really starts in mid-slide.
    ASSERT_GT(glm::distance(half, o), 100) << "on its way out";
    // Closing now goes back linearly from here, in a whole slide's time.
    m->CloseMenu(false);
    Run(0.1f);
    // 0.1 s is half of a full 0.2 s slide, so the button has covered half the way from its turning
    // point, not from the open place.
    EXPECT_NEAR(glm::distance(At(m, "H2"), glm::mix(half, o, 0.5f)), 0, 0.5f);
    EXPECT_TRUE(Find(m, "H2")->ActiveSelf());
    // Opening again before it is back: the close never finishes, so the button stays shown.
    const Vec2 turned = At(m, "H2");
    m->OpenMenu(false);
    Run(0.1f);
    EXPECT_NEAR(glm::distance(At(m, "H2"), glm::mix(turned, h2, Evaluate(Ease::OutBack, 0.5f))), 0,
                0.5f);
    Run(0.3f);
    EXPECT_TRUE(Find(m, "H2")->ActiveSelf());
    EXPECT_NEAR(glm::distance(At(m, "H2"), h2), 0, 1e-3f);
    // Both counts follow the calls and not the finished slides: two openings and one close,
    // although that close was interrupted before its end.
    EXPECT_EQ(opened, 2);
    EXPECT_EQ(closed, 1);
}

TEST_F(Menu, TapsReachTheClickTargetByNameAndTheMusicButtonFlipsMute) {
    // Without an anchor the rows go right and up, which is where the taps below expect them.
    BasePopupMenu* m = Make(-1, [](BasePopupMenu& b) {
        b.ButtonVertical = {"Music"};
        b.ButtonMusic = "Music";
        b.ButtonMusicMute = "Mute";
    });
    w.Tick(0.01f);
    const Vec2 o = m->OriginPosition();
    EXPECT_TRUE(Find(m, "Music/Music")->ActiveSelf());
    EXPECT_FALSE(Find(m, "Music/Mute")->ActiveSelf());

    Tap(Px(o));
    EXPECT_TRUE(m->IsOpened());
    // The taps that follow aim at the open places, so the slide must be over first.
    Run(0.3f);
    Tap(Px(o + Vec2(110, 0)));
    // The music button flips the mute flag and swaps its sprite, but it also reports its click
    // like the others, which is why its name is in the list below.
    Tap(Px(o + Vec2(0, 90)));
    EXPECT_TRUE(UiServices::IsMute());
    EXPECT_TRUE(Find(m, "Music/Mute")->ActiveSelf());
    EXPECT_FALSE(Find(m, "Music/Music")->ActiveSelf());
    Tap(Px(o));
    EXPECT_FALSE(m->IsOpened());
    EXPECT_EQ(target->clicks, (std::vector<std::string>{"Main", "H1", "Music", "Main"}));

    // The mute flag is shared by the whole program. Switching it back here tests the outside
    // change and also leaves it clear for later tests.
    UiServices::SetMute(false);
    EXPECT_TRUE(Find(m, "Music/Music")->ActiveSelf()) << "follows the flag from elsewhere too";
}

TEST_F(Menu, RemoveButtonClosesTheMenuAndTheRowClosesRanks) {
    BasePopupMenu* m = Make(int(UIAnchorSide::BottomLeft));
    m->OpenMenu(false);
    Run(0.25f);
    m->RemoveButton("H1");
    // Removing a button closes the menu at once and takes the name out of its list, while the
    // button object is only looked for after another frame.
    EXPECT_FALSE(m->IsOpened());
    EXPECT_EQ(m->ButtonHorizontal, std::vector<std::string>{"H2"});
    w.Tick(0.01f);
    EXPECT_EQ(Find(m, "H1"), nullptr);
    // The close caused by the removal gets time to finish, so the next opening starts from the
    // resting places.
    Run(0.3f);
    m->OpenMenu(false);
    Run(0.25f);
    // With H1 gone, H2 moves up from the second slot at 220 to the first at 110.
    EXPECT_NEAR(glm::distance(At(m, "H2"), m->OriginPosition() + Vec2(110, 0)), 0, 1e-3f);
}

TEST_F(Menu, CurrentIsTheMenuThatWokeLast) {
    BasePopupMenu* a = Make(0);
    BasePopupMenu* b = Make(0);
    EXPECT_EQ(BasePopupMenu::Current(), b);
    Object::DestroyImmediate(&a->GetGameObject());
    // Destroying a menu that is not the current one must leave the reference alone. Only the end
    // of the current menu clears it, so it never points to a destroyed object.
    EXPECT_EQ(BasePopupMenu::Current(), b);
    Object::DestroyImmediate(&b->GetGameObject());
    EXPECT_EQ(BasePopupMenu::Current(), nullptr);
}

TEST_F(Menu, WithoutAtlasOrMainNameNothingIsBuilt) {
    GameObject* go = Child("Empty", {0, 0});
    go->SetActive(false);
    auto* m = go->AddComponent<BasePopupMenu>();
    // The main name is given and only the atlas is left out, so one missing setting is enough to
    // stop the build.
    m->ButtonMain = "Main";
    go->SetActive(true);
    EXPECT_TRUE(go->Children().empty());
    m->ToggleMenu(true);  // must not crash
}

// ---- the corner game menu ----

struct GameMenu : fwui_test::UiFixture {
    PopupMenu* menu = nullptr;
    BasePopupMenu* base = nullptr;
    int opened = 0, closed = 0, photo = 0, home = 0, pause = 0;
    std::vector<std::string> urls, scenes;

    void SetUp() override {
        UiFixture::SetUp();
        // The hooks catch links and scene changes in lists, so that a click neither opens a page
        // nor leaves the scene.
        UiServices::OpenUrlHook = [this](const std::string& u) { urls.push_back(u); };
        UiServices::GotoSceneHook = [this](const std::string& s) { scenes.push_back(s); };
        GameObject* go =
            InstantiateChild("UI/Base/Prefabs/PopupMenu", &RootObject()->GetTransform(), true);
        ASSERT_NE(go, nullptr);
        menu = go->GetComponent<PopupMenu>();
        base = go->GetComponent<BasePopupMenu>();
        // A fatal failure in SetUp makes gtest skip the test body, so the tests can use both
        // pointers without checking them.
        ASSERT_TRUE(menu && base);
        w.Tick(0.01f);
        menu->OnMenuOpen.Add([this] { ++opened; });
        menu->OnMenuClose.Add([this] { ++closed; });
        menu->OnClickTakePhoto.Add([this] { ++photo; });
        menu->OnClickGoHome.Add([this] { ++home; });
        menu->OnClickPause.Add([this] { ++pause; });
    }
    UISprite* MaskSprite() const {
        // The dim sprite sits on the same object as the component that catches the touches, so
        // hiding that object ends both the dimming and the blocking.
        return menu->MaskTouch()->GetGameObject().GetComponent<UISprite>();
    }
};

TEST_F(GameMenu, DimsWhileOpenAndATouchOutsideOnlyClosesIt) {
    ASSERT_NE(menu->MaskTouch(), nullptr);
    EXPECT_EQ(menu->MaskTouch()->GetGameObject().Name(), "Mask");
    EXPECT_FALSE(menu->MaskTouch()->GetGameObject().ActiveSelf());
    // The dim layer lies 50 below the menu's buttons, so it covers the page and leaves the buttons
    // on top.
    EXPECT_EQ(MaskSprite()->Depth(), base->ButtonDepth - 50);

    auto* page = Sprite("PageButton", {0, 0}, 100);
    UIWidget::AddWidgetCollider(page->GetGameObject());
    // The recorder sits on a page button at the centre, exactly where the taps below land, and so
    // shows whether a touch gets through the dim layer.
    auto* rec = page->GetGameObject().AddComponent<Recorder>();
    w.Tick(0.01f);

    base->OpenMenu(false);
    // The event is raised within the call, before a frame has run, so listeners hear of the
    // opening and not of the end of the slide.
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(menu->MaskTouch()->Enabled());
    // The dim layer fades over 0.3 s, longer than the 0.2 s slide of the buttons.
    Run(0.35f);
    EXPECT_NEAR(MaskSprite()->Alpha(), 0.3f, 1e-3f);

    // Cleared here so that the list holds only what the tap itself causes.
    sounds.clear();
    Tap(Px({0, 0}));
    EXPECT_FALSE(base->IsOpened());
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(rec->log.empty()) << "the page behind never sees the touch";
    EXPECT_EQ(sounds, std::vector<std::string>{"Common:button"}) << "the main button's click";
    EXPECT_EQ(MaskSprite()->GetGameObject().GetTransform().LocalPosition(), Vec3(0))
        << "no press pop on the dim layer";
    // The layer is switched off by the end of its fade, not by the close, so it stays active for a
    // short while after the menu reports closed.
    EXPECT_TRUE(menu->MaskTouch()->GetGameObject().ActiveSelf()) << "still fading";
    Run(0.35f);
    EXPECT_FALSE(menu->MaskTouch()->GetGameObject().ActiveSelf());
    Tap(Px({0, 0}));
    EXPECT_EQ(rec->log.size(), 3u) << "touches reach the page again";
}

TEST_F(GameMenu, ButtonNamesSelectTheirAction) {
    // Each row is a button name with its full effect: the sound, the three events, the scenes and
    // the number of links opened. Zeros and empty lists matter too. Home only raises its event,
    // while Btn_Home goes to the scene Main and raises none.
    struct Case {
        const char* name;
        bool sound;
        int photo, home, pause;
        std::vector<std::string> scenes;
        size_t urls;
    };
    const Case cases[] = {
        {"Btn_Camera", true, 1, 0, 0, {}, 0},   {"Home", true, 0, 1, 0, {}, 0},
        {"Pause", true, 0, 0, 1, {}, 0},        {"Menu", true, 0, 0, 0, {}, 0},
        {"Btn_SoundOn", true, 0, 0, 0, {}, 0},  {"but_gamecenter", true, 0, 0, 0, {}, 0},
        {"but_info", false, 0, 0, 0, {}, 0},    {"but_app", false, 0, 0, 0, {}, 0},
        {"Btn_MoreGame", true, 0, 0, 0, {}, 1}, {"Btn_Home", true, 0, 0, 0, {"Main"}, 0},
        {"Unknown", false, 0, 0, 0, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sounds.clear();
        photo = home = pause = 0;
        urls.clear();
        scenes.clear();
        // A bare button with the right name is enough, because the handler picks its action by the
        // name of the current button. No menu has to be opened or tapped.
        auto* button = GameObject::Create(c.name)->AddComponent<UIButton>();
        UIButton::Current = button;
        menu->OnPopupMenuClick(base);
        // The shared reference is cleared before the button is destroyed below, so it does not
        // outlive the object.
        UIButton::Current = nullptr;
        EXPECT_EQ(sounds.size(), c.sound ? 1u : 0u);
        // The list is indexed only when a sound is expected, since the silent names leave it
        // empty.
        if (c.sound) {
            EXPECT_EQ(sounds[0], "Common:button");
        }
        EXPECT_EQ(photo, c.photo);
        EXPECT_EQ(home, c.home);
        EXPECT_EQ(pause, c.pause);
        EXPECT_EQ(scenes, c.scenes);
        EXPECT_EQ(urls.size(), c.urls);
        if (c.urls) {
            // The menu's own setting is empty: it opens the shared link the title page opens.
            EXPECT_EQ(urls[0], LinkSettings::Get(LinkSettings::MoreGame));
        }
        Object::DestroyImmediate(&button->GetGameObject());
    }
}

TEST_F(GameMenu, PhotoClosesTheMenuAlmostAtOnce) {
    base->OpenMenu(false);
    Run(0.3f);
    auto* button = GameObject::Create("Btn_Camera")->AddComponent<UIButton>();
    UIButton::Current = button;
    menu->OnPopupMenuClick(base);
    UIButton::Current = nullptr;
    EXPECT_EQ(photo, 1);
    // The short close must not stick: the slide time is back at 0.2 right after the click, so the
    // next opening runs at its normal pace.
    EXPECT_FLOAT_EQ(base->ANIMATION_TIME, 0.2f);
    // A normal close would need 0.2 s to hide the rows. That they are gone after a tenth of this
    // shows that the photo click shortened it.
    Run(0.02f);
    for (const std::string& n : base->ButtonHorizontal) {
        for (const auto& c : base->GetGameObject().Children())
            if (c->Name() == n) {
                EXPECT_FALSE(c->ActiveSelf()) << n;
            }
    }
    // The dim layer keeps its own 0.3 s fade: half way when the capture starts.
    Run(0.13f);
    // By now 0.15 s of the 0.3 s fade have passed, so an even fade from 0.3 would be near 0.15.
    // The wide limits only check that it is neither finished nor hardly begun.
    EXPECT_GT(MaskSprite()->Alpha(), 0.05f);
    EXPECT_LT(MaskSprite()->Alpha(), 0.25f);
}

}  // namespace
