// The small popups over their stored templates and hand-built scenes: the one-shot tip, the
// info dialog's buttons, the pause buttons' switch, the how-to-play close and the banner.
#include <gtest/gtest.h>

#include <algorithm>

#include "UiFixture.h"
#include "framework/ui/DragObject.h"
#include "framework/ui/SmallPopups.h"
#include "framework/util/UrlOpener.h"

using namespace engine;

namespace {

// Runs small popups and a sliding banner through simulated taps and time, and checks what opens,
// closes, survives or is destroyed. The tip and the info dialog are opened through their own
// static calls; the pause, how-to-play and tips boxes are put on a bare shell of mask and content.
// Opened links land in urls through a hook instead of a browser. The tip's flag, the link settings
// and that hook are static, so SetUp resets them before each test.
struct Popups : fwui_test::UiFixture {
    std::vector<std::string> urls;

    void SetUp() override {
        UiFixture::SetUp();
        // Once this flag is set, UITip::Show opens nothing. A tip test that left it set would make
        // the result of the next one depend on the order of the tests.
        UITip::bShow = false;
        UITip::tipContent.clear();
        LinkSettings::Reset();
        UiServices::OpenUrlHook = [this](const std::string& u) { urls.push_back(u); };
    }
    // A popup shell: "mask" and "content" children, then the component.
    template <class T>
    T* Shell(const char* name) {
        GameObject* go = Child(name, {0, 0});
        go->SetActive(false);
        Sprite("mask", {0, 0}, 1, 100, go);
        Child("content", {0, 0}, go);
        T* p = go->AddComponent<T>();
        go->SetActive(true);
        return p;
    }
    // Passing null for clicks leaves the button without a counter. Otherwise the handler keeps the
    // pointer, so the counter must outlive the last tap.
    UIButton* Button(const char* name, Vec2 pos, int* clicks, GameObject* parent = nullptr) {
        UISprite* s = Sprite(name, pos, 20, 80, parent);
        auto* b = s->GetGameObject().AddComponent<UIButton>();
        UIWidget::AddWidgetCollider(s->GetGameObject());
        if (clicks) EventDelegate::Add(b->OnClickList, [clicks] { ++*clicks; });
        return b;
    }
};

}  // namespace

TEST_F(Popups, TipShowsItsTextUndimmedOnceAndCloseDestroysIt) {
    GameObject* centre = Child("Screen_Center", {0, 0});
    UITip::Show("a");
    ASSERT_EQ(centre->Children().size(), 1u);
    GameObject* tipGo = centre->Children().front().get();
    Ref<UITip> tip(tipGo->GetComponent<UITip>());
    ASSERT_TRUE(tip);
    EXPECT_EQ(tipGo->Layer(), centre->Layer());
    ASSERT_TRUE(tip->Content);
    ASSERT_TRUE(tip->BtnClose);

    UITip::Show("b");
    EXPECT_EQ(centre->Children().size(), 1u) << "only the first tip of a run opens";

    // Past the 3 s the mask takes to fade, so the alpha read below is the final one: 0.01, which
    // leaves the page practically undimmed.
    Run(3.1f);
    EXPECT_EQ(tip->Content->Text(), "a");
    EXPECT_TRUE(tip->IsShown());
    EXPECT_NEAR(tip->MaskSprite()->Alpha(), 0.01f, 1e-3f);

    Tap(Px({290, 70}));
    EXPECT_TRUE(tip->IsHiding());
    Run(0.5f);
    EXPECT_FALSE(tip);

    UITip::Show("c");
    EXPECT_TRUE(centre->Children().empty()) << "closing does not open the way for another tip";
}

TEST_F(Popups, TipWithoutItsParentOpensNothingAndLeavesTheWayOpen) {
    {
        LogCapture log;
        UITip::Show("lost");
        EXPECT_TRUE(log.Contains(LogLevel::Error, "Screen_Center"));
    }
    // The failed attempt must leave the flag off, or the next Show would do nothing even though
    // the parent now exists.
    EXPECT_FALSE(UITip::bShow);
    GameObject* centre = Child("Screen_Center", {0, 0});
    UITip::Show("found");
    EXPECT_EQ(centre->Children().size(), 1u);
}

