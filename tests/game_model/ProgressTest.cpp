/*
 * Follows a win through the manager: it marks the page completed, raises a capped count for that
 * puppy and opens the next game, and the counts together complete an achievement. Opened flags
 * live in the store, while the lists of new icons and newly opened games are fields of the
 * manager. ProgressTest seeds those flags before each test, since the wins build on them.
 * PhotoCooldownTest covers a separate timer, whose end is saved as text and compared with a clock
 * held still.
 */
#include <ctime>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "StoreFixture.h"
#include "bench/common/AllocCounter.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "game_model/GameManager.h"

namespace game_model::testing {
namespace {

using Icons = std::vector<std::string>;

class ProgressTest : public StoreTest {
protected:
    // Seeding opens P001 and closes P002 to P007 for each puppy, the state from which the tests
    // count their changes.
    void SetUp() override {
        StoreTest::SetUp();
        gm.InitGameOpenedState();
    }
    void Win(int puppy, PageNumber page, int times = 1) {
        for (int i = 0; i < times; ++i) gm.CompleteGame(puppy, page);
    }
};

// A win on one page opens the following one and reports it twice: as an icon name, and as a
// "puppy:page" entry that stays until that game is entered.
TEST_F(ProgressTest, WinningOpensTheNextGameForThatPuppyOnly) {
    Win(1003, PageNumber::P001);
    EXPECT_TRUE(gm.IsGameOpened(1003, PageNumber::P002));
    EXPECT_TRUE(gm.IsGameOpened(1003, "P002"));
    EXPECT_FALSE(gm.IsGameOpened(1004, PageNumber::P002));
    EXPECT_EQ(gm.LastNeedShowIcons, Icons{"main_game02"});
    EXPECT_EQ(gm.mLastOpenedGames, Icons{"1003:P002"});
    EXPECT_TRUE(gm.IsLastOpenedGame(1003, PageNumber::P002));
    EXPECT_EQ(gm.QueryGameCompletedTimes(1003, PageNumber::P001), 0);  // P001 counts for none
    // This key names the page but no puppy, unlike the opened flags, so a win with one puppy marks
    // the page completed for all of them.
    EXPECT_EQ(Store().GetString("P001_game_completed"), "True");

    Win(1003, PageNumber::P001);  // already open: nothing new
    EXPECT_EQ(gm.LastNeedShowIcons, Icons{"main_game02"});
    EXPECT_EQ(gm.mLastOpenedGames, Icons{"1003:P002"});

    gm.EnterGame(1003, PageNumber::P003);  // not in the list: nothing
    EXPECT_EQ(gm.mLastOpenedGames, Icons{"1003:P002"});
    gm.EnterGame(1003, PageNumber::P002);
    EXPECT_TRUE(gm.mLastOpenedGames.empty());
    EXPECT_FALSE(gm.IsLastOpenedGame(1003, PageNumber::P002));
}

TEST_F(ProgressTest, TheChainRunsToP007WhichOpensNothingNew) {
    const PageNumber chain[] = {PageNumber::P001, PageNumber::P002, PageNumber::P003,
                                PageNumber::P004, PageNumber::P005, PageNumber::P006};
    for (const PageNumber page : chain) Win(1001, page);
    EXPECT_EQ(gm.LastNeedShowIcons, (Icons{"main_game02", "main_game03", "main_game04",
                                           "main_game05", "main_game06", "main_game07"}));
    // Emptied so that only the P007 win could put something in. That win is still counted,
    // although no game follows it.
    gm.LastNeedShowIcons.clear();
    Win(1001, PageNumber::P007);
    EXPECT_TRUE(gm.LastNeedShowIcons.empty());
    EXPECT_EQ(gm.QueryGameCompletedTimes(1001, PageNumber::P007), 1);
    // A game opened by a win stays open through every later seeding.
    gm.InitGameOpenedState();
    EXPECT_TRUE(gm.IsGameOpened(1001, PageNumber::P007));
}

TEST_F(ProgressTest, WinsAreCountedUpToTheTarget) {
    struct Case {
        PageNumber page;
        int wins, counted;
    };
    // P002 stops counting at 2 and P003 at 3, while P001 stays at 0 however often it is won.
    const Case cases[] = {
        {PageNumber::P002, 1, 1}, {PageNumber::P002, 2, 2}, {PageNumber::P002, 5, 2},
        {PageNumber::P003, 3, 3}, {PageNumber::P003, 4, 3}, {PageNumber::P001, 4, 0},
    };
    // Each case gets a puppy of its own, so counts from one case do not add to the next.
    int puppy = 1001;
    for (const Case& c : cases) {
        Win(puppy, c.page, c.wins);
        EXPECT_EQ(gm.QueryGameCompletedTimes(puppy, c.page), c.counted)
            << PageName(c.page) << " x" << c.wins;
        EXPECT_EQ(gm.QueryGameCompletedTimes(puppy, PageName(c.page)), c.counted);
        ++puppy;
    }
}

TEST_F(ProgressTest, P008HasNoRowAndRecordsOnlyItsFlag) {
    const auto before = Store().Entries();
    Win(1001, PageNumber::P008);
    auto after = Store().Entries();
    // Exactly one new key means that neither a count nor an opened flag was written for P008.
    ASSERT_EQ(after.size(), before.size() + 1);
    EXPECT_EQ(Store().GetString("P008_game_completed"), "True");
    EXPECT_TRUE(gm.LastNeedShowIcons.empty());
    EXPECT_TRUE(gm.mLastOpenedGames.empty());
}

TEST_F(ProgressTest, AchievementsCompleteOnlyWhenEveryTargetIsReached) {
    const int k = 1005;
    EXPECT_FALSE(gm.IsAchievementCompleted(k));
    EXPECT_FALSE(gm.IsAchievementNeedShowNew(k));
    Win(k, PageNumber::P001, 10);  // never matters
    // Two wins reach the P002 target, which is enough for something new to show but not for the
    // whole achievement.
    Win(k, PageNumber::P002, 2);
    EXPECT_TRUE(gm.IsAchievementNeedShowNew(k));
    EXPECT_FALSE(gm.IsAchievementCompleted(k));
    // Once the effect is marked as shown, P002 no longer asks for attention. The mark is set by
    // page name and read back by enum value, so both forms must lead to the same key.
    gm.SetAchievementEffectShowed(k, "P002");
    EXPECT_TRUE(gm.IsAchievementEffectShowed(k, PageNumber::P002));
    EXPECT_FALSE(gm.IsAchievementNeedShowNew(k));
    // Three wins reach the target of each of these pages, which leaves P007 as the only one
    // missing.
    for (const PageNumber p :
         {PageNumber::P003, PageNumber::P004, PageNumber::P005, PageNumber::P006}) {
        Win(k, p, 3);
    }
    EXPECT_FALSE(gm.IsAchievementCompleted(k));
    // One win short of the target of 3.
    Win(k, PageNumber::P007, 2);
    EXPECT_FALSE(gm.IsAchievementCompleted(k));
    Win(k, PageNumber::P007, 2);  // held at 3
    EXPECT_TRUE(gm.IsAchievementCompleted(k));
    EXPECT_FALSE(gm.IsAchievementCompleted(1006));

    EXPECT_FALSE(gm.IsTakeAchievementGift(k));
    gm.TakeAchievementGift(k);
    EXPECT_TRUE(gm.IsTakeAchievementGift(k));
    EXPECT_EQ(Store().GetString("Is_Take_Achievement_Gift_1005"), "True");
}

TEST_F(ProgressTest, RandomGameDrawsAmongOpenedGames) {
    engine::Random::Seed(7);
    // After seeding only P001 is open for this puppy, so every draw must return it.
    for (int i = 0; i < 20; ++i) EXPECT_EQ(gm.RandomGame(1002), PageNumber::P001);
    Win(1002, PageNumber::P001);
    Win(1002, PageNumber::P002);
    std::set<PageNumber> drawn;
    // With three open games the chance that 200 draws miss a given one is (2/3)^200, practically
    // zero. Comparing whole sets also proves that no closed game was drawn.
    for (int i = 0; i < 200; ++i) drawn.insert(gm.RandomGame(1002));
    EXPECT_EQ(drawn, (std::set<PageNumber>{PageNumber::P001, PageNumber::P002, PageNumber::P003}));
}

// Asked on every tip from the yard's frames: neither the flags' keys nor their values are
// copied to the heap, and a flag saved as no bool still reads as closed, with a warning.
TEST_F(ProgressTest, OpenedGamesAreReadWithoutTheHeap) {
    Win(1002, PageNumber::P001);
    gm.IsGameOpened(1002, PageNumber::P001);  // the store's first read prepares its query
    // Starts after the win and the first read, because both may allocate and would spoil the
    // count.
    const bench::allocs::Scope scope;
    for (int i = 0; i < 20; ++i) gm.RandomGame(1002);
    EXPECT_TRUE(gm.IsGameOpened(1002, PageNumber::P002));
    EXPECT_FALSE(gm.IsGameOpened(1002, PageNumber::P005));
    // Read before the loop below, whose store writes and log capture may use the heap.
    EXPECT_EQ(scope.Count(), 0);

    const struct {
        const char* saved;
        bool opened;
        bool warned;
    } cases[] = {{"True", true, false}, {"false", false, false}, {"open", false, true}};
    for (const auto& c : cases) {
        Store().SetString(GameManager::ToKey(1003, "P004"), c.saved);
        engine::LogCapture log;
        EXPECT_EQ(gm.IsGameOpened(1003, PageNumber::P004), c.opened) << c.saved;
        EXPECT_EQ(log.Contains(engine::LogLevel::Warning, "is no bool"), c.warned) << c.saved;
    }
}

TEST_F(ProgressTest, PageNames) {
    EXPECT_EQ(GameManager::ToPage("P003"), PageNumber::P003);
    EXPECT_EQ(GameManager::ToPage("DressUp"), PageNumber::DressUp);
    EXPECT_EQ(PageName(PageNumber::None), "None");
    // Names must match exactly, including letter case. An unknown name throws and does not turn
    // into PageNumber::None.
    EXPECT_THROW(GameManager::ToPage("p003"), std::invalid_argument);
    EXPECT_THROW(GameManager::ToPage("P010"), std::invalid_argument);
}

// Holds the clock at 07:05:00 on 9 March 2024, since the remaining time is the saved end minus now
// and would otherwise change from run to run.
class PhotoCooldownTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        // Value initialisation zeroes the fields not set below, including the seconds, on which
        // the exact remainders depend.
        std::tm now{};
        now.tm_year = 2024 - 1900;
        now.tm_mon = 2;  // March
        now.tm_mday = 9;
        now.tm_hour = 7;
        now.tm_min = 5;
        engine::Clock::Set(now);
    }
    void TearDown() override {
        engine::Clock::Reset();
        StoreTest::TearDown();
    }
    // Gives "(none)" for a missing key, so a test can tell that nothing was saved.
    static std::string Saved() { return Store().GetString("TakePhoto_Opened_Time", "(none)"); }
};

