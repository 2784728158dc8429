// The arrow strip, the timer, the stage strip and the result popup on their templates.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "activities/arrows/P007ArrowPanel.h"
#include "activities/arrows/P007CountDownPanel.h"
#include "activities/arrows/P007EvalutePopup.h"
#include "activities/arrows/P007ProgressPanel.h"
#include "engine/core/Core.h"
#include "engine/render/Render.h"
#include "engine/scene/Assets.h"
#include "engine/store/PrefStore.h"
#include "engine/tween/Tween.h"
#include "engine/ui/UI.h"
#include "framework/ui/UiServices.h"
#include "tests/support/UiScene.h"

namespace {

// The panels attach themselves to named screen anchors, so the anchors have to exist before a test
// calls Generate.
struct ArrowPanels : test_support::UiScene {
    void SetUp() override {
        UiScene::SetUp();
        for (const char* anchor :
             {"Screen_Bottom", "Screen_TopRight", "Screen_Top", "Screen_Right"})
            Child(anchor);
        w.Tick(0.01f);
    }
    static engine::Vec3 Pos(const engine::Component& c) { return c.GetTransform().LocalPosition(); }
    // Compares x and y and leaves z out, with a tolerance for positions that come out of a tween.
    static void ExpectAt(const engine::Component& c, engine::Vec3 p) {
        EXPECT_NEAR(Pos(c).x, p.x, 1e-3);
        EXPECT_NEAR(Pos(c).y, p.y, 1e-3);
    }
};

TEST_F(ArrowPanels, TheArrowStripWaitsBelowSlidesUpAndLeavesLower) {
    P007ArrowPanel* panel = P007ArrowPanel::Generate();
    ASSERT_NE(panel, nullptr);
    panel->Init();
    ASSERT_NE(panel->mTargetSpr, nullptr);
    EXPECT_EQ(panel->GetGameObject().Parent()->Name(), "Screen_Bottom");
    ExpectAt(*panel, {0, -100, 0});
    EXPECT_EQ(panel->mTargetSpr->Alpha(), 0);
    // The callback must arrive once the slide is over: not yet at 0.45 s, but exactly once by 0.55
    // s.
    int shown = 0;
    panel->Show([&shown] { ++shown; });
    Run(0.45f);
    EXPECT_EQ(shown, 0);
    Run(0.1f);
    EXPECT_EQ(shown, 1);
    ExpectAt(*panel, {0, 100, 0});
    panel->ShowTarget();
    Run(0.4f);
    EXPECT_NEAR(panel->mTargetSpr->Alpha(), 1, 1e-3);
    // The mark's fade and the strip's slide start in the same frame, and both must be done within
    // 0.6 s. The strip ends at -120, which is 20 lower than the -100 where Init placed it.
    panel->HideTarget();
    panel->Hide();
    Run(0.6f);
    ExpectAt(*panel, {0, -120, 0});
    EXPECT_NEAR(panel->mTargetSpr->Alpha(), 0, 1e-3);
}

TEST_F(ArrowPanels, TheTimerCountsToThreeMinutesAndStopsThere) {
    P007CountDownPanel* timer = P007CountDownPanel::Generate();
    ASSERT_NE(timer, nullptr);
    timer->Init();
    ExpectAt(*timer, {50, 0, 0});
    int over = 0;
    timer->OnTimeOver.Add([&over] { ++over; });
    timer->Show();
    Run(0.5f);
    ExpectAt(*timer, {-225, 0, 0});
    // About four seconds have passed since Show, the slide included. The range of 2 to 3 leaves
    // open when within the slide the first second begins.
    Run(3.5f);
    EXPECT_GE(timer->Duration(), 2);
    EXPECT_LE(timer->Duration(), 3);
    // Jumping to 178 spares the test three minutes of frames. Two more seconds reach the limit of
    // 180, and the extra 0.05 s absorbs rounding in the summed frame times.
    timer->Duration(178);
    Run(2.05f);
    EXPECT_EQ(timer->Duration(), 180);
    EXPECT_EQ(over, 1);
    // Three seconds past the limit show that the count stays at 180 and that the event isn't
    // raised again.
    Run(3);
    EXPECT_EQ(timer->Duration(), 180);
    EXPECT_EQ(over, 1);
    EXPECT_EQ(timer->mCountDownLable->Text(), "180");
    // The three tips are hidden by Init.
    for (const auto& tip : {timer->Tip01, timer->Tip02, timer->Tip03}) {
        ASSERT_NE(tip, nullptr);
        EXPECT_FALSE(tip->ActiveSelf());
    }
}

TEST_F(ArrowPanels, APausedTimerCountsNothing) {
    P007CountDownPanel* timer = P007CountDownPanel::Generate();
    ASSERT_NE(timer, nullptr);
    timer->Init();
    timer->Show();
    Run(0.5f);
    // Paused before the first full second, the timer must still read 0 after 5.2 s. Two seconds of
    // running then give 2, so the paused time isn't caught up.
    timer->Pause = true;
    Run(5.2f);
    EXPECT_EQ(timer->Duration(), 0);
    timer->Pause = false;
    Run(2);
    EXPECT_EQ(timer->Duration(), 2);
}

TEST_F(ArrowPanels, TwoPlusCountsFloatTwoLabelsAndCountTwo) {
    P007CountDownPanel* timer = P007CountDownPanel::Generate();
    ASSERT_NE(timer, nullptr);
    timer->Init();
    // Counts the floating copies as siblings of the count label whose names start with
    // "CurrCount". The label matches that prefix too, hence the minus one.
    auto floating = [timer] {
        int n = 0;
        const engine::Transform* parent = timer->mCurrCountLable->GetTransform().Parent();
        for (int i = 0; i < parent->ChildCount(); ++i)
            if (parent->GetChild(i)->GetGameObject().Name().rfind("CurrCount", 0) == 0) ++n;
        return n - 1;
    };
    // Both calls fall in one frame, so neither may replace the other's label: two float at once
    // and the count is 2. After 0.4 s the copies are gone while the count stays.
    timer->PlusCount(engine::Color(1, 0.5f, 0, 1), "+", 40);
    timer->PlusCount(engine::Color(1, 0.5f, 0, 1), "+", 40);
    w.Tick(0.01f);
    EXPECT_EQ(timer->CurrCount(), 2);
    EXPECT_EQ(timer->mCurrCountLable->Text(), "2");
    EXPECT_EQ(floating(), 2);
    Run(0.4f);
    EXPECT_EQ(floating(), 0);
    EXPECT_EQ(timer->mCurrCountLable->Text(), "2");
}

TEST_F(ArrowPanels, TheStageStripMovesItsCurrentMark) {
    P007ProgressPanel* strip = P007ProgressPanel::Generate();
    ASSERT_NE(strip, nullptr);
    strip->Init();
    // Index 0 of both arrays is the jump stage and index 1 the grass stage, as the checks below
    // use them.
    for (int i = 0; i < P007ProgressPanel::kStages; ++i) {
        ASSERT_NE(strip->FinishSpr[size_t(i)], nullptr);
        ASSERT_NE(strip->CurentSpr[size_t(i)], nullptr);
    }
    ExpectAt(*strip, {0, 150, 0});
    int shown = 0;
    strip->Show([&shown] { ++shown; });
    Run(0.55f);
    EXPECT_EQ(shown, 1);
    ExpectAt(*strip, {0, -50, 0});
    // Each 0.4 s wait lets a fade finish before the next call, so moving on to grass has to fade
    // the jump mark out as well as the grass mark in.
    strip->ShowJumpCurrent();
    Run(0.4f);
    strip->ShowGrassCurrent();
    Run(0.4f);
    EXPECT_NEAR(strip->CurentSpr[0]->Alpha(), 0, 1e-3);
    EXPECT_NEAR(strip->CurentSpr[1]->Alpha(), 1, 1e-3);
    // Alpha alone proves little, since an inactive object can hold an alpha of 1 and still not be
    // drawn.
    EXPECT_TRUE(strip->CurentSpr[1]->GetGameObject().ActiveSelf());
    strip->ShowJumpFinish();
    Run(0.4f);
    EXPECT_NEAR(strip->FinishSpr[0]->Alpha(), 1, 1e-3);
    // Unlike the arrow strip, this one returns to the very place Init gave it.
    strip->Hide();
    Run(0.55f);
    ExpectAt(*strip, {0, 150, 0});
}

TEST_F(ArrowPanels, TheResultPopupIsTheCupsPopupOnTheRight) {
    P007EvalutePopup* popup = P007EvalutePopup::Generate();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->GetGameObject().Parent()->Name(), "Screen_Right");
    w.Tick(0.01f);
    EXPECT_NE(popup->GoldCup, nullptr);
    EXPECT_NE(popup->mDone, nullptr);
    // Generating the popup must not open it.
    EXPECT_FALSE(popup->IsShown());
}

}  // namespace
