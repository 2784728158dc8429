/*
 * Pins four small tables: sounds, ponies, obstacles and main triggers. Tables that are short
 * enough are checked row by row, with the row count compared to the list of expectations so that
 * an extra row fails too. The trigger table is checked by its size, its ends and a few chosen
 * rows. Lookups that miss must give null, and a group without rows must give an empty list.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game_model/tables/MainTriggerTemplate.h"
#include "game_model/tables/P008ObstacleTemplate.h"
#include "game_model/tables/PonyTemplate.h"
#include "game_model/tables/SoundTemplate.h"

namespace game_model {
namespace {

TEST(SoundTemplateTest, CommonGroupHoldsEverySoundInOrder) {
    const std::vector<std::string> names{
        "button",  "camera", "ballhit", "Hit001", "Click001", "Bg001", "Bg002", "Bg003",
        "Dogbark", "Eat001", "ShuaZi",  "boom",   "pour_01",  "Fire",  "Fail",  "Win"};
    const auto rows = SoundTemplate::Lis("Common");
    // The sizes must agree before the loop, which uses one index for both lists. The whole table
    // having the same size shows that no sound lies outside the Common group.
    ASSERT_EQ(rows.size(), names.size());
    EXPECT_EQ(SoundTemplate::Dic().size(), names.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(rows[i]->key, "Common:" + names[i]);
        EXPECT_EQ(rows[i]->Name, names[i]);
        EXPECT_EQ(rows[i]->PlayMode, "NoRepetitionRandom");
        EXPECT_EQ(rows[i]->Delay, 0.0f);
        // Loops are tied to the name: the three "Bg" sounds loop and the others play once.
        EXPECT_EQ(rows[i]->IsLoop, names[i].starts_with("Bg"));
        // A single sound is quieter than the rest; the float compares exactly because both sides
        // come from the same literal value.
        EXPECT_EQ(rows[i]->Volume, names[i] == "ballhit" ? 0.3f : 1.0f);
    }
}

// These misses are expected results, so callers have to cope with null for them. "common:button"
// differs from an existing key only in its first letter, which shows that case counts.
TEST(SoundTemplateTest, KeysTheCodeAsksForButTheTableLacks) {
    for (const char* key : {"Main:002", "Main:006", "Main:007", "Main:008", "Main:009", "Main:010",
                            "Main:013", "P001:004", "P001:005", "Common:027", "Common:029",
                            "Common:popup", "Common:close", "common:button"}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(SoundTemplate::Tem(key), nullptr);
        EXPECT_FALSE(SoundTemplate::Dic().Contains(key));
    }
    EXPECT_TRUE(SoundTemplate::Lis("Main").empty());
}

TEST(SoundTemplateTest, LookupInTheWholeMapFindsTheSameRow) {
    // Finding a joined key in the map and passing the two parts to Tem must end at the same row
    // object.
    const SoundTemplate* row = SoundTemplate::Dic().Find("Common:ballhit");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(SoundTemplate::Tem("Common", "ballhit"), row);
    EXPECT_EQ(row->Volume, 0.3f);
    EXPECT_TRUE(SoundTemplate::Tem("Common:Bg001")->IsLoop);
}

TEST(PonyTemplateTest, FourCharactersOnlyTheFirstUnlocked) {
    const char* keys[] = {"1001", "1002", "1003", "1004"};
    ASSERT_EQ(PonyTemplate::Dic().size(), 4u);
    // Walks the table beside the counter, so each row is checked for its position as well as its
    // content.
    auto row = PonyTemplate::Dic().begin();
    for (int i = 0; i < 4; ++i, ++row) {
        SCOPED_TRACE(keys[i]);
        // One leading zero is enough for the four single-digit numbers: i = 0 gives "01" and so
        // "PonyIcon_01".
        const std::string nn = "0" + std::to_string(i + 1);
        EXPECT_EQ(row->key, keys[i]);
        // The integer key must lead to the very row the iterator stands on.
        EXPECT_EQ(PonyTemplate::Tem(1001 + i), &*row);
        EXPECT_EQ(row->Icon, "PonyIcon_" + nn);
        EXPECT_EQ(row->PrefabPathName, "Entities/Characters/Prefab/CH_" + nn);
        EXPECT_EQ(row->IsLocked, i != 0);
    }
    EXPECT_EQ(PonyTemplate::Tem(1005), nullptr);
}

TEST(P008ObstacleTemplateTest, ObstaclesByKind) {
    struct Case {
        const char* key;
        const char* prefabPath;
        const char* ponyAni;
        int type;
    };
    const Case cases[] = {
        {"1001", "Entities/Decoration/Prefab/PR_Obs_hurdle", "A_run", 1},
        {"1002", "Particles/PR_Obs_typhoon/PR_Obs_typhoon", "A_run", 2},
        {"1003", "Particles/PR_Obs_Circle/PR_Obs_Circle", "A_run", 2},
        {"1004", "Entities/Decoration/Prefab/PR_Obs_snowCloud", "", 3},
    };
    // Matching the number of cases means that no obstacle in the table goes unchecked below.
    EXPECT_EQ(P008ObstacleTemplate::Dic().size(), std::size(cases));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const P008ObstacleTemplate* row = P008ObstacleTemplate::Tem(c.key);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->PrefabPath, c.prefabPath);
        EXPECT_EQ(row->PonyAni, c.ponyAni);
        EXPECT_EQ(row->Type, c.type);
    }
    EXPECT_EQ(P008ObstacleTemplate::Tem("1005"), nullptr);
}

// Checks the ends for order and then picks rows whose effect and type differ: 1004 has type 1,
// 1008 type 2 and 1010 type 4.
TEST(MainTriggerTemplateTest, ElevenTriggersFirstToLast) {
    const auto& dic = MainTriggerTemplate::Dic();
    ASSERT_EQ(dic.size(), 11u);
    EXPECT_EQ(dic.front().key, "1001");
    EXPECT_EQ(dic.back().key, "1011");
    EXPECT_EQ(dic.back().ParticleEffect, "Thunder");

    const MainTriggerTemplate* candy = MainTriggerTemplate::Tem(1004);
    // Stops the test on a missing row, since the lines below dereference the pointer.
    ASSERT_NE(candy, nullptr);
    EXPECT_EQ(candy->PrefabPath, "Entities/Items/Prefab/PR_CandyTarget_04");
    EXPECT_EQ(candy->ParticleEffect, "Step");
    EXPECT_EQ(candy->type, 1);

    const MainTriggerTemplate* rain = MainTriggerTemplate::Tem(1010);
    ASSERT_NE(rain, nullptr);
    EXPECT_EQ(rain->PrefabPath, "Entities/Decoration/Prefab/PR_CloudRoad_02");
    EXPECT_EQ(rain->ParticleEffect, "Rain");
    EXPECT_EQ(rain->type, 4);
    EXPECT_EQ(MainTriggerTemplate::Tem(1008)->type, 2);
    EXPECT_EQ(MainTriggerTemplate::Tem(1009)->ParticleEffect, "Snow");
}

}  // namespace
}  // namespace game_model