TEST_F(PhotoCooldownTest, NothingSavedMeansReadyAndSavesNothing) {
    EXPECT_EQ(gm.QueryTakePhotoCD(), 0);
    EXPECT_EQ(Saved(), "(none)");
}

TEST_F(PhotoCooldownTest, RemainingTimeOfASavedEnd) {
    struct Case {
        const char* end;
        int remaining;
        const char* savedAfter;
    };
    // From 07:05:00 to 07:06:40 is 100 s, and to 12:05:00 it is 5 h = 18000 s, the longest wait
    // accepted. A later end is replaced by now plus 18000 s and saved again. An end in the past
    // gives 0 and is left as it was.
    const Case cases[] = {
        {"2024-3-9-7-6-40", 100, "2024-3-9-7-6-40"},
        {"2024-3-9-12-5-0", 18000, "2024-3-9-12-5-0"},
        {"2024-3-9-7-0-0", 0, "2024-3-9-7-0-0"},
        {"2023-12-31-23-59-59", 0, "2023-12-31-23-59-59"},
        // Ten hours ahead: the clock was set back, so the end moves to five hours from now.
        {"2024-3-9-17-5-0", 18000, "2024-3-9-12-5-0"},
        {"2024-3-10-0-0-0", 18000, "2024-3-9-12-5-0"},
    };
    for (const Case& c : cases) {
        Store().SetString("TakePhoto_Opened_Time", c.end);
        EXPECT_EQ(gm.QueryTakePhotoCD(), c.remaining) << c.end;
        EXPECT_EQ(Saved(), c.savedAfter) << c.end;
    }
}

