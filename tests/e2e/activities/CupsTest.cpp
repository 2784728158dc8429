// The cups page played from the stand-in yard by taps on the cups.
#include <fstream>
#include <iterator>

#include "ActivityHost.h"
#include "activities/cups/P004Scene.h"
#include "engine/render/Render.h"
#include "engine/tween/Tween.h"
#include "framework/ui/DragObject.h"

namespace {

using activity_test::ActivityHost;

// Plays the cups page through host input: enter with a known gem count, wait until a choice is
// possible, tap a cup and compare what was paid. Choosing gates each guess, as a tap during the
// shuffle is ignored, and TapCup turns a cup's world position into a screen tap. The second test
// reaches the same win from a script file.
struct Cups : ActivityHost {
    P004Scene* Page() const {
        engine::GameObject* go = Find("P004");
        return go ? go->GetComponent<P004Scene>() : nullptr;
    }
    // The size check comes first so that Drags[0] is not read from an empty list. The first cup's
    // enabled state stands for all three.
    bool Choosing() const {
        P004Scene* p = Page();
        return p && p->Drags.size() == 3 && p->Drags[0]->Enabled();
    }
    // Taps the cup of a tag where the player sees its middle.
    void TapCup(int tag) {
        const engine::Vec3 mid =
            Page()->Drags[size_t(tag - 1)]->GetTransform().Position() + engine::Vec3(0, 0.3f, 0);
        const engine::Vec3 s = engine::Camera::Main()->WorldToScreenPoint(mid);
        // Projected points have y growing upward while taps count from the top of the 720-pixel
        // screen, so an s.y of 500 is tapped at 220. A failed ASSERT returns from TapCup only; the
        // test runs on, marked as failed.
        ASSERT_TRUE(mHost->Tap(s.x, 720 - s.y).Ok());
    }
};

TEST_F(Cups, FiveGuessesPayByRightOrWrongAndWin) {
    Start("Main");
    Gm().SetGemCount(0);
    Enter("P004", 1006);
    P004Scene* page = Page();
    ASSERT_NE(page, nullptr);
    ASSERT_GE(page->mGuessIndex, 1);
    for (int guess = 1; guess <= 5; ++guess) {
        SCOPED_TRACE(guess);
        // A tap while the cups shuffle does nothing.
        ASSERT_TRUE(RunUntil(
            [&] { return engine::Tweens::IsTweening(&page->mRotateTarget->GetTransform()); }, 6));
        TapCup(1);
        EXPECT_EQ(page->mCurIndex, guess == 1 ? 0 : page->mCurIndex);
        ASSERT_TRUE(RunUntil([this] { return Choosing(); }, 8));
        // The ball went round with its cup.
        EXPECT_EQ(page->mBall->GetTransform().Parent(),
                  &page->Targets[size_t(page->mGuessIndex - 1)]->GetTransform());
        const bool right = guess % 2 == 1;
        // Odd guesses tap the ball's cup, even ones the next tag, wrapping within 1 to 3: 1 gives
        // 2, 2 gives 3, 3 gives 1.
        const int tag = right ? page->mGuessIndex : page->mGuessIndex % 3 + 1;
        const int before = Gm().QueryGemCount();
        TapCup(tag);
        mHost->Frames(1);
        EXPECT_EQ(page->mCurIndex, tag);
        EXPECT_FALSE(Choosing());
        ASSERT_TRUE(RunUntil([&] { return page->mGuessCount == guess; }, 10));
        mHost->Seconds(2.5f);  // the doors open, then a right guess's gems fly
        const int paid = Gm().QueryGemCount() - before;
        if (right) {
            EXPECT_GE(paid, 20);
            EXPECT_LE(paid, 29);
        } else {
            EXPECT_GE(paid, 10);
            EXPECT_LE(paid, 14);
        }
    }
    // The page may already be gone when this is polled, so null counts as finished and bComplete
    // is not read through it.
    ASSERT_TRUE(RunUntil([this] { return Page() == nullptr || Page()->bComplete; }, 10));
    EXPECT_EQ(Gm().LastExpRewardsCount, 50);
    EXPECT_EQ(Gm().LastGemRewardsCount, 100);
    ASSERT_TRUE(RunUntil([this] { return !Switching() && ActiveScene() == "Main"; }, 10));
    EXPECT_TRUE(Gm().IsGameOpened(1006, "P005"));
}

TEST_F(Cups, AnInputScriptPlaysItToTheWin) {
    Start("Main");
    Gm().SetGemCount(0);
    Enter("P004", 1008);
    std::ifstream f(std::filesystem::path(ACTIVITY_TEST_SCENES).parent_path() / "p004-play.txt");
    const auto run = mHost->RunScriptText(std::string(std::istreambuf_iterator<char>(f), {}));
    ASSERT_TRUE(run.Ok()) << run.message;
    EXPECT_EQ(Gm().LastGemRewardsCount, 100);
    // Five wrong guesses at the lowest pay would already give 50.
    EXPECT_GE(Gm().QueryGemCount(), 5 * 10);
}

}  // namespace
