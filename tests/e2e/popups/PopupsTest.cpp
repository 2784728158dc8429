// The yard's popups played headless with real taps: the achievement popup from both of its
// entries, the gift dresses given once across a restart, the food bar and the free-video popup
// with too few gems, and a locked puppy bought with gems through the yard's own payment.
#include <cstdlib>
#include <filesystem>

#include "PopupsHost.h"
#include "engine/ui/UI.h"
#include "game_model/UserData.h"
#include "game_model/tables/AniTemplate.h"
#include "home/puppy/MainAniAI.h"

namespace {

using game_model::GameManager;

class Popups : public PopupsHost {};

TEST_F(Popups, TheAchievementPopupOpensAndClosesFromBothEntries) {
    auto& host = Start("Main");
    ASSERT_NE(RunToYard(), nullptr);
    host.Seconds(1);
    ASSERT_NE(host.Find("UI Root/Screen_TopRight/AchievementEnter"), nullptr);
    for (const char* entry : {kInfoIcon, kEntry}) {
        SCOPED_TRACE(entry);
        TapAt(entry);
        AchievementPopup* popup = One<AchievementPopup>();
        ASSERT_NE(popup, nullptr) << "one popup";
        EXPECT_TRUE(popup->IsShown());
        EXPECT_EQ(popup->mAchComplTimes->Text(), "0/6");
        const engine::Ref<AchievementPopup> ref(popup);
        TapAt("@//CloseBtn", 1.0f);
        EXPECT_FALSE(ref) << "closed and gone";
        EXPECT_TRUE(Live<AchievementPopup>().empty());
    }
    EXPECT_TRUE(exceptions.empty()) << exceptions.front();
}

TEST_F(Popups, APuppyWithEveryAchievementGetsItsGiftDressesOnce) {
    auto& host = Start("Main");
    ASSERT_NE(RunToYard(), nullptr);
    auto& gm = GameManager::Instance();
    const int dog = gm.SelectAniKey();
    FinishEveryAchievement(dog);
    TapAt(kEntry);
    AchievementPopup* popup = One<AchievementPopup>();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->mState, AchievementState::Completed);
    host.Seconds(2.5f);  // the six first-time fills
    EXPECT_EQ(popup->mAchComplTimes->Text(), "6/6");
    TapAt("@//GiftBox", 1.0f);
    EXPECT_TRUE(gm.IsTakeAchievementGift(dog));
    EXPECT_TRUE(gm.IsDressOpen("Hat:1001"));
    EXPECT_TRUE(gm.IsNewDress("Glass:1001"));
    EXPECT_EQ(gm.LastNeedShowIcons.size(), 2u);
    TapAt("@//GiftBox", 1.0f);  // nothing more for a second tap
    EXPECT_EQ(gm.LastNeedShowIcons.size(), 2u);
    TapAt("@//CloseBtn", 1.0f);
    EXPECT_TRUE(gm.LastNeedShowIcons.empty()) << "the gifts were announced on close";

    // A new process: the gift stays given and the box gives nothing again.
    Start("Main");
    ASSERT_NE(RunToYard(), nullptr);
    EXPECT_TRUE(gm.IsTakeAchievementGift(dog));
    TapAt(kInfoIcon);
    AchievementPopup* again = One<AchievementPopup>();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->mState, AchievementState::CompleteAndTakeGift);
    mHost->Seconds(1);  // the new process's host
    EXPECT_TRUE(again->mGiftDresses[0]->GetGameObject().ActiveSelf()) << "the dresses show";
    TapAt("@//GiftBox", 1.0f);
    EXPECT_TRUE(gm.LastNeedShowIcons.empty());
    TapAt("@//CloseBtn", 1.0f);
    EXPECT_TRUE(exceptions.empty()) << exceptions.front();
}