TEST_F(PhotoCooldownTest, ResetWritesTheEndWithoutLeadingZeros) {
    // -1 selects the full wait of 18000 s, where a positive value is taken as seconds: 65 s after
    // 07:05:00 is 07:06:05, saved as "7-6-5".
    gm.ResetTakePhotoCD(-1);
    EXPECT_EQ(Saved(), "2024-3-9-12-5-0");
    EXPECT_EQ(gm.QueryTakePhotoCD(), 18000);
    gm.ResetTakePhotoCD(65);
    EXPECT_EQ(Saved(), "2024-3-9-7-6-5");
    EXPECT_EQ(gm.QueryTakePhotoCD(), 65);
}

TEST_F(PhotoCooldownTest, MalformedSavedEndMeansReadyWithAWarning) {
    // These cover no number at all, too few fields, too many, month 13, a letter for the seconds,
    // and a doubled hyphen. The last splits into six parts, one of them empty, so counting parts
    // alone would let it through.
    for (const char* bad : {"abc", "2024-3-9", "2024-3-9-7-5-0-1", "2024-13-9-7-5-0",
                            "2024-3-9-7-5-x", "2024--3-9-7-5"}) {
        Store().SetString("TakePhoto_Opened_Time", bad);
        engine::LogCapture log;
        EXPECT_EQ(gm.QueryTakePhotoCD(), 0) << bad;
        EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, bad)) << bad;
        // The malformed text stays in the store, unlike an end too far ahead, which the query
        // rewrites.
        EXPECT_EQ(Saved(), bad);
    }
}

}  // namespace
}  // namespace game_model::testing
