// Popups: hidden on creation, Show and Hide with their fade, scale pop and own input
// blocker; and the hint bubble's timing over its stored template.
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "engine/scene/SceneModule.h"
#include "framework/ui/DialogBox.h"
#include "framework/ui/DragObject.h"
#include "framework/ui/PopupBoxBase.h"
#include "game_model/GameManager.h"

using namespace engine;
using fwui_test::Recorder;

namespace {

// Drives a popup and a hint bubble through simulated time and checks what is active, blocked,
// scaled and counted at chosen moments. Run advances the time, and many checks come in pairs just
// before and just after an expected end, such as 0.55 s and 0.65 s for a 0.6 s pop. The popup
// tests share one object, built in SetUp with a mask and a content child, and use a subclass that
// counts the end hooks. The bubble tests load the stored DialogBox template instead. ShownCount is
// static, so tests compare it with a value taken at their start.
class TestPopup : public PopupBoxBase {
    ENGINE_COMPONENT(TestPopup, PopupBoxBase)
public:
    int showedOver = 0, hidedOver = 0;
    // Tests call this while the popup is hidden, so a whole Show and Hide cycle runs with one
    // type.
    void SetPopType(ActionEvent::DialogAnimationType t) { mPopType = t; }
    void SetMaskAlpha(float a) { mMaskAlpha = a; }
    static void Describe(TypeBuilder<TestPopup>&) {}

protected:
    void OnShowedOver() override {
        // Count first, then hand on to the base, so that its own end-of-show work still runs under
        // test.
        ++showedOver;
        PopupBoxBase::OnShowedOver();
    }
    void OnHidedOver() override {
        ++hidedOver;
        PopupBoxBase::OnHidedOver();
    }
};

struct Popup : fwui_test::UiFixture {
    TestPopup* popup = nullptr;
    GameObject* content = nullptr;
    UISprite* mask = nullptr;

