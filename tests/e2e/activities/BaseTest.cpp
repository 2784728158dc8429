// The completion protocol of an activity page, on the feeding page, and every page under
// random input.
#include <cstdlib>

#include "ActivityHost.h"
#include "activities/feeding/P003Scene.h"
#include "engine/core/Log.h"

namespace {

using activity_test::ActivityHost;

struct Completion : ActivityHost {
    PMiniGame* Page() const {
        engine::GameObject* go = Find("P003");
        return go ? go->GetComponent<PMiniGame>() : nullptr;
    }
};

TEST_F(Completion, TheDelayDecidesWhenThePageLeaves) {
    struct Case {
        float delay;
        bool atOnce;
    };
    const Case cases[] = {{0, true}, {0.0009f, true}, {-1, true}, {0.001f, false}, {1.5f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.delay);
        Start("Main");
        Enter("P003", 1001);
        PMiniGame* page = Page();
        ASSERT_NE(page, nullptr);
        page->CompleteGame(c.delay, 10, 20);
        EXPECT_EQ(Switching(), c.atOnce);
        EXPECT_EQ(Gm().LastExpRewardsCount, 10);
        EXPECT_EQ(Gm().LastGemRewardsCount, 20);
        if (!c.atOnce) {
            mHost->Seconds(std::max(0.0f, c.delay - 0.05f));
            EXPECT_FALSE(Switching());
            mHost->Seconds(0.1f);
            EXPECT_TRUE(Switching());
        }
        ASSERT_TRUE(RunUntil([this] { return !Switching() && ActiveScene() == "Main"; }, 8));
        EXPECT_TRUE(Gm().IsGameOpened(1001, "P004"));
    }
}

TEST_F(Completion, OnlyTheFirstCallCountsAndRewardsAreNeverCharges) {
    Start("Main");
    Enter("P003", 1001);
    PMiniGame* page = Page();
    engine::LogCapture log;
    page->CompleteGame(1, -5, -7);
    EXPECT_EQ(Gm().LastExpRewardsCount, 0);
    EXPECT_EQ(Gm().LastGemRewardsCount, 0);
    EXPECT_TRUE(log.Contains("negative rewards"));
    page->CompleteGame(0, 30, 40);  // during the delay: changes neither pair nor schedule
    EXPECT_FALSE(Switching());
    EXPECT_EQ(Gm().LastGemRewardsCount, 0);
    mHost->Seconds(1.1f);
    EXPECT_TRUE(Switching());
}

TEST_F(Completion, AStopDuringTheDelayLosesNothingSavedAndPaysNothing) {
    Start("Main");
    Gm().SetGemCount(9);
    Enter("P003", 1001);
    Page()->CompleteGame(2, 10, 20);
    mHost->Seconds(1);
    // The process ends here; what it kept in memory is gone with it.
    mHost.reset();
    Gm().LastExpRewardsCount = 0;
    Gm().LastGemRewardsCount = 0;
    Start("Main");
    EXPECT_EQ(Gm().QueryGemCount(), 9);
    EXPECT_FALSE(Gm().IsGameOpened(1001, "P004"));
    EXPECT_EQ(Gm().QueryGameCompletedTimes(1001, "P003"), 0);
}

TEST_F(Completion, TheInfoBoxComesOnlyOnceLoadingHasEnded) {
    Start("Main");
    Gm().SelectedAniKey = 1001;
    ASSERT_TRUE(LoadingScene::GotoScene("P003"));
    ASSERT_TRUE(RunUntil([this] { return Page() != nullptr; }, 6));
    EXPECT_EQ(Page()->AniInfo, nullptr);
    EXPECT_TRUE(PBase::IsLoading);
    RunUntilIdle();
    mHost->Frames(20);
    EXPECT_NE(Page()->AniInfo, nullptr);
}

// Random input: no exception, and the page can still be left. Routine runs send 3,000 events
// a seed; PUPPY_MONKEY_EVENTS=10000 gives the long run the sanitizer build is checked with.
class RandomInput : public ActivityHost,
                    public ::testing::WithParamInterface<std::tuple<const char*, uint64_t>> {};

TEST_P(RandomInput, NoExceptionAndThePageCanStillBeLeft) {
    const auto& [page, seed] = GetParam();
    // Frames, not pixels, are what random input tests: drawing off keeps thousands of
    // events within a test's time, in the sanitizer build too. Each test is its own process.
    setenv("PUPPY_NO_DRAWING", "1", 1);
    // A small screen draws faster; the pages lay out by their anchors alike.
    Start("Main", seed, 640, 360);
    Gm().SetGemCount(40);
    Enter(page, 1001 + int(seed % 12));
    engine::LogCapture log;
    const int events =
        std::getenv("PUPPY_MONKEY_EVENTS") ? std::atoi(std::getenv("PUPPY_MONKEY_EVENTS")) : 3000;
    const int reentries = Monkey(page, 1001 + int(seed % 12), events, seed, 640, 360);
    RecordProperty("reentries", reentries);
    for (const auto& line : log.Lines())
        EXPECT_EQ(line.text.find("Exception in"), std::string::npos) << line.text;
    RunUntilIdle();
    if (ActiveScene() == page) {
        ASSERT_TRUE(mHost->Key("back").Ok());
        mHost->Frames(2);
    }
    EXPECT_TRUE(RunUntil([this] { return !Switching() && ActiveScene() == "Main"; }, 10));
}

INSTANTIATE_TEST_SUITE_P(Pages, RandomInput,
                         ::testing::Combine(::testing::Values("P003", "P004"),
                                            ::testing::Values(11u, 23u, 37u)));

}  // namespace
