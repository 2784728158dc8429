/*
 * Pins the puppy table and its level table, whose keys join a puppy's key and a level as in
 * "1001:3". Rows are reached singly through Tem, or as a group through Lis with the leading key
 * parts, and both give pointers to the rows held in the table. The tables are shared by the tests
 * in the run, so the one test that writes a row puts the old value back. The level tests also
 * check how experience maps onto levels, including the ranges that belong to none.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game_model/tables/AniLevelTemplate.h"
#include "game_model/tables/AniTemplate.h"

namespace game_model {
namespace {

TEST(AniTemplateTest, HoldsSixteenPuppiesInKeyOrder) {
    const auto& dic = AniTemplate::Dic();
    ASSERT_EQ(dic.size(), 16u);
    // Counts up along with the rows, so a missing, repeated or misplaced key fails from that row
    // on; the last one must be 1016.
    int expected = 1001;
    for (const AniTemplate& row : dic) EXPECT_EQ(row.key, std::to_string(expected++));
    // A second call must return the same table object rather than a new copy, as row pointers kept
    // by callers depend on it.
    EXPECT_EQ(&AniTemplate::Dic(), &dic);
    EXPECT_EQ(AniTemplate::Dic().size(), 16u);
}

TEST(AniTemplateTest, TextAndIntegerKeysFindTheSameRow) {
    const AniTemplate* row = AniTemplate::Tem("1001");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(AniTemplate::Tem(1001), row);
    EXPECT_EQ(AniTemplate::Tem(std::string("1001")), row);
    EXPECT_EQ(AniTemplate::Tem("1017"), nullptr);
    EXPECT_EQ(AniTemplate::Tem(1000), nullptr);
    // A second part makes the key "1001:1", which this table does not have, even though "1001"
    // alone is a row.
    EXPECT_EQ(AniTemplate::Tem("1001", 1), nullptr);
}

// Samples the rows where the values break their pattern, so they can't be computed from the key.
// The names go from CH_09 to CH_010, the glasses stay at 1006 from puppy 1006 on, and puppy 1013
// still gets hat 1012.
TEST(AniTemplateTest, RowsCarryTheirIrregularValues) {
    struct Case {
        int key;
        const char* prefab;
        const char* icon;
        bool isLock;
        int avoidance;
        int coin;
        const char* gifts;
    };
    const Case cases[] = {
        {1001, "CH_01", "Icon_ani_01", false, 50, 1000, "Hat:1001,Glass:1001"},
        {1002, "CH_02", "Icon_ani_02", true, 0, 1100, "Hat:1002,Glass:1002"},
        {1003, "CH_03", "Icon_ani_03", true, 0, 1200, "Hat:1003,Glass:1003"},
        {1006, "CH_06", "Icon_ani_06", true, 53, 1350, "Hat:1006,Glass:1006"},
        {1007, "CH_07", "Icon_ani_07", true, 53, 1400, "Hat:1007,Glass:1006"},
        {1009, "CH_09", "Icon_ani_09", true, 53, 1550, "Hat:1009,Glass:1006"},
        {1010, "CH_010", "Icon_ani_010", true, 53, 1600, "Hat:1010,Glass:1006"},
        {1012, "CH_012", "Icon_ani_012", true, 53, 1800, "Hat:1012,Glass:1006"},
        {1013, "CH_013", "Icon_ani_013", true, 53, 3000, "Hat:1012,Glass:1006"},
        {1016, "CH_016", "Icon_ani_016", true, 53, 3500, "Hat:1012,Glass:1006"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const AniTemplate* row = AniTemplate::Tem(c.key);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->PrefabName, c.prefab);
        EXPECT_EQ(row->Icon, c.icon);
        EXPECT_EQ(row->IsLock, c.isLock);
        EXPECT_EQ(row->AvoidancePriority, c.avoidance);
        EXPECT_EQ(row->Coin, c.coin);
        EXPECT_EQ(row->AchievementGifts, c.gifts);
    }
}

TEST(AniTemplateTest, EveryRowSharesAchievementIconAndGiftBoxRules) {
    // Counts the locked rows over the whole table, which catches a wrong flag in rows that the
    // sampled cases above skip.
    int locked = 0;
    for (const AniTemplate& row : AniTemplate::Dic()) {
        SCOPED_TRACE(row.key);
        EXPECT_EQ(row.AchievementIcon, row.Icon);
        EXPECT_EQ(row.AchievementGiftBox, "PR_GiftBox_01");
        locked += row.IsLock ? 1 : 0;
    }
    EXPECT_EQ(locked, 15);  // all but 1001
}

// Turns row pointers into keys, so that two lists can be compared by content and a failure prints
// readable keys.
std::vector<std::string> Keys(const std::vector<const AniLevelTemplate*>& rows) {
    std::vector<std::string> keys;
    for (const AniLevelTemplate* row : rows) keys.push_back(row->key);
    return keys;
}

// 16 puppies with 20 levels make 320 rows. Index 19 is the last level of the first puppy and index
// 20 the first level of the next, so the rows are grouped by puppy.
TEST(AniLevelTemplateTest, HoldsTwentyLevelsPerPuppyPuppyByPuppy) {
    const auto all = AniLevelTemplate::Lis();
    ASSERT_EQ(all.size(), 320u);
    EXPECT_EQ(AniLevelTemplate::Dic().size(), 320u);
    EXPECT_EQ(all.front()->key, "1001:1");
    EXPECT_EQ(all[19]->key, "1001:20");
    EXPECT_EQ(all[20]->key, "1002:1");
    EXPECT_EQ(all.back()->key, "1016:20");
    // The list must point at the table's own last row, not at a copy of it.
    EXPECT_EQ(&AniLevelTemplate::Dic().back(), all.back());
}

TEST(AniLevelTemplateTest, ListsWholeKeyPartsOnly) {
    const auto levels = AniLevelTemplate::Lis("1001");
    ASSERT_EQ(levels.size(), 20u);
    // Level numbers start at 1, so index 0 pairs with "1001:1". The order is numeric: "1001:10"
    // comes after "1001:9", not after "1001:1" as in a text sort.
    for (std::size_t i = 0; i < levels.size(); ++i) {
        EXPECT_EQ(levels[i]->key, "1001:" + std::to_string(i + 1));
    }
    EXPECT_EQ(Keys(AniLevelTemplate::Lis(1016)), Keys(AniLevelTemplate::Lis("1016")));
    // 100 is a textual start of 1001 but not a whole key part, so it must list nothing.
    EXPECT_TRUE(AniLevelTemplate::Lis(100).empty());
    EXPECT_TRUE(AniLevelTemplate::Lis("1017").empty());
    EXPECT_EQ(Keys(AniLevelTemplate::Lis("1001", 2)), std::vector<std::string>{"1001:2"});
    // A complete key lists just its own row and does not pick up "1001:20".
    EXPECT_EQ(Keys(AniLevelTemplate::Lis("1001:2")), std::vector<std::string>{"1001:2"});
}

TEST(AniLevelTemplateTest, CompositeKeyAsOneTextOrAsParts) {
    const AniLevelTemplate* row = AniLevelTemplate::Tem("1001:3");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(AniLevelTemplate::Tem("1001", 3), row);
    EXPECT_EQ(AniLevelTemplate::Tem(1001, 3), row);
    EXPECT_EQ(row->MinExp, 30);
    EXPECT_EQ(row->MaxExp, 60);
    EXPECT_EQ(row->Scale, 1.2f);
    // Levels run from 1 to 20, so both neighbours of that range miss, and the puppy's key without
    // a level names no row here.
    EXPECT_EQ(AniLevelTemplate::Tem("1001", 21), nullptr);
    EXPECT_EQ(AniLevelTemplate::Tem("1001", 0), nullptr);
    EXPECT_EQ(AniLevelTemplate::Tem("1001"), nullptr);
}

TEST(AniLevelTemplateTest, EveryPuppyGrowsOnTheSameCurve) {
    struct Case {
        int level;
        int minExp;
        int maxExp;
        float scale;
    };
    // The samples sit where the curve changes. Scale grows by 0.1 a level up to 2.0 at level 11
    // and then stays. Level 12 ends at 780 but level 13 starts at 1000, so ranges don't always
    // join.
    const Case cases[] = {
        {1, 0, 10, 1.0f},       {2, 10, 30, 1.1f},      {10, 450, 550, 1.9f},
        {11, 550, 660, 2.0f},   {12, 660, 780, 2.0f},   {13, 1000, 1200, 2.0f},
        {16, 1700, 2000, 2.0f}, {17, 2100, 2300, 2.0f}, {20, 2800, 3000, 2.0f},
    };
    for (int puppy = 1001; puppy <= 1016; ++puppy) {
        for (const Case& c : cases) {
            SCOPED_TRACE(JoinKey(puppy, c.level));
            const AniLevelTemplate* row = AniLevelTemplate::Tem(puppy, c.level);
            ASSERT_NE(row, nullptr);
            EXPECT_EQ(row->MinExp, c.minExp);
            EXPECT_EQ(row->MaxExp, c.maxExp);
            EXPECT_EQ(row->Scale, c.scale);
        }
    }
}

// The level whose range covers the experience, 0 where no row does.
int LevelCovering(int puppy, int exp) {
    // The lower bound is inclusive and the upper one exclusive, so an experience of 10 falls in
    // level 2 (10 to 30) and not in level 1 (0 to 10).
    for (const AniLevelTemplate* row : AniLevelTemplate::Lis(puppy)) {
        if (row->MinExp <= exp && exp < row->MaxExp) {
            // Takes the part after the colon: "1001:12" gives "12" and so level 12.
            return std::stoi(row->key.substr(row->key.find(':') + 1));
        }
    }
    return 0;
}

TEST(AniLevelTemplateTest, ExperienceRangesLeaveTheGamesGaps) {
    // Probes both sides of the borders. 779 is still level 12, 780 to 999 belongs to no level, and
    // 1000 opens level 13. The same happens from 2000 to 2099 and from 3000 up.
    const std::pair<int, int> cases[] = {
        {0, 1},     {9, 1},    {10, 2},   {779, 12},  {780, 0},   {999, 0},  {1000, 13},
        {1999, 16}, {2000, 0}, {2099, 0}, {2100, 17}, {2999, 20}, {3000, 0},
    };
    for (int puppy = 1001; puppy <= 1016; ++puppy) {
        for (const auto& [exp, level] : cases) {
            SCOPED_TRACE(std::to_string(puppy) + " exp " + std::to_string(exp));
            EXPECT_EQ(LevelCovering(puppy, exp), level);
        }
    }
}

TEST(AniLevelTemplateTest, ScaleWrittenThroughARowIsSeenByLaterReaders) {
    const AniLevelTemplate* row = AniLevelTemplate::Tem("1013:1");
    ASSERT_NE(row, nullptr);
    const float before = row->Scale;
    // Scale can be assigned through a pointer to a const row, and the write lands in the shared
    // table. Both Tem and Lis must then show it, while the same level of another puppy keeps its
    // 1.0.
    row->Scale = 0.01f;
    EXPECT_EQ(AniLevelTemplate::Tem("1013", 1)->Scale, 0.01f);
    EXPECT_EQ(AniLevelTemplate::Lis("1013").front()->Scale, 0.01f);
    EXPECT_EQ(AniLevelTemplate::Tem("1012:1")->Scale, 1.0f);
    row->Scale = before;  // the tables live for the whole test run
}

}  // namespace
}  // namespace game_model