    void SetUp() override {
        UiFixture::SetUp();
        GameObject* go = Child("Popup", {0, 0});
        // Children first, so the popup finds them when it wakes.
        go->SetActive(false);
        mask = Sprite("mask", {0, 0}, 1, 100, go);
        content = &Sprite("content", {0, 0}, 5, 200, go)->GetGameObject();
        popup = go->AddComponent<TestPopup>();
        // Wakes the popup, which then switches its own object off again. Despite this call each
        // test therefore starts with an inactive popup and has to call Show.
        go->SetActive(true);
    }
    GameObject& Obj() const { return popup->GetGameObject(); }
    // Reads the blocker object's own flag, so false means the blocker itself was switched off, not
    // merely that the popup is inactive.
    bool Blocking() const { return popup->EventMask()->GetGameObject().ActiveSelf(); }
    float ContentScale() const { return content->GetTransform().LocalScale().x; }
};

TEST_F(Popup, IsHiddenWhenCreatedWithItsBlockerReadyAndOff) {
    EXPECT_FALSE(Obj().ActiveSelf());
    ASSERT_NE(popup->EventMask(), nullptr);
    EXPECT_EQ(popup->EventMask()->GetGameObject().Name(), "PopupMenu Event Mask");
    EXPECT_EQ(popup->EventMask()->Depth(), 999);
    EXPECT_FALSE(Blocking());
    EXPECT_EQ(popup->Content(), content);
    EXPECT_EQ(popup->MaskSprite(), mask);
}

TEST_F(Popup, ShowPopsInThenHideFadesOutAndDeactivates) {
    const int shownBefore = PopupBoxBase::ShownCount();
    int showed = 0;
    popup->Show(0, [&] { ++showed; });
    EXPECT_TRUE(Obj().ActiveSelf());
    EXPECT_TRUE(content->ActiveSelf());
    EXPECT_TRUE(Blocking());
    EXPECT_EQ(sounds, std::vector<std::string>{"Common:popup"});
    // No time has run yet: Show itself sets the small starting scale, so the content is not seen
    // at full size before the pop.
    EXPECT_NEAR(ContentScale(), 0.3f, 1e-4f);

    // Stops at 0.55 s, just short of the end. The next 0.1 s brings it to 0.65 s, where the
    // callback, the hook and the unblocking must all have happened.
    Run(0.55f);
    EXPECT_EQ(showed, 0) << "the ease-back pop takes 0.6 s";
    EXPECT_TRUE(Blocking());
    Run(0.1f);
    EXPECT_EQ(showed, 1);
    EXPECT_EQ(popup->showedOver, 1);
    EXPECT_FALSE(Blocking()) << "touches reach the content once it is in";
    EXPECT_NEAR(ContentScale(), 1.0f, 1e-4f);
    EXPECT_EQ(PopupBoxBase::ShownCount(), shownBefore + 1);
    // The dim layer takes 3 s to reach its alpha, long after the pop.
    EXPECT_GT(mask->Alpha(), 0.0f);
    EXPECT_LT(mask->Alpha(), 0.4f);
    // At 0.65 s of the 3 s fade the alpha lies strictly between 0 and 0.4. Another 2.5 s makes
    // 3.15 s, just past its end.
    Run(2.5f);
    EXPECT_NEAR(mask->Alpha(), 0.4f, 1e-3f);

    // Starts false, so the check below also fails if the callback never runs. It needs the
    // callback to come before the object is deactivated.
    bool activeInCallback = false;
    // The second argument, false, keeps the object after the hide; true destroys it, as the
    // auto-destroy test shows.
    popup->Hide([&] { activeInCallback = Obj().ActiveSelf(); }, false);
    EXPECT_TRUE(Blocking());
    EXPECT_EQ(sounds.back(), "Common:close");
    Run(0.45f);
    EXPECT_TRUE(activeInCallback) << "the hide callback may still read the popup";
    EXPECT_FALSE(Obj().ActiveSelf());
    EXPECT_FALSE(content->ActiveSelf());
    EXPECT_NEAR(ContentScale(), 1.0f, 1e-4f) << "reset for the next show";
    EXPECT_NEAR(mask->Alpha(), 0.0f, 1e-4f);
    EXPECT_FALSE(Blocking());
    EXPECT_EQ(popup->hidedOver, 1);
    EXPECT_EQ(PopupBoxBase::ShownCount(), shownBefore);

    // Shown again from the reset scale.
    showed = 0;
    popup->Show(0, [&] { ++showed; });
    Run(0.65f);
    EXPECT_EQ(showed, 1);
    EXPECT_NEAR(ContentScale(), 1.0f, 1e-4f);
}

TEST_F(Popup, PopTypesTakeTheirOwnTime) {
    struct Case {
        ActionEvent::DialogAnimationType type;
        float showTime, hideTime;
    };
    // Each row holds the seconds a type needs to pop in and out. Both are bracketed by 0.05 s: for
    // the first row nothing has ended at 0.55 s and the show is over at 0.65 s, then the hide is
    // open at 0.35 s and over at 0.45 s. Each row ends hidden, so the next one starts afresh.
    const Case cases[] = {{ActionEvent::DialogAnimationType::ScaleEaseBack, 0.6f, 0.4f},
                          {ActionEvent::DialogAnimationType::Scale, 0.4f, 0.4f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.type));
        popup->SetPopType(c.type);
        int showed = 0, hidden = 0;
        popup->Show(0, [&] { ++showed; });
        Run(c.showTime - 0.05f);
        EXPECT_EQ(showed, 0);
        Run(0.1f);
        EXPECT_EQ(showed, 1);
        popup->Hide([&] { ++hidden; }, false);
        Run(c.hideTime - 0.05f);
        EXPECT_EQ(hidden, 0);
        EXPECT_TRUE(Obj().ActiveSelf());
        Run(0.1f);
        EXPECT_EQ(hidden, 1);
        EXPECT_FALSE(Obj().ActiveSelf());
    }
}

TEST_F(Popup, DelayedShowBlocksWithContentHiddenAndASecondShowReplacesThePendingOne) {
    int first = 0, second = 0;
    popup->Show(1, [&] { ++first; });
    Run(0.5f);
    popup->Show(1, [&] { ++second; });
    // Now at 1.4 s. The first show was due at 1.0 s and the second, asked for at 0.5 s, is due at
    // 1.5 s. Content still hidden here means the first one did not fire.
    Run(0.9f);
    EXPECT_TRUE(Obj().ActiveSelf());
    EXPECT_TRUE(Blocking());
    EXPECT_FALSE(content->ActiveSelf());
    EXPECT_FLOAT_EQ(mask->Alpha(), 0.0f) << "the screen stays undimmed during the delay";
    // Reaches 2.2 s, past the second show's end at 1.5 + 0.6 = 2.1 s.
    Run(0.8f);
    EXPECT_EQ(first, 0) << "the first pending pop-in was cancelled";
    EXPECT_EQ(second, 1);
    EXPECT_EQ(popup->showedOver, 1);
}

