/*
 * Exercises the manager's saved totals, level curve, texts, hint bubble, gem receiver and night
 * check. Most tests call a manager method and compare its result, the raw store key, or both. Some
 * write the key directly to create a state that the setters would not leave, such as a negative
 * gem total or a level that does not match its experience. The bubble and gem tests put recording
 * components into a live world, and the clock test replaces the global time and restores it at the
 * end.
 */
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "StoreFixture.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "game_model/GameManager.h"
#include "game_model/tables/AniLevelTemplate.h"

namespace game_model::testing {
namespace {

using GameManagerTest = StoreTest;

TEST_F(GameManagerTest, GemTotalStaysBetweenZeroAndTheIntLimit) {
    constexpr int kMax = std::numeric_limits<int>::max();
    struct Case {
        const char* what;
        int saved;
        // A pointer to member lets one loop drive both gains and spends through the same checks.
        int (GameManager::*op)(int);
        int count, expected;
    };
    // A negative count works in the opposite direction, so the limits hold on both sides for both
    // methods. Spending the lowest int from 3 means 3 + 2147483648, which is past the int limit
    // and must come out as kMax. Negating that count as an int would overflow, so the sum needs a
    // wider type or a check beforehand.
    for (const Case c : {
             Case{"gain", 0, &GameManager::AddGemCount, 25, 25},
             Case{"spend", 25, &GameManager::MinusGemCount, 10, 15},
             Case{"spend past zero", 25, &GameManager::MinusGemCount, 40, 0},
             Case{"negative gain", 5, &GameManager::AddGemCount, -9, 0},
             Case{"gain near the limit", kMax - 10, &GameManager::AddGemCount, 1000, kMax},
             Case{"gain of the limit", 1, &GameManager::AddGemCount, kMax, kMax},
             Case{"spend of the lowest int", 3, &GameManager::MinusGemCount,
                  std::numeric_limits<int>::min(), kMax},
         }) {
        gm.SetGemCount(c.saved);
        EXPECT_EQ((gm.*c.op)(c.count), c.expected) << c.what;
        EXPECT_EQ(Store().GetInt("[-GEM_COUNT-]"), c.expected) << c.what;
    }
    // The setter applies the floor as well, so -15 is saved as 0.
    gm.SetGemCount(-15);
    EXPECT_EQ(Store().GetInt("[-GEM_COUNT-]"), 0);
    // A total an older build saved below zero counts as none.
    Store().SetInt("[-GEM_COUNT-]", -15);
    EXPECT_EQ(gm.QueryGemCount(), 0);
    // The gain starts from the corrected 0: a start from -15 would give -11, which the floor turns
    // into 0 instead of 4.
    EXPECT_EQ(gm.AddGemCount(4), 4);
}

TEST_F(GameManagerTest, WatchedVideosAreHeldAtTwenty) {
    struct Case {
        int saved, add, expected;
    };
    // 19 + 1 reaches the cap exactly, while 18 + 5 = 23 is cut back to 20. Only 3 + 2 shows a
    // plain sum.
    for (const Case c : {Case{19, 1, 20}, Case{20, 1, 20}, Case{18, 5, 20}, Case{3, 2, 5}}) {
        gm.SetWatchAdsCount(c.saved);
        EXPECT_EQ(gm.AddWatchAdsCount(c.add), c.expected) << c.saved << "+" << c.add;
        EXPECT_EQ(gm.QueryWatchAdsCount(), c.expected);
    }
}

// Without an argument SelectAniKey reads, and with one it saves. A read prefers the saved key and
// falls back to SelectedAniKey, which starts at 1001. Saving leaves that field at 1005, so code
// reading the field directly does not see the new choice.
TEST_F(GameManagerTest, SelectionDefaultsToTheProcessKeyAndSettingOnlySaves) {
    EXPECT_EQ(gm.SelectAniKey(), 1001);
    gm.SelectedAniKey = 1005;
    EXPECT_EQ(gm.SelectAniKey(), 1005);
    gm.SelectAniKey(1003);
    EXPECT_EQ(gm.SelectAniKey(), 1003);
    EXPECT_EQ(gm.SelectedAniKey, 1005);
    EXPECT_EQ(Store().GetInt("[select_ani_key]"), 1003);
}

// Every puppy shares one curve with holes at 780-999, 2000-2099 and from 3000 on. Experience
// in a hole keeps the level below it, so the level never falls as experience rises.
TEST_F(GameManagerTest, LevelFromExperienceAcrossTheCurve) {
    struct Case {
        int exp, level;
    };
    // The values sit in pairs on both sides of a step: 9 and 10, 659 and 660, 999 and 1000. In the
    // hole from 780 to 999 the level stays 12, and from 3000 on it stays 20.
    const Case cases[] = {
        {-5, 1},    {0, 1},     {9, 1},     {10, 2},    {29, 2},    {659, 11},
        {660, 12},  {779, 12},  {780, 12},  {999, 12},  {1000, 13}, {1999, 16},
        {2000, 16}, {2099, 16}, {2100, 17}, {2999, 20}, {3000, 20}, {5000, 20},
    };
    for (const Case c : cases) {
        EXPECT_EQ(GameManager::CalcLevelByExp(1001, c.exp), c.level) << c.exp;
        gm.SetAniExp(1016, c.exp);
        EXPECT_EQ(gm.QueryAniLevel(1016), c.level) << c.exp;
        // Experience is saved as given, even -5 or 5000; only the level derived from it is
        // bounded.
        EXPECT_EQ(gm.QueryAniExp(1016), c.exp);
    }
    int last = 0;
    // Walks through each value from below zero to beyond the last row, so it crosses all three
    // holes. ASSERT stops at the first fall, where EXPECT would go on and report later ones too.
    for (int exp = -10; exp <= 3200; ++exp) {
        const int level = GameManager::CalcLevelByExp(1007, exp);
        ASSERT_GE(level, last) << "level fell at " << exp;
        last = level;
    }
    // A puppy without level rows.
    EXPECT_EQ(GameManager::CalcLevelByExp(999, 500), 1);
    EXPECT_EQ(GameManager::QueryAniMaxLevel(1001), 20);
}

TEST_F(GameManagerTest, ExperienceInAGapIsNotTheTopLevel) {
    gm.SetAniExp(1002, 780);
    EXPECT_FALSE(gm.IsAniMaxLevel(1002));
    // The ring stays full while the puppy waits for level 13.
    EXPECT_FLOAT_EQ(gm.CalcCurrentLevelSchedule(1002), 1.0f);
    // 780 + 220 = 1000, the first experience of level 13, so the ring drops from full to empty.
    EXPECT_EQ(gm.AddAniExp(1002, 220), 1000);
    EXPECT_EQ(gm.QueryAniLevel(1002), 13);
    EXPECT_FLOAT_EQ(gm.CalcCurrentLevelSchedule(1002), 0.0f);
}

TEST_F(GameManagerTest, ProgressWithinTheLevel) {
    gm.SetAniExp(1001, 15);
    // Level 2 runs from 10 up to 30, so 15 is (15 - 10) / 20 = 0.25 of the way.
    EXPECT_FLOAT_EQ(gm.CalcCurrentLevelSchedule(1001), 0.25f);
    gm.SetAniExp(1001, 1350);
    EXPECT_FLOAT_EQ(gm.CalcCurrentLevelSchedule(1001), 0.5f);
    // 2800 already lies in level 20, the last one, where the ring reads full though the row runs
    // on to 2999.
    gm.SetAniExp(1001, 2800);
    EXPECT_TRUE(gm.IsAniMaxLevel(1001));
    EXPECT_FLOAT_EQ(gm.CalcCurrentLevelSchedule(1001), 1.0f);
    // Experience saved apart from its level (by an older build) must not push past full.
    Store().SetInt("LEVEL_Ani_1004", 2);
    Store().SetInt("EXP_Ani_1004", 100);
    EXPECT_FLOAT_EQ(gm.CalcCurrentLevelSchedule(1004), 1.0f);
    // Level 99 has no row to measure against, and the result is then 0.
    Store().SetInt("LEVEL_Ani_1004", 99);
    EXPECT_FLOAT_EQ(gm.CalcCurrentLevelSchedule(1004), 0.0f);
}

TEST_F(GameManagerTest, PlacementScaleLeavesTheSharedLevelRowsAlone) {
    gm.SetAniExp(1003, 100);  // level 5
    gm.SetAniExp(1013, 100);
    EXPECT_FLOAT_EQ(gm.PlacementScale(1003), 1.4f);
    // Puppy 1013 is placed at 0.01 although its level row says 1.4. The exception must stay in the
    // returned value: written into the row, it would change what later readers of the table get.
    EXPECT_FLOAT_EQ(gm.PlacementScale(1013), 0.01f);
    EXPECT_FLOAT_EQ(AniLevelTemplate::Tem("1013:5")->Scale, 1.4f);
    EXPECT_FLOAT_EQ(AniLevelTemplate::Tem("1003:5")->Scale, 1.4f);

    // A saved level with no row places at scale 1 and writes no row.
    Store().SetInt("LEVEL_Ani_1014", 0);
    engine::LogCapture log;
    EXPECT_FLOAT_EQ(gm.PlacementScale(1014), 1.0f);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "1014:0"));
    for (const AniLevelTemplate* row : AniLevelTemplate::Lis("1014")) EXPECT_GE(row->Scale, 1.0f);
}

