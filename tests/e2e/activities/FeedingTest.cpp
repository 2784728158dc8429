// The feeding page played from the stand-in yard with real taps and swipes.
#include <fstream>
#include <iterator>

#include "ActivityHost.h"
#include "activities/feeding/P003AniAI.h"
#include "activities/feeding/P003GameBox.h"
#include "activities/feeding/P003Scene.h"
#include "engine/physics/Physics.h"
#include "engine/render/Render.h"
#include "engine/tween/Tween.h"
#include "engine/ui/UI.h"
#include "framework/ui/DialogBox.h"
#include "framework/ui/DragObject.h"
#include "game_model/UserData.h"

namespace {

using activity_test::ActivityHost;

// Plays the feeding page with taps, swipes and a script file, and checks the meals, the gems and
// what the yard is left with. The tests set the gem count before entering, because it decides
// which foods can be chosen. Ready tells when the page takes a choice; Eat waits for it, taps a
// food and waits for the meal counter to rise. Final rewards are read apart from the gem count,
// which in these tests holds only the starting gems and what the meals paid.
std::string ReadFile(const std::filesystem::path& p) {
    std::ifstream f(p);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

struct Feeding : ActivityHost {
    P003Scene* Page() const {
        engine::GameObject* go = Find("P003");
        return go ? go->GetComponent<P003Scene>() : nullptr;
    }
    // The picker is open, its foods take touches and the puppy waits in the middle.
    bool Ready() const {
        // The page is looked up afresh on each call, so this can be polled while scenes change; a
        // page that lacks its picker or puppy is simply not ready.
        P003Scene* page = Page();
        if (!page || !page->mP003GameBox || !page->mAniAI) return false;
        const P003GameBox& box = *page->mP003GameBox;
        if (!box.mSwapShowed || engine::Tweens::IsTweening(&box.mBackground->GetTransform()))
            return false;
        // The first food's collider stands for the whole picker. The puppy's tween is checked as
        // well, because the picker can be open while the puppy is still on its way.
        auto* c = box.mGameItems[0]->GetGameObject().GetComponent<engine::Collider>();
        return c && c->Enabled() && !engine::Tweens::IsTweening(&page->mAniAI->GetTransform());
    }
    void Eat(int food) {
        ASSERT_TRUE(RunUntil([this] { return Ready(); }, 6));
        // Read only after Ready, so the count is settled and the wait below looks for exactly one
        // more meal.
        const int before = Page()->mFoodCount;
        ASSERT_TRUE(mHost->Tap("@//Food00" + std::to_string(food)).Ok());
        // Page() is tested again inside the wait, as the page could go away while the frames run.
        // A failure here ends Eat but not the calling test.
        ASSERT_TRUE(RunUntil([&] { return Page() && Page()->mFoodCount == before + 1; }, 8))
            << "meal " << before + 1 << " was not eaten";
    }
    std::string HintText() const {
        auto* box = engine::GameObject::FindObjectOfType<DialogBox>();
        // With no bubble or no label the text is empty, so a comparison with an expected hint
        // fails cleanly instead of reading through null.
        return box && box->Label ? box->Label->Text() : "";
    }
};

TEST_F(Feeding, FiveMealsWinAndTheYardGetsThePairAndTheNextGame) {
    Start("Main");
    Gm().SetGemCount(2);  // just enough for food 2, which costs nothing
    Enter("P003", 1003);
    ASSERT_NE(Page(), nullptr);
    ASSERT_NE(Page()->AniInfo, nullptr);
    for (int meal = 1; meal <= 5; ++meal) {
        SCOPED_TRACE(meal);
        Eat(2);
        // The final reward must not show up early: after meals one to four the stored gem reward
        // is still 0, and only the fifth sets it.
        if (meal < 5) {
            EXPECT_EQ(Gm().LastGemRewardsCount, 0);
            EXPECT_FALSE(Page()->bComplete);
        }
    }
    EXPECT_TRUE(Page()->bComplete);
    // Stored at the call, before the delay.
    EXPECT_EQ(Gm().LastExpRewardsCount, 10);
    EXPECT_EQ(Gm().LastGemRewardsCount, 20);
    ASSERT_TRUE(RunUntil([this] { return !Switching() && ActiveScene() == "Main"; }, 12));
    // 2 + 25 = 27: the 20 gems of the final reward are not part of this count, just as its 10
    // experience is not in the 50 below.
    EXPECT_EQ(Gm().QueryGemCount(), 2 + 5 * 5);  // every meal of food 2 paid 5
    EXPECT_EQ(Gm().QueryAniExp(1003), 5 * 10);   // and flew 10 experience
    EXPECT_TRUE(Gm().IsGameOpened(1003, "P004"));
    EXPECT_TRUE(Gm().IsLastOpenedGame(1003, game_model::PageNumber::P004));
    EXPECT_EQ(Gm().QueryGameCompletedTimes(1003, "P003"), 1);
    // Completion is saved as the text "True"; a key that was never written gives no value and so
    // fails the comparison.
    EXPECT_EQ(game_model::UserData::Instance().FindValue("P003_game_completed"), "True");
}

TEST_F(Feeding, TooFewGemsOpenTheFreeVideoPopupAndNothingElse) {
    Start("Main");
    // One gem short of food 1 and exactly enough for food 4, so the same balance tests both sides
    // of the limit.
    Gm().SetGemCount(4);
    Enter("P003", 1001);
    ASSERT_TRUE(RunUntil([this] { return Ready(); }, 6));
    ASSERT_TRUE(mHost->Tap("@//Food001").Ok());  // needs 5
    mHost->Frames(5);
    EXPECT_NE(Find("//UIGetFreeVideo(Clone)"), nullptr);
    EXPECT_EQ(HintText(), "Insufficient diamonds");
    // 0 means that no food is chosen; the refused tap must leave it so.
    EXPECT_EQ(Page()->mFoodID, 0);
    EXPECT_EQ(Gm().QueryGemCount(), 4);

    mHost->Seconds(0.6f);
    const auto closed = mHost->Tap("@UI Root/UIGetFreeVideo(Clone)/content/ButtonClose");
    ASSERT_TRUE(closed.Ok()) << closed.message;
    mHost->Seconds(3);  // the hint bubble, which takes the next tap, has gone too
    EXPECT_EQ(Find("//UIGetFreeVideo(Clone)"), nullptr);
    ASSERT_TRUE(mHost->Tap("@//Food004").Ok());  // exactly 4
    mHost->Frames(2);
    EXPECT_EQ(Page()->mFoodID, 4);
    EXPECT_EQ(Gm().QueryGemCount(), 4);  // choosing costs nothing
}

TEST_F(Feeding, AnUpwardSwipeChoosesBeforeTheFingerLifts) {
    Start("Main");
    Gm().SetGemCount(10);
    Enter("P003", 1001);
    ASSERT_TRUE(RunUntil([this] { return Ready(); }, 6));
    ASSERT_TRUE(mHost->Press("@//Food003").Ok());
    mHost->Frames(1);
    engine::GameObject* item = Find("//Food003");
    // Straight up from the item, in screen pixels from the top-left.
    auto* cam = Find("UI Root/Camera")->GetComponent<engine::Camera>();
    const engine::Vec3 s = cam->WorldToScreenPoint(item->GetTransform().Position());
    // Moves count y from the top of the 720-pixel screen, so the projected y is flipped once here
    // and going up means subtracting.
    const float x = s.x, y = 720 - s.y;
    // Six steps of 30 pixels, one frame apart, end 180 above the start, where the release also
    // happens. The frame after each move lets the page see the swipe as it grows.
    for (int step = 1; step <= 6; ++step) {
        ASSERT_TRUE(mHost->Move(x, y - 30.0f * step).Ok());
        mHost->Frames(1);
    }
    // Checked while the finger is still down; the same check after the release shows that lifting
    // it does not change the choice.
    EXPECT_EQ(Page()->mFoodID, 3);
    ASSERT_TRUE(mHost->Release(x, y - 180).Ok());
    mHost->Frames(2);
    EXPECT_EQ(Page()->mFoodID, 3);
}

TEST_F(Feeding, ASidewaysDragScrollsAndChoosesNothing) {
    Start("Main");
    Gm().SetGemCount(10);
    Enter("P003", 1001);
    ASSERT_TRUE(RunUntil([this] { return Ready(); }, 6));
    ASSERT_TRUE(mHost->Drag("@//Food002", "@//Food004", 0.3f).Ok());
    mHost->Frames(5);
    // The drag starts on one food and ends on another, yet neither may be chosen, nor the popup
    // opened as for a refused tap.
    EXPECT_EQ(Page()->mFoodID, 0);
    EXPECT_EQ(Find("//UIGetFreeVideo(Clone)"), nullptr);
}

TEST_F(Feeding, TheCameraFollowsThePuppyToTheFoodAndBack) {
    Start("Main");
    Gm().SetGemCount(10);
    Enter("P003", 1001);
    // Taken before any food is chosen, as the reference for the camera's move toward smaller z.
    const engine::Vec3 home = engine::Camera::Main()->GetTransform().Position();
    ASSERT_TRUE(RunUntil([this] { return Ready(); }, 6));
    ASSERT_TRUE(mHost->Tap("@//Food005").Ok());
    // The puppy runs toward the camera, through the front trigger.
    ASSERT_TRUE(RunUntil(
        [&] { return engine::Camera::Main()->GetTransform().Position().z < home.z - 0.2f; }, 4));
    ASSERT_TRUE(RunUntil([this] { return Ready(); }, 8));
    // Ready covers the puppy and the picker but not the camera, which gets a second to settle
    // before its rest position is taken. A second sample one second later must match it.
    mHost->Seconds(1);
    const engine::Vec3 rest = engine::Camera::Main()->GetTransform().Position();
    mHost->Seconds(1);
    // Stopped: no more steps once the puppy is back.
    EXPECT_NEAR(engine::Camera::Main()->GetTransform().Position().z, rest.z, 1e-4);
    EXPECT_NEAR(Page()->mAniAI->GetTransform().Position().z, Page()->mCenterPos.z, 1e-3);
    EXPECT_NEAR(Page()->mAniAI->GetTransform().EulerAngles().y, 180, 0.5);
}

TEST_F(Feeding, LeavingEarlyPaysNothingButKeepsTheMealsGems) {
    Start("Main");
    Gm().SetGemCount(5);
    Enter("P003", 1002);
    Eat(1);
    // Food 1 needs 5 gems but does not take them: its meal adds 10, so 5 becomes 15.
    EXPECT_EQ(Gm().QueryGemCount(), 15);
    ASSERT_TRUE(mHost->Key("back").Ok());
    ASSERT_TRUE(RunUntil([this] { return !Switching() && ActiveScene() == "Main"; }, 8));
    EXPECT_EQ(Gm().LastExpRewardsCount, 0);
    EXPECT_EQ(Gm().LastGemRewardsCount, 0);
    // Opening the next game belongs to the win, so a single meal must not do it.
    EXPECT_FALSE(Gm().IsGameOpened(1002, "P004"));
    EXPECT_EQ(Gm().QueryGemCount(), 15);
}

TEST_F(Feeding, AnInputScriptPlaysItToTheWin) {
    Start("Main");
    Gm().SetGemCount(5);
    Enter("P003", 1005);
    const auto run = mHost->RunScriptText(
        ReadFile(std::filesystem::path(ACTIVITY_TEST_SCENES).parent_path() / "p003-play.txt"));
    ASSERT_TRUE(run.Ok()) << run.message;
    EXPECT_EQ(Gm().LastGemRewardsCount, 20);
    // 5 + 20 + 10 = 35; as above, the final 20 is stored apart from this count.
    EXPECT_EQ(Gm().QueryGemCount(), 5 + 4 * 5 + 10);  // four drumsticks and a bone
}

}  // namespace