TEST_F(Popups, TheFoodBarWithTooFewGemsBringsOneFreeVideoPopup) {
    auto& host = Start("Main");
    ASSERT_NE(RunToYard(), nullptr);
    auto& gm = GameManager::Instance();
    gm.SetGemCount(3);
    FeedGameBox* bar = One<FeedGameBox>();
    ASSERT_NE(bar, nullptr);
    TapAt(kFeedSwap);
    EXPECT_TRUE(bar->SwapShowed());
    engine::GameObject* viewSwitch = host.Find("UI Root/Screen_BottomLeft/StageViewSwitch(Clone)");
    ASSERT_NE(viewSwitch, nullptr);
    EXPECT_FALSE(viewSwitch->ActiveSelf()) << "the bar hides the view switch";

    TapAt("@//Food001");  // five gems
    ASSERT_EQ(Live<UIGetFreeVideo>().size(), 1u);
    TapAt("@//Food005");  // six: still the one popup
    EXPECT_EQ(Live<UIGetFreeVideo>().size(), 1u);
    EXPECT_EQ(gm.QueryGemCount(), 3);
    TapAt("@UI Root/UIGetFreeVideo(Clone)/content/ButtonClose", 1.0f);
    EXPECT_TRUE(Live<UIGetFreeVideo>().empty());

    TapAt("@//Food003");  // three gems: the page is told, nothing is spent or opened
    EXPECT_TRUE(Live<UIGetFreeVideo>().empty());
    EXPECT_EQ(gm.QueryGemCount(), 3);

    // The info box's gem button is the popup's other entry; the food bar then adds none.
    TapAt("@UI Root/Screen_TopRight/AniInfoBox(Clone)/GetDiamond");
    ASSERT_EQ(Live<UIGetFreeVideo>().size(), 1u);
    TapAt("@//Food001");
    EXPECT_EQ(Live<UIGetFreeVideo>().size(), 1u);
    TapAt("@UI Root/UIGetFreeVideo(Clone)/content/ButtonClose", 1.0f);
    EXPECT_TRUE(Live<UIGetFreeVideo>().empty());

    TapAt(kFeedSwap);
    EXPECT_FALSE(bar->SwapShowed());
    EXPECT_TRUE(viewSwitch->ActiveSelf());
    EXPECT_TRUE(exceptions.empty()) << exceptions.front();
}

TEST_F(Popups, ALockedPuppyIsBoughtWithGemsThroughTheYard) {
    auto& host = Start("Main");
    MainScene* yard = RunToYard();
    ASSERT_NE(yard, nullptr);
    auto& gm = GameManager::Instance();
    // The yard's twelve are always open; a thirteenth stands in for a locked one.
    engine::GameObject* animals = host.Find("Animals");
    ASSERT_NE(animals, nullptr);
    MainAniAI* locked = MainAniAI::Generate(1013, &animals->GetTransform());
    ASSERT_NE(locked, nullptr);
    locked->MainScene_ = yard;
    host.Frames(2);
    ASSERT_TRUE(locked->IsLocked());
    const int price = locked->Template()->Coin;
    gm.SetGemCount(price + 50);

    yard->OnAniSelected(locked);  // what a tap on it does while another puppy is selected
    host.Seconds(1);
    UIUnLock* popup = One<UIUnLock>();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->CoinNum->Text(), std::to_string(price));
    yard->OnAniSelected(locked);
    EXPECT_EQ(Live<UIUnLock>().size(), 1u) << "one at a time";
    TapAt("@UI Root/Screen_Center/UIUnLock(Clone)/content/Buy", 1.5f);
    EXPECT_FALSE(locked->IsLocked());
    EXPECT_EQ(gm.QueryGemCount(), 50) << "the yard took the price once";
    EXPECT_EQ(game_model::UserData::Instance().GetValue("Lock_1013").ToString(), "false");
    EXPECT_FALSE(UIUnLock::ReadPending());
    EXPECT_EQ(yard->SelectDog(), locked) << "the bought puppy is selected";

    Start("Main");
    ASSERT_NE(RunToYard(), nullptr);
    EXPECT_EQ(gm.QueryGemCount(), 50);
    EXPECT_EQ(game_model::UserData::Instance().GetValue("Lock_1013").ToString(), "false");
    EXPECT_TRUE(exceptions.empty()) << exceptions.front();
}

// The two popups as a player sees them, for a look at the pictures: run in a window
// (xvfb-run) with PUPPY_POPUP_SHOTS naming the folder; skipped without it.
TEST_F(Popups, ScreenshotsOfTheAchievementAndUnlockPopups) {
    const char* dirEnv = std::getenv("PUPPY_POPUP_SHOTS");
    if (dirEnv == nullptr) GTEST_SKIP() << "PUPPY_POPUP_SHOTS names no folder";
    unsetenv("PUPPY_NO_DRAWING");
    const std::filesystem::path dir = dirEnv;
    std::filesystem::create_directories(dir);
    auto& host = Start("Main");
    MainScene* yard = RunToYard();
    ASSERT_NE(yard, nullptr);
    FinishEveryAchievement(1001);  // every badge and the gift box waiting to be opened
    TapAt(kEntry, 3.0f);
    ASSERT_TRUE(host.Shot(dir / "achievements.png").Ok());
    TapAt("@//CloseBtn", 1.5f);

    engine::GameObject* animals = host.Find("Animals");
    MainAniAI* locked = MainAniAI::Generate(1014, &animals->GetTransform());
    locked->MainScene_ = yard;
    host.Frames(2);
    yard->OnAniSelected(locked);
    host.Seconds(1.5f);
    ASSERT_TRUE(host.Shot(dir / "unlock.png").Ok());
    EXPECT_GT(std::filesystem::file_size(dir / "achievements.png"), 1000u);
    EXPECT_GT(std::filesystem::file_size(dir / "unlock.png"), 1000u);
}

}  // namespace