TEST_F(GameManagerTest, TextsInTheGameLanguage) {
    engine::LogCapture log;
    EXPECT_EQ(gm.GetString(1010), "Lv.");
    EXPECT_EQ(gm.GetString(1065), "");
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "找不到语言ID：1065"));
    // Drops the warning for 1065, so the emptiness check below concerns the lookup of 1015 alone.
    // An empty text that exists is no reason to warn.
    log.Clear();
    EXPECT_EQ(gm.GetString(1015), "");  // a row that holds ""
    EXPECT_TRUE(log.Lines().empty());
    // The same manager answers in the new language at once, so texts are not fixed at the first
    // lookup.
    gm.mGameLanguage = GAME_LANGUAGE::CHINESE;
    EXPECT_EQ(gm.GetString(1010), "等级.");
    EXPECT_EQ(gm.GetString(std::string_view("1065")), "移除横幅广告观看视频({0}/{1})次");
    EXPECT_EQ(gm.GetString(std::string_view("abc")), "");
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "找不到语言ID：abc"));
}

class RecordingBubble : public HintBubble {
    ENGINE_COMPONENT(RecordingBubble, HintBubble)
public:
    void Show(const std::string& text, float time, bool tapToHide) override {
        // std::to_string prints a float with six decimals, which is why the expected entries read
        // 3.000000 and 1.500000.
        shown.push_back(text + "|" + std::to_string(time) + "|" + (tapToHide ? "tap" : "hold"));
    }
    std::vector<std::string> shown;
};