TEST_F(Popups, InfoDialogButtonsOpenTheirLinksAndCloseDestroysAfterThePop) {
    LinkSettings::Set(LinkSettings::Social, "https://social.example/");
    LinkSettings::Set(LinkSettings::SocialSecond, "https://second.example/");
    // Differs from the RateUrl set below, so the opened address tells which of the two was used.
    LinkSettings::Set(LinkSettings::StorePage, "https://store.example/other");
    Ref<InfoDialog> dialog(InfoDialog::ShowDialog());
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->GetGameObject().Parent(), RootObject());
    // The rate button's own address wins over the setting; the two social ones fall back.
    dialog->RateUrl = "https://store.example/app";
    // An extra button on the same handler whose name the dialog does not know.
    int unknownClicks = 0;
    UIButton* other =
        Button("ButtonOther", {0, -250}, &unknownClicks, dialog->PopupBoxBase::Content());
    // This button has two handlers, the counter and the dialog's. The counter reaching 1 proves
    // that the tap landed, so the empty url list comes from the dialog ignoring the name and not
    // from a missed tap.
    EventDelegate::Add(other->OnClickList, dialog.Get(), "OnButtonClick");
    Run(0.5f);
    ASSERT_TRUE(dialog->IsShown()) << "the plain scale pop takes 0.4 s";

    const struct {
        Vec2 at;
        std::vector<std::string> opened;
    } cases[] = {
        {{-220, -40}, {"https://social.example/"}},
        {{0, -40}, {"https://second.example/"}},
        {{220, -40}, {"https://store.example/app"}},
        {{0, -250}, {}},
    };
    for (const auto& c : cases) {
        urls.clear();
        Tap(Px(c.at));
        EXPECT_EQ(urls, c.opened) << "tap at " << c.at.x << "," << c.at.y;
        EXPECT_TRUE(dialog->IsShown());
    }
    EXPECT_EQ(unknownClicks, 1);

    Tap(Px({330, 210}));
    EXPECT_TRUE(dialog->IsHiding());
    // The pop-out takes 0.4 s: the dialog must still exist at 0.3 s and be gone at 0.5 s.
    Run(0.3f);
    EXPECT_TRUE(dialog) << "still popping out";
    Run(0.2f);
    EXPECT_FALSE(dialog);
}

TEST_F(Popups, PauseButtonsIgnoreClicksWhileDisabled) {
    auto* pause = Shell<UIPause>("Pause");
    int clicks[3] = {};
    // The buttons are not placed under the popup's content, so taps can reach them although the
    // popup is never shown.
    pause->BtnContinue = Button("Continue", {-200, 0}, &clicks[0]);
    pause->BtnReplay = Button("Replay", {0, 0}, &clicks[1]);
    pause->BtnExit = Button("Exit", {200, 0}, &clicks[2]);
    w.Tick(0.01f);
    auto tapAll = [&] {
        for (const float x : {-200.0f, 0.0f, 200.0f}) Tap(Px({x, 0}));
    };

    pause->SetButtonEnable(false);
    tapAll();
    EXPECT_EQ(clicks[0] + clicks[1] + clicks[2], 0);
    pause->SetButtonEnable(true);
    // Exactly one click each also shows that the taps made while disabled were not kept and
    // delivered later.
    tapAll();
    EXPECT_EQ(clicks[0], 1);
    EXPECT_EQ(clicks[1], 1);
    EXPECT_EQ(clicks[2], 1);
}

TEST_F(Popups, HowPlayCloseHidesButKeepsThePanelForTheNextShow) {
    Ref<HowPlayPanel> panel(Shell<HowPlayPanel>("HowPlay"));
    // The button is assigned after the panel has woken, so the close handler has to be bound later
    // than that.
    panel->mBtnClose = Button("Close", {300, 200}, nullptr, panel->Content());
    w.Tick(0.01f);
    panel->Show(0);
    Run(0.7f);
    ASSERT_TRUE(panel->IsShown());
    // Drops the sounds of the show, so the first entry below belongs to the tap.
    sounds.clear();

    Tap(Px({300, 200}));
    ASSERT_FALSE(sounds.empty());
    EXPECT_EQ(sounds.front(), "Common:button");
    Run(0.5f);
    ASSERT_TRUE(panel);
    EXPECT_FALSE(panel->GetGameObject().ActiveSelf());

    panel->Show(0);
    Run(0.7f);
    EXPECT_TRUE(panel->IsShown());
    // This is the second show. A handler added on each show would play the button sound twice for
    // the one tap.
    sounds.clear();
    Tap(Px({300, 200}));
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "Common:button"), 1)
        << "the close handler is bound once";
}

TEST_F(Popups, TipsBoxTakesTheLabelUnderItsContent) {
    auto* tips = Shell<UIDialogTips>("Tips");
    // The base is named because UIDialogTips has a Content member of its own, the label, which
    // hides the base's method. The label is added after the box woke, so the box must look for it
    // later.
    auto* label = Child("Text", {0, 0}, tips->PopupBoxBase::Content())->AddComponent<UILabel>();
    tips->Show(0);
    w.Tick(0.01f);
    EXPECT_EQ(tips->Content.Get(), label);
}

TEST_F(Popups, GameTargetSlidesInAfterItsDelayWithOvershootAndOutToTheTop) {
    GameObject* banner = Child("Target", {0, 300});
    auto* target = banner->AddComponent<UIGameTarget>();
    auto y = [&] { return banner->GetTransform().LocalPosition().y; };

    target->Show(1);
    Run(0.98f);
    EXPECT_FLOAT_EQ(y(), 300) << "waits for its delay";
    float lowest = y();
    // Steps by 0.01 s to about 1.6 s in all and keeps the lowest height seen. The end position
    // alone would not show that the banner dipped below 0 on its way.
    for (int i = 0; i < 62; ++i) {
        w.Tick(0.01f);
        lowest = std::min(lowest, y());
    }
    EXPECT_LT(lowest, -1.0f) << "in-out-back passes the mark before settling";
    EXPECT_NEAR(y(), 0, 1e-3f);
    EXPECT_NEAR(banner->GetTransform().LocalPosition().x, 0, 1e-3f);

    target->Hide();
    Run(0.3f);
    EXPECT_GT(y(), 0) << "hide starts at once";
    Run(0.35f);
    // It leaves to 200, not to the 300 where this scene first placed it.
    EXPECT_NEAR(y(), 200, 1e-3f);
}
