// The free-video popup: its counter text and its buttons.
#include "HudFixture.h"
#include "framework/ui/PopupBoxBase.h"
#include "framework/util/ToolUtils.h"
#include "home/hud/UIGetFreeVideo.h"

namespace {

using hud_test::HudFixture;

struct FreeVideo : HudFixture {
    void Click(UIGetFreeVideo* popup, const char* button) {
        engine::GameObject* go =
            ToolUtils::FindGameObjectByNameInAllChildren(&popup->GetGameObject(), button);
        ASSERT_NE(go, nullptr) << button;
        Tap(ScreenOf(go));
    }
};

TEST_F(FreeVideo, TheCounterMarksTheCountUntilTheCap) {
    struct Case {
        int watched;
        const char* shown;
    };
    const Case cases[] = {
        {7, "Remove banner ads and watch videos ([E51D03]7[-]/20) times"},
        {0, "Remove banner ads and watch videos ([E51D03]0[-]/20) times"},
        {20, "Remove banner ads and watch videos (20/20) times"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.watched);
        Gm().SetWatchAdsCount(c.watched);
        UIGetFreeVideo* popup = UIGetFreeVideo::Show();
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->removeTip->Text(), c.shown);
        engine::Object::DestroyImmediate(&popup->GetGameObject());
    }
}

TEST_F(FreeVideo, ACompletedVideoRefreshesTheCounter) {
    Gm().SetWatchAdsCount(3);
    UIGetFreeVideo* popup = UIGetFreeVideo::Show();
    Gm().SetWatchAdsCount(20);
    ToolUtils::OnCompleteRewardVideoEvent.Raise(100);
    EXPECT_EQ(popup->removeTip->Text(), "Remove banner ads and watch videos (20/20) times");
    engine::Object::DestroyImmediate(&popup->GetGameObject());
    // A destroyed popup no longer listens.
    ToolUtils::OnCompleteRewardVideoEvent.Raise(100);
}

TEST_F(FreeVideo, ASecondShowKeepsTheOpenPopupAndOneCloseCountsOnce) {
    const int shownBefore = PopupBoxBase::ShownCount();
    UIGetFreeVideo* first = UIGetFreeVideo::Show();
    ASSERT_NE(first, nullptr);
    Run(0.6f);
    // Gems short twice in a row: still the one popup, not a second over it.
    EXPECT_EQ(UIGetFreeVideo::Show(), first);
    EXPECT_EQ(PopupBoxBase::ShownCount(), shownBefore + 1);
    const engine::Ref<UIGetFreeVideo> a(first);

    // Two taps on close while it pops out: one sound, one hide, one count taken back.
    Click(first, "ButtonClose");
    EXPECT_EQ(UIGetFreeVideo::Current(), nullptr) << "a closing popup no longer counts as open";
    // The blocker swallows a real second tap; the kit reporting the button again is the case.
    engine::UIButton::Current =
        ToolUtils::FindComponent<engine::UIButton>(&first->GetGameObject(), "ButtonClose");
    first->OnButtonClick();
    engine::UIButton::Current = nullptr;
    EXPECT_EQ(Count("Common:button"), 1);
    // A show while the old one still pops out opens a fresh one.
    UIGetFreeVideo* second = UIGetFreeVideo::Show();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    Run(1.0f);
    EXPECT_FALSE(a);
    EXPECT_EQ(PopupBoxBase::ShownCount(), shownBefore + 1);
    const engine::Ref<UIGetFreeVideo> b(second);
    Click(second, "ButtonClose");
    Run(1.0f);
    EXPECT_FALSE(b);
    EXPECT_EQ(PopupBoxBase::ShownCount(), shownBefore);
    EXPECT_EQ(UIGetFreeVideo::Current(), nullptr);
}

TEST_F(FreeVideo, APopupGoneWithItsPageLetsTheNextOneOpen) {
    UIGetFreeVideo* first = UIGetFreeVideo::Show();
    ASSERT_NE(first, nullptr);
    engine::Object::DestroyImmediate(&first->GetGameObject());
    UIGetFreeVideo* next = UIGetFreeVideo::Show();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(UIGetFreeVideo::Current(), next);
    engine::Object::DestroyImmediate(&next->GetGameObject());
}

TEST_F(FreeVideo, GetFreeAsksForAVideoAndOtherButtonsDoNothing) {
    UIGetFreeVideo* popup = UIGetFreeVideo::Show();
    Run(0.6f);
    Click(popup, "ButtonGetFree");
    EXPECT_EQ(Count("Common:button"), 1);
    EXPECT_TRUE(popup->GetGameObject().ActiveInHierarchy());

    // A button of another name is ignored, with no sound.
    auto* other = engine::GameObject::Create("ButtonLoginOut", &popup->Content()->GetTransform());
    other->SetLayer(5);
    auto* w2 = other->AddComponent<engine::UISprite>();
    w2->SetDimensions(80, 80);
    w2->SetDepth(50);
    other->GetTransform().SetLocalPosition(engine::Vec3(-250, 150, 0));
    engine::UIWidget::AddWidgetCollider(*other);
    auto* button = other->AddComponent<engine::UIButton>();
    engine::EventDelegate::Add(button->OnClickList, popup, "OnButtonClick");
    w.Tick(0.01f);
    Tap(ScreenOf(other));
    EXPECT_EQ(Count("Common:button"), 1);
    EXPECT_TRUE(popup->GetGameObject().ActiveInHierarchy());
}

}  // namespace