// Notes the gems without crediting them, so the test can see whether the manager has also added
// them itself.
class RecordingGems : public GemReceiver {
    ENGINE_COMPONENT(RecordingGems, GemReceiver)
public:
    void AddGem(engine::GameObject* start, int count) override {
        from = start;
        total += count;
    }
    engine::GameObject* from = nullptr;
    int total = 0;
};

TEST_F(GameManagerTest, HintBubbleShowsOnlyWhileAPageHasOne) {
    engine::World w;
    // Before any page registers a bubble, and after its page is gone: nothing, no throw.
    EXPECT_NO_THROW(gm.ShowDialog(1002, 3));
    auto* page = engine::GameObject::Create("Page");
    auto* bubble = page->AddComponent<RecordingBubble>();
    gm.mDialogBox = bubble;
    gm.ShowDialog(1002, 3);
    gm.ShowDialog("Saved!", 1.5f);
    EXPECT_EQ(bubble->shown, (std::vector<std::string>{"Insufficient diamonds|3.000000|tap",
                                                       "Saved!|1.500000|tap"}));
    // The manager is not told that the bubble has gone, and mDialogBox is not cleared here.
    // ShowDialog has to notice that by itself.
    engine::Object::DestroyImmediate(page);
    EXPECT_NO_THROW(gm.ShowDialog(1002, 3));
    EXPECT_NO_THROW(gm.ShowDialog("x", 3));
}

TEST_F(GameManagerTest, GemGainGoesThroughTheInfoBoxWhenThePageHasOne) {
    engine::World w;
    auto* coin = engine::GameObject::Create("Coin");
    gm.AddGem(coin, 5);
    EXPECT_EQ(Store().GetInt("[-GEM_COUNT-]"), 5);

    // The box is not handed to the manager, which has to find it in the world.
    auto* box = engine::GameObject::Create("AniInfoBox")->AddComponent<RecordingGems>();
    gm.AddGem(coin, 3);
    EXPECT_EQ(box->total, 3);
    EXPECT_EQ(box->from, coin);
    EXPECT_EQ(gm.QueryGemCount(), 5);  // the box adds them when they arrive
}

TEST_F(GameManagerTest, HourOfTheLocalClock) {
    std::tm t{};
    // tm_year counts from 1900 and tm_mon from 0, so this is 9 March 2024.
    t.tm_year = 2024 - 1900;
    t.tm_mon = 2;
    t.tm_mday = 9;
    t.tm_hour = 7;
    t.tm_min = 59;
    engine::Clock::Set(t);
    EXPECT_EQ(GameManager::GetHourTime(), 7);
    EXPECT_TRUE(GameManager::IsNight());
    // The minutes are still 59, so 18:59 counts as day and night begins at 19:00 sharp. In the
    // morning 07:59 is still night.
    t.tm_hour = 18;
    engine::Clock::Set(t);
    EXPECT_FALSE(GameManager::IsNight());
    t.tm_hour = 19;
    t.tm_min = 0;
    engine::Clock::Set(t);
    EXPECT_TRUE(GameManager::IsNight());
    // The clock is global, so a time left set would leak into later tests.
    engine::Clock::Reset();
}

TEST_F(GameManagerTest, NewBuildingFlag) {
    EXPECT_TRUE(gm.IsNewBuildUnit("1001"));
    gm.SetIsNewBuildUnit("1001", false);
    EXPECT_FALSE(gm.IsNewBuildUnit("1001"));
    // The default of 9 tells a saved 0 apart from a missing key, which reads as new.
    EXPECT_EQ(Store().GetInt("IsNewBuild_1001", 9), 0);
}

}  // namespace
}  // namespace game_model::testing