TEST_F(Popup, HideDuringTheDelayCancelsThePopIn) {
    int showed = 0;
    popup->Show(0.5f, [&] { ++showed; });
    popup->Hide(nullptr, false);
    // Well past 0.5 + 0.6 = 1.1 s, when the cancelled show would have finished, so a leftover
    // pop-in would be caught. The null callback must be accepted too.
    Run(2);
    EXPECT_EQ(showed, 0);
    EXPECT_FALSE(Obj().ActiveSelf());
    EXPECT_FALSE(Blocking());
}

TEST_F(Popup, HideWhileHidingRunsBothCallbacksOnce) {
    popup->Show(0);
    Run(0.7f);
    int a = 0, b = 0;
    popup->Hide([&] { ++a; }, false);
    Run(0.2f);
    // The second Hide comes halfway through the 0.4 s pop-out. Its callback joins the first one's,
    // but the hook still runs once for the pair. The 0.5 s that follow would suffice even if the
    // pop-out started over.
    popup->Hide([&] { ++b; }, false);
    Run(0.5f);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(popup->hidedOver, 1);
    EXPECT_FALSE(Obj().ActiveSelf());
    EXPECT_NEAR(ContentScale(), 1.0f, 1e-4f);
}

TEST_F(Popup, ShowDuringAPopOutWinsOverIt) {
    popup->Show(0);
    Run(0.7f);
    int hidden = 0, showed = 0;
    popup->Hide([&] { ++hidden; }, false);
    Run(0.2f);
    // The old hide would end 0.4 s after it began, which falls inside this show's delay from 0.2 s
    // to 0.5 s. If it survived, it would switch the object off before the pop-in. The new pop ends
    // at 1.1 s, and the checks run at 1.4 s.
    popup->Show(0.3f, [&] { ++showed; });
    Run(1.2f);
    EXPECT_EQ(hidden, 0) << "the interrupted hide never completes";
    EXPECT_EQ(showed, 1);
    EXPECT_TRUE(Obj().ActiveSelf());
    EXPECT_TRUE(content->ActiveSelf());
    EXPECT_NEAR(ContentScale(), 1.0f, 1e-4f);
    EXPECT_TRUE(popup->IsShown());
}

// A double tap shows the popup again while it pops in: at a small, a swollen or an
// overshooting moment the second pop-in still ends at full size, and once.
TEST_F(Popup, ShowDuringAPopInEndsAtFullScale) {
    struct Case {
        ActionEvent::DialogAnimationType type;
        float at, length;
    };
    for (const Case c : {Case{ActionEvent::DialogAnimationType::ScaleEaseBack, 0.05f, 0.6f},
                         Case{ActionEvent::DialogAnimationType::ScaleEaseBack, 0.45f, 0.6f},
                         Case{ActionEvent::DialogAnimationType::Scale, 0.05f, 0.4f},
                         Case{ActionEvent::DialogAnimationType::Scale, 0.2f, 0.4f}}) {
        SCOPED_TRACE(testing::Message() << int(c.type) << " at " << c.at);
        popup->SetPopType(c.type);
        int showed = 0;
        popup->Show(0, [&] { ++showed; });
        Run(c.at);
        // Guards the case itself: if the content were already near full size here, the restart
        // would prove nothing.
        EXPECT_GT(std::abs(ContentScale() - 1.0f), 0.02f) << "caught mid-pop";
        popup->Show(0, [&] { ++showed; });
        Run(c.length + 0.05f);
        // Both shows add to the same counter, so 1 means the interrupted show's callback was
        // dropped.
        EXPECT_EQ(showed, 1);
        EXPECT_NEAR(ContentScale(), 1.0f, 1e-4f);
        // A leftover of the first pop could still move the scale after the second has ended, so
        // look again a second later.
        Run(1.0f);
        EXPECT_NEAR(ContentScale(), 1.0f, 1e-4f);
        popup->Hide(nullptr, false);
        Run(0.5f);
        // Fatal on purpose: the next case needs a hidden popup to start from.
        ASSERT_FALSE(Obj().ActiveSelf());
    }
}

