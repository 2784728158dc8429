// The info box on its real template: gains and spends through the saved total, the level
// ring and its edge marker, the level-change call to the yard's puppy and the video reward.
#include <cmath>

#include "HudFixture.h"
#include "framework/components/SceneComponents.h"
#include "framework/services/GameCenterManager.h"
#include "framework/ui/DragObject.h"
#include "framework/util/ToolUtils.h"
#include "home/hud/AniInfoBox.h"

ENGINE_REGISTER(hud_test::RecordingHint)
ENGINE_REGISTER(hud_test::LevelListener)

namespace {

using hud_test::HudFixture;

struct InfoBox : HudFixture {
    AniInfoBox* box = nullptr;
    void SetUp() override {
        HudFixture::SetUp();
        box = AniInfoBox::Generate(0);
        ASSERT_NE(box, nullptr);
        w.Tick(0.016f);  // the first frame wires the box
    }
    // Fly-out labels under the counter and their texts.
    std::vector<std::string> Flyouts() const {
        std::vector<std::string> out;
        for (auto* f : box->mGemNumLab->GetGameObject().GetComponentsInChildren<LabelFadeInout>())
            if (f->Label) out.push_back(f->Label->Text());
        return out;
    }
    float EdgeAngle() const { return box->mLevelScheduleEdge->GetTransform().LocalEulerAngles().z; }
};

// Angles as the transform gives them back, folded into (-180, 180].
float Fold(float deg) {
    float a = std::fmod(deg, 360.0f);
    if (a > 180) a -= 360;
    if (a <= -180) a += 360;
    return a;
}

TEST_F(InfoBox, StandsUnderTheTopRightAnchorWithEveryChildFound) {
    EXPECT_EQ(box->GetGameObject().Parent()->Name(), "Screen_TopRight");
    EXPECT_TRUE(box->mLevelLab && box->mInfoBtn && box->mGetDiamond && box->mAppInviteBtn &&
                box->mPonyIcon && box->mLevelSchedule && box->mLevelScheduleEdge && box->mGemIcon &&
                box->mGemNumLab);
    EXPECT_EQ(box->mLevelLab->Text(), "Lv.1");
    EXPECT_EQ(box->mPonyIcon->SpriteName(), "Icon_ani_01");
    // The gem icon is on screen, inside the top-right quarter.
    const engine::Vec2 gem = ScreenOf(&box->mGemIcon->GetGameObject());
    EXPECT_GT(gem.x, 640);
    EXPECT_LT(gem.x, 1280);
    EXPECT_GT(gem.y, 360);
    EXPECT_LT(gem.y, 720);
}

TEST_F(InfoBox, GainsAndSpendsGoThroughTheSavedTotal) {
    LocalGameService::SetSignedIn(true);
    struct Case {
        const char* what;
        int start;
        bool add;
        int count;
        int total;
        const char* flyout;  // null: nothing shown
        bool clickSound;
        bool hint;
    };
    const Case cases[] = {
        {"a gain", 10, true, 5, 15, "+5", true, false},
        {"a negative gain adds its size", 10, true, -5, 15, "+5", true, false},
        {"a zero gain shows nothing", 10, true, 0, 10, nullptr, false, false},
        {"a spend", 10, false, 4, 6, "-4", false, false},
        {"a negative spend takes its size", 10, false, -4, 6, "-4", false, false},
        {"a zero spend shows nothing", 10, false, 0, 10, nullptr, false, false},
        {"spending it all leaves 0 without a hint", 7, false, 7, 0, "-7", false, false},
        {"an overspend hints and spends nothing", 3, false, 5, 3, nullptr, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Gm().SetGemCount(c.start);
        box->ResetUI(1001);
        Run(1.0f);  // earlier fly-outs are gone
        sounds.clear();
        hint->shown.clear();
        const int total = c.add ? box->AddGem(c.count) : box->MinusGem(c.count);
        EXPECT_EQ(total, c.total);
        EXPECT_EQ(Gm().QueryGemCount(), c.total);
        EXPECT_EQ(Count("Common:Click001"), c.clickSound ? 1 : 0);
        const auto flyouts = Flyouts();
        if (c.flyout) {
            ASSERT_EQ(flyouts.size(), 1u);
            EXPECT_EQ(flyouts[0], c.flyout);
        } else {
            EXPECT_TRUE(flyouts.empty());
        }
        EXPECT_EQ(box->mGemNumLab->ResultValue, c.hint ? c.start : c.total);
        EXPECT_EQ(hint->shown.size(), c.hint ? 1u : 0u);
        if (c.hint) {
            EXPECT_EQ(hint->shown[0], Gm().GetString(1002));
        }
    }
    // Only gains are reported, and the board keeps the best total.
    EXPECT_EQ(LocalGameService::BestScore("DiamondCounts"), 15);
}

TEST_F(InfoBox, TheCounterCountsTowardTheNewTotal) {
    Gm().SetGemCount(100);
    box->ResetUI(1001);
    EXPECT_EQ(box->mGemNumLab->mValue, 100);
    box->AddGem(50);
    Run(3);
    EXPECT_EQ(box->mGemNumLab->mValue, 150);
}

TEST_F(InfoBox, TheEdgeMarkerRidesTheEndOfTheFilledArc) {
    const int top = game_model::GameManager::QueryAniMaxLevel(1001);
    Gm().SetAniExp(1001, 20);  // half-way through level 2
    box->ResetUI(1001);
    EXPECT_NEAR(box->mLevelSchedule->FillAmount(), 0.5f, 1e-4);
    EXPECT_NEAR(Fold(EdgeAngle()), Fold(90 - 180), 1e-3);
    EXPECT_EQ(box->mLevelLab->Text(), "Lv.2");

    Gm().SetAniExp(1001, 5000);
    ASSERT_EQ(Gm().QueryAniLevel(1001), top);
    box->ResetUI(1001);
    EXPECT_FLOAT_EQ(box->mLevelSchedule->FillAmount(), 1);
    EXPECT_FALSE(box->mLevelScheduleEdge->GetGameObject().ActiveSelf());

    // A puppy below the top shows its marker again.
    Gm().SetAniExp(1002, 15);
    box->ResetUI(1002);
    EXPECT_TRUE(box->mLevelScheduleEdge->GetGameObject().ActiveSelf());
    EXPECT_NEAR(box->mLevelSchedule->FillAmount(), 0.25f, 1e-4);
    EXPECT_NEAR(Fold(EdgeAngle()), 0, 1e-3);
    EXPECT_EQ(box->mPonyIcon->SpriteName(), "Icon_ani_02");
}

TEST_F(InfoBox, ExperienceMovesTheRingAndTellsTheYardPuppy) {
    auto* puppy = engine::GameObject::Create("1001");
    auto* listener = puppy->AddComponent<hud_test::LevelListener>();
    Gm().CurSelectAni = listener;

    // No level-up: the ring moves to the new progress, the label at once, one call.
    Gm().SetAniExp(1001, 15);
    box->ResetUI(1001);
    Gm().SetAniExp(1001, 25);
    box->ResetExp(false);
    EXPECT_EQ(listener->changes, 1);
    Run(0.4f);
    EXPECT_NEAR(box->mLevelSchedule->FillAmount(), 0.75f, 1e-3);
    EXPECT_NEAR(Fold(EdgeAngle()), Fold(90 - 270), 1e-2);

    // Level-up: full ring first, then the new level and a restart toward its progress.
    Gm().SetAniExp(1001, 45);  // half-way through level 3
    box->ResetExp(true);
    EXPECT_EQ(box->mLevelLab->Text(), "Lv.2");  // the label waits for the fill
    Run(0.31f);
    EXPECT_EQ(box->mLevelLab->Text(), "Lv.3");
    EXPECT_EQ(listener->changes, 3);
    Run(0.4f);
    EXPECT_NEAR(box->mLevelSchedule->FillAmount(), 0.5f, 1e-3);

    // A level-up to the top leaves the ring full and the marker hidden.
    Gm().SetAniExp(1001, 5000);
    box->ResetExp(true);
    Run(0.8f);
    EXPECT_FLOAT_EQ(box->mLevelSchedule->FillAmount(), 1);
    EXPECT_FALSE(box->mLevelScheduleEdge->GetGameObject().ActiveSelf());
}

TEST_F(InfoBox, WithoutAYardPuppyTheLevelChangeGoesNowhereQuietly) {
    engine::LogCapture log;
    Gm().SetAniExp(1001, 45);
    box->ResetExp(true);
    Run(0.8f);
    EXPECT_FALSE(log.Contains("has no receiver"));
    EXPECT_FALSE(log.Contains("Exception in"));
}

TEST_F(InfoBox, AVideoRewardPaysAHundredOneSecondLater) {
    Gm().SetGemCount(5);
    ToolUtils::OnCompleteRewardVideoEvent.Raise(100);
    Run(0.9f);
    EXPECT_EQ(Gm().QueryGemCount(), 5);
    Run(0.2f);
    EXPECT_EQ(Gm().QueryGemCount(), 105);
}

TEST_F(InfoBox, TheIconOnlySoundsWithoutSubscribersAndRaisesWithThem) {
    const engine::Vec2 icon = ScreenOf(&box->mInfoBtn->GetGameObject());
    Tap(icon);
    EXPECT_EQ(Count("Common:button"), 1);
    int raised = 0;
    box->OnClickAchievement.Add([&raised] { ++raised; });
    Tap(icon);
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(Count("Common:button"), 2);
}

TEST_F(InfoBox, TheGemButtonOpensTheFreeVideoPopup) {
    Tap(ScreenOf(&box->mGetDiamond->GetGameObject()));
    EXPECT_EQ(Count("Common:button"), 1);
    EXPECT_NE(engine::GameObject::Find("UI Root/UIGetFreeVideo(Clone)"), nullptr);
}

TEST_F(InfoBox, GemsFlownFromAnObjectArriveBeforeTheyCount) {
    auto* start = engine::GameObject::Create("Start");
    Gm().SetGemCount(0);
    Gm().AddGem(start, 12);  // the page's box takes it
    Run(0.8f);
    EXPECT_EQ(Gm().QueryGemCount(), 0);
    Run(0.3f);
    EXPECT_EQ(Gm().QueryGemCount(), 12);
}

TEST_F(InfoBox, AddExpFliesNothingForAPuppyAtTheTop) {
    Gm().SaveSelectAniKey(1001);
    Gm().SetAniExp(1001, 5000);
    box->AddExp(&box->GetGameObject(), 0, 0);
    EXPECT_EQ(engine::GameObject::Find("UI Root/GetExp(Clone)"), nullptr);
    Gm().SetAniExp(1001, 0);
    box->AddExp(&box->GetGameObject(), 0, 0);
    EXPECT_NE(engine::GameObject::Find("UI Root/GetExp(Clone)"), nullptr);
}

}  // namespace