TEST_F(Popup, AutoDestroyRemovesThePopupAfterTheCallbackAndTheShownCount) {
    const int before = PopupBoxBase::ShownCount();
    popup->Show(0);
    Run(0.7f);
    EXPECT_EQ(PopupBoxBase::ShownCount(), before + 1);
    // This reference turns null when the object is destroyed. The fixture's raw pointers cannot
    // tell, and must not be used after the hide ends.
    Ref<GameObject> obj(&Obj());
    bool aliveInCallback = false;
    popup->Hide([&] { aliveInCallback = obj != nullptr; }, true);
    Run(0.5f);
    EXPECT_TRUE(aliveInCallback);
    EXPECT_EQ(obj, nullptr);
    EXPECT_EQ(PopupBoxBase::ShownCount(), before);
}

TEST_F(Popup, DestroyedWhileShownLeavesTheCount) {
    const int before = PopupBoxBase::ShownCount();
    popup->Show(0);
    Run(0.7f);
    // No Hide is called, so the count has to drop through the destruction itself.
    Object::DestroyImmediate(&Obj());
    EXPECT_EQ(PopupBoxBase::ShownCount(), before);
}

TEST_F(Popup, TheBlockerSwallowsTouchesOnlyWhilePopping) {
    // A button of the page, away from the content.
    auto* behind = Sprite("Behind", {400, 200}, 100);
    UIWidget::AddWidgetCollider(behind->GetGameObject());
    auto* rec = behind->GetGameObject().AddComponent<Recorder>();
    w.Tick(0.01f);

    popup->Show(0);
    Tap(Px({400, 200}));
    EXPECT_TRUE(rec->log.empty()) << "blocked while popping in";
    Run(0.7f);
    Tap(Px({400, 200}));
    // The popup is still shown, yet a button away from its content gets the full press, release
    // and click: being shown does not block, only popping does.
    EXPECT_EQ(rec->log, (std::vector<std::string>{"press", "release", "click"}));
    rec->log.clear();
    popup->Hide(nullptr, false);
    Tap(Px({400, 200}));
    EXPECT_TRUE(rec->log.empty()) << "blocked while popping out";
    Run(0.5f);
    Tap(Px({400, 200}));
    EXPECT_EQ(rec->log.size(), 3u);
}

TEST_F(Popup, HidingAHiddenPopupStillEndsItsHide) {
    int hidden = 0;
    // No time is run after this call, so the callback and the hook must both run before Hide
    // returns.
    popup->Hide([&] { ++hidden; }, false);
    EXPECT_EQ(hidden, 1);
    EXPECT_EQ(popup->hidedOver, 1) << "subclasses clean up in OnHidedOver";
    EXPECT_FALSE(Blocking());
}

TEST(PopupSetUp, MissingChildrenAreLoggedAndSetUpGoesOn) {
    World w;
    // Must exist before the component is added, because the errors are logged while the popup sets
    // itself up.
    LogCapture log;
    auto* go = GameObject::Create("Bare");
    auto* p = go->AddComponent<PopupBoxBase>();
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Need a content in the gameobject!"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Need a mask in the gameobject!"));
    EXPECT_FALSE(go->ActiveSelf());
    ASSERT_NE(p->EventMask(), nullptr);
    p->Show(0);
    // One short frame, far less than a normal pop of 0.4 s or 0.6 s, so the blocker can only be
    // off if the show ended without one.
    w.Tick(0.02f);
    // With nothing to pop in, the show ends at once instead of blocking the page for good.
    EXPECT_FALSE(p->EventMask()->GetGameObject().ActiveSelf());
    p->Hide(nullptr, false);
    w.Tick(0.5f);
    EXPECT_FALSE(go->ActiveSelf());
}

// ---- the hint bubble ----

struct Bubble : fwui_test::UiFixture {
    DialogBox* box = nullptr;
    DragObject* tap = nullptr;
    int closed = 0;

    void SetUp() override {
        UiFixture::SetUp();
        GameObject* anchor = Child("Screen_BottomLeft", {-640, -360});
        GameObject* go =
            InstantiateChild("UI/Base/Prefabs/DialogBox", &anchor->GetTransform(), true);
        // A fatal failure in SetUp makes the test framework skip the test body, so the tests can
        // use box and tap without checking them.
        ASSERT_NE(go, nullptr);
        box = go->GetComponent<DialogBox>();
        ASSERT_NE(box, nullptr);
        tap = box->Mask.Get();
        ASSERT_NE(tap, nullptr);
        box->HideDialogCallback = [this] { ++closed; };
    }
    bool Open() const { return box->GetGameObject().ActiveSelf(); }
    // A point on the tap strip, left of the character.
    void TapBubble() { Tap({300, 80}); }
};

TEST_F(Bubble, ShowsForItsTimeAcceptsTapsOnlyOnceOpenAndClosesOnce) {
    EXPECT_FALSE(Open()) << "hidden until shown";
    // Page roots find the bubble's face by the seam's type.
    ASSERT_EQ(box->GetGameObject().GetComponent<game_model::HintBubble>(), box->HintFace());
    game_model::GameManager gm;
    gm.mDialogBox = box->HintFace();
    gm.ShowDialog("Not enough gems", 3);
    EXPECT_TRUE(Open());
    EXPECT_EQ(box->Label->Text(), "Not enough gems");
    // The running total from here is 0.5, 0.7, 2.95, 3.05, 3.55 and 3.7 s. Taps open between the
    // first two, the close begins at 3 s and the bubble is gone at 3.6 s.
    Run(0.5f);
    EXPECT_FALSE(tap->Enabled());
    TapBubble();
    EXPECT_TRUE(Open()) << "a tap before the strip is open does nothing";
    Run(0.2f);
    EXPECT_TRUE(tap->Enabled());
    EXPECT_EQ(box->Background->Width(), Screen::Width() + DialogBox::kOpenExtraWidth);
    Run(2.25f);
    EXPECT_TRUE(tap->Enabled());
    Run(0.1f);
    EXPECT_FALSE(tap->Enabled()) << "closing from 3 s";
    Run(0.5f);
    EXPECT_TRUE(Open());
    EXPECT_EQ(closed, 0);
    Run(0.15f);
    EXPECT_FALSE(Open()) << "gone at 3.6 s";
    EXPECT_EQ(closed, 1);
    Run(2);
    EXPECT_EQ(closed, 1);
}

TEST_F(Bubble, TapClosesEarlyOnlyWhenTheShowAllowsIt) {
    struct Case {
        bool autoHide;
        bool openAt2s;
    };
    for (const Case c : {Case{true, false}, Case{false, true}}) {
        SCOPED_TRACE(c.autoHide);
        // The last argument decides whether a tap may close the bubble; the timer runs in both
        // cases. After a tap at 1 s the bubble is gone by 2 s if allowed. Otherwise it stays until
        // 5 + 0.6 = 5.6 s, before the last check at 6 s.
        box->Show("Tap me", 5, c.autoHide);
        Run(1);
        TapBubble();
        Run(1);
        EXPECT_EQ(Open(), c.openAt2s);
        Run(4);
        EXPECT_FALSE(Open()) << "the timer closes it either way";
    }
}

TEST_F(Bubble, SecondShowWhileOpenReplacesTheTextAndRestartsTheTime) {
    box->Show("first", 3, true);
    Run(2);
    box->Show("second", 3, true);
    EXPECT_EQ(box->Label->Text(), "second");
    EXPECT_EQ(DialogBox::lableContent, "second");
    // Now 4.9 s from the first show, which alone would have been gone at 3.6 s. The second one
    // ends at 2 + 3.6 = 5.6 s, and the last check is at 5.7 s.
    Run(2.9f);
    EXPECT_TRUE(Open()) << "3 s from the second show, not the first";
    EXPECT_TRUE(tap->Enabled());
    Run(0.8f);
    EXPECT_FALSE(Open());
    EXPECT_EQ(closed, 1);
}

TEST_F(Bubble, ShowWhileClosingIsNotHiddenByTheOldClose) {
    box->Show("first", 1, true);
    Run(1.45f);  // the strip has started to narrow
    box->Show("again", 2, true);
    // Reaches 2.95 s. The old close would have hidden the bubble at 1.6 s, and the new one starts
    // only at 1.45 + 2 = 3.45 s. The bubble is then gone by 4.05 s, before the last check at 4.15
    // s.
    Run(1.5f);
    EXPECT_TRUE(Open());
    EXPECT_EQ(closed, 0);
    Run(1.2f);
    EXPECT_FALSE(Open());
    EXPECT_EQ(closed, 1);
}

TEST_F(Bubble, ShortTimeClosesBeforeTapsWereAccepted) {
    // The close begins at 0.3 s, before the strip is wide enough to take taps, and is over by 0.9
    // s.
    box->Show("quick", 0.3f, true);
    Run(0.4f);
    EXPECT_FALSE(tap->Enabled());
    Run(0.8f);
    EXPECT_FALSE(tap->Enabled()) << "never enabled: the close stopped the widening";
    EXPECT_FALSE(Open());
    EXPECT_EQ(closed, 1);
}

}  // namespace
