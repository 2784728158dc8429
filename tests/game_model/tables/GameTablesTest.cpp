/*
 * Pins down the contents of the game's data tables: games, dresses, buildings and gold packs, with
 * the puppy table read only for its gift lists. Rows are reached through static calls: Dic walks a
 * table in stored order, Tem finds one row by key and gives null when there is none, and Lis
 * returns row pointers. Two forms recur: a list of sample cases compared field by field with the
 * rows found, and a walk that gathers keys or checks a rule on each row. The tests share no
 * fixture or state, so their order does not matter. An edit that changes a count, the order or a
 * sampled row has to be made here as well.
 */
#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "game_model/tables/AniTemplate.h"
#include "game_model/tables/BuildingTemplate.h"
#include "game_model/tables/DressUpTemplate.h"
#include "game_model/tables/GameTemplate.h"
#include "game_model/tables/GoldTemplate.h"

namespace game_model {
namespace {

// Turns row pointers into their keys, so that one comparison with a written list checks length,
// content and order, and a failure prints readable names. It is a template because the game and
// dress tables have different row types. The pointers must not be null.
template <class Row>
std::vector<std::string> Keys(const std::vector<const Row*>& rows) {
    std::vector<std::string> keys;
    for (const Row* row : rows) keys.push_back(row->key);
    return keys;
}

TEST(GameTemplateTest, GameBarListsSevenGamesInChainOrder) {
    EXPECT_EQ(Keys(GameTemplate::Lis()),
              (std::vector<std::string>{"P001", "P002", "P003", "P004", "P005", "P006", "P007"}));
    EXPECT_EQ(GameTemplate::Tem("P008"), nullptr);
    // Keys are matched with their case: "P001" exists, "p001" does not.
    EXPECT_EQ(GameTemplate::Tem("p001"), nullptr);
}

TEST(GameTemplateTest, RowsCarryIconsOpeningAndAchievement) {
    struct Case {
        const char* key;
        const char* icon;
        const char* opens;
        bool isOpened;
        bool isAchievement;
        int times;
    };
    // A sample of five of the seven games. P001 differs from the other four in being open from the
    // start and having no achievement, and P007 shows how the chain ends, by naming itself as the
    // game it opens.
    const Case cases[] = {
        {"P001", "main_game01", "P002", true, false, 3},
        {"P002", "main_game02", "P003", false, true, 2},
        {"P003", "main_game03", "P004", false, true, 3},
        {"P006", "main_game06", "P007", false, true, 3},
        {"P007", "main_game07", "P007", false, true, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const GameTemplate* row = GameTemplate::Tem(c.key);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->GameIcon, c.icon);
        // The icon of an unopened game is the normal name plus "_s", so main_game01 gives
        // main_game01_s.
        EXPECT_EQ(row->GameIcon_unopen, std::string(c.icon) + "_s");
        EXPECT_EQ(row->OpenGame, c.opens);
        EXPECT_EQ(row->IsOpened, c.isOpened);
        EXPECT_EQ(row->IsAchievement, c.isAchievement);
        EXPECT_EQ(row->AchievementTimes, c.times);
        EXPECT_EQ(row->StoryScene, "");
        EXPECT_FALSE(row->IsLocked);
    }
}

TEST(GameTemplateTest, ChainFromTheFirstGameReachesEveryGameAndStops) {
    std::vector<std::string> visited{"P001"};
    // The loop has no step of its own because the body moves `row` along. It goes from P001 to
    // P002 and on to P007, whose OpenGame is its own key, and stops there.
    for (const GameTemplate* row = GameTemplate::Tem("P001"); row->OpenGame != row->key;) {
        row = GameTemplate::Tem(row->OpenGame);
        ASSERT_NE(row, nullptr);
        visited.push_back(row->key);
        // Guards against a loop in the data. If P005 led back to P003, the walk would never meet
        // its end condition, and this stops it at the eighth visit.
        ASSERT_LE(visited.size(), 7u);
    }
    EXPECT_EQ(visited, Keys(GameTemplate::Lis()));
}

TEST(DressUpTemplateTest, LocationsListTheirDressesInTableOrder) {
    // The 42 rows are 6 collars, 26 hats and the 10 glasses listed below.
    EXPECT_EQ(DressUpTemplate::Dic().size(), 42u);
    EXPECT_EQ(DressUpTemplate::Lis("Collar").size(), 6u);
    EXPECT_EQ(DressUpTemplate::Lis("Hat").size(), 26u);
    EXPECT_TRUE(DressUpTemplate::Lis("Cloth").empty());
    // The location key is "Glass", although icons and prefabs spell it "Glasses". An unknown
    // location gives an empty list, not an error.
    EXPECT_TRUE(DressUpTemplate::Lis("Glasses").empty());

    std::vector<std::string> glasses;
    // JoinKey puts a colon between location and id, so the first key is "Glass:1001".
    for (int id = 1001; id <= 1010; ++id) glasses.push_back(JoinKey("Glass", id));
    EXPECT_EQ(Keys(DressUpTemplate::Lis("Glass")), glasses);
}

TEST(DressUpTemplateTest, TableEndsWithTheLateGlassesAfterTheLastHat) {
    std::vector<std::string> keys;
    for (const DressUpTemplate& row : DressUpTemplate::Dic()) keys.push_back(row.key);
    EXPECT_EQ(keys.front(), "Collar:1001");
    // The positions follow from the block sizes: collars fill 0 to 5, glasses 1001 to 1007 fill 6
    // to 12, the 26 hats fill 13 to 38, and the last three glasses fill 39 to 41. A row inserted
    // in the middle shifts all the later ones.
    EXPECT_EQ(keys[6], "Glass:1001");
    EXPECT_EQ(keys[13], "Hat:1001");
    EXPECT_EQ(keys[38], "Hat:1027");
    EXPECT_EQ(keys[39], "Glass:1008");
    EXPECT_EQ(keys.back(), "Glass:1010");
}

TEST(DressUpTemplateTest, HatFifteenDoesNotExist) {
    EXPECT_EQ(DressUpTemplate::Tem("Hat", 1015), nullptr);
    // Both ways of asking, location with id and the joined key, have to agree that the row is
    // absent. The ids on either side are checked to show that the gap is just one wide.
    EXPECT_EQ(DressUpTemplate::Tem("Hat:1015"), nullptr);
    EXPECT_NE(DressUpTemplate::Tem("Hat", 1014), nullptr);
    EXPECT_NE(DressUpTemplate::Tem("Hat", 1016), nullptr);
    EXPECT_EQ(DressUpTemplate::Tem("Hat", 1028), nullptr);
    // A location alone is not a key, even though Lis accepts it.
    EXPECT_EQ(DressUpTemplate::Tem("Hat"), nullptr);
}

TEST(DressUpTemplateTest, RowsFollowTheirLocationsRule) {
    struct Case {
        const char* key;
        const char* icon;
        const char* prefab;
        const char* locationName;
        int type;
        const char* effect;
        bool isLock;
        bool isGetByGetFree;
        bool isGetByGift;
    };
    // The samples sit on both sides of each change: glasses are locked from 1005 and hats from
    // 1004, and only the locked hats also carry the two gift flags. Glasses 1009 and 1010 have
    // icons of their own but share the prefab and mount of 1007.
    const Case cases[] = {
        {"Collar:1001", "Icon_Collar_01", "CH_Collar_01", "_01", 2, "", false, false, false},
        {"Collar:1006", "Icon_Collar_06", "CH_Collar_06", "_06", 2, "", false, false, false},
        {"Glass:1004", "Icon_Glasses_04", "CH_Glasses_04", "_04", 1, "PFX01", false, false, false},
        {"Glass:1005", "Icon_Glasses_05", "CH_Glasses_05", "_05", 1, "PFX01", true, false, false},
        {"Glass:1007", "Icon_Glasses_07", "CH_Glasses_07", "_07", 1, "PFX01", true, false, false},
        {"Glass:1009", "Icon_Glasses_09", "CH_Glasses_07", "_07", 1, "PFX01", true, false, false},
        {"Glass:1010", "Icon_Glasses_10", "CH_Glasses_07", "_07", 1, "PFX01", true, false, false},
        {"Hat:1003", "CH_Hat_03", "CH_Hat_03", "_03", 0, "PFX01", false, false, false},
        {"Hat:1004", "CH_Hat_04", "CH_Hat_04", "_04", 0, "PFX01", true, true, true},
        {"Hat:1016", "CH_Hat_16", "CH_Hat_16", "_16", 0, "PFX01", true, true, true},
        {"Hat:1027", "CH_Hat_27", "CH_Hat_27", "_27", 0, "PFX01", true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const DressUpTemplate* row = DressUpTemplate::Tem(c.key);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->Icon, c.icon);
        EXPECT_EQ(row->PrefabName, c.prefab);
        EXPECT_EQ(row->LocationName, c.locationName);
        EXPECT_EQ(row->DressType, c.type);
        EXPECT_EQ(row->DressEeffect, c.effect);
        EXPECT_EQ(row->IsLock, c.isLock);
        EXPECT_EQ(row->IsGetByGetFree, c.isGetByGetFree);
        EXPECT_EQ(row->IsGetByGift, c.isGetByGift);
    }
}

TEST(DressUpTemplateTest, EveryDressSharesIconsDescriptionAndOpenFlag) {
    // "Description" and six full-width tildes (U+FF5E).
    const std::string description =
        "Description\xEF\xBD\x9E\xEF\xBD\x9E\xEF\xBD\x9E\xEF\xBD\x9E\xEF\xBD\x9E\xEF\xBD\x9E";
    for (const DressUpTemplate& row : DressUpTemplate::Dic()) {
        SCOPED_TRACE(row.key);
        EXPECT_EQ(row.UnopenIcon, "GiftBox_02");
        EXPECT_EQ(row.DogIcon, "GiftBox_02");
        EXPECT_EQ(row.Description, description);
        EXPECT_TRUE(row.IsOpened);
        EXPECT_NE(row.DressType, 3);
    }
}

TEST(DressUpTemplateTest, GiftLockedDressesAreTheLaterHats) {
    std::vector<std::string> gift;
    for (const DressUpTemplate& row : DressUpTemplate::Dic()) {
        // Both flags are needed. Glasses from 1005 on are locked too, but they are not gifts and
        // would otherwise end up in the list.
        if (row.IsLock && row.IsGetByGift) gift.push_back(row.key);
    }
    std::vector<std::string> expected;
    for (int id = 1004; id <= 1027; ++id) {
        // Ids 1004 to 1027 are 24 numbers. Leaving out 1015, which has no row, gives 23 hats.
        if (id != 1015) expected.push_back(JoinKey("Hat", id));
    }
    EXPECT_EQ(gift, expected);
}

TEST(DressUpTemplateTest, EveryAchievementGiftIsADressOfTheTable) {
    for (const AniTemplate& puppy : AniTemplate::Dic()) {
        std::string_view gifts = puppy.AchievementGifts;
        while (!gifts.empty()) {
            // With no comma left, find returns npos and min brings it down to the remaining
            // length, so the last name is taken whole. An empty gift list never enters the loop.
            const std::size_t comma = std::min(gifts.find(','), gifts.size());
            SCOPED_TRACE(puppy.key + " gives " + std::string(gifts.substr(0, comma)));
            EXPECT_NE(DressUpTemplate::Tem(gifts.substr(0, comma)), nullptr);
            // The step over the comma is limited as well, because remove_prefix must not go past
            // the end. For "Hat:1004,Hat:1005" the first pass removes 9 characters and the second
            // min(9, 8) = 8, which leaves nothing and ends the loop.
            gifts.remove_prefix(std::min(comma + 1, gifts.size()));
        }
    }
}

TEST(BuildingTemplateTest, TabsHoldTheirItemsInTableOrder) {
    const auto& dic = BuildingTemplate::Dic();
    EXPECT_EQ(dic.size(), 84u);
    std::map<int, std::vector<std::string>> tabs;
    for (const BuildingTemplate& row : dic) tabs[row.Type].push_back(row.key);
    // The number of tabs is checked before the lookups below, because operator[] on a map adds an
    // empty entry for a type that is missing. The four sizes add up to the 84 rows.
    ASSERT_EQ(tabs.size(), 4u);
    EXPECT_EQ(tabs[1].size(), 29u);
    EXPECT_EQ(tabs[2].size(), 14u);
    EXPECT_EQ(tabs[3].size(), 19u);
    EXPECT_EQ(tabs[4].size(), 22u);
    // Key 1001 comes after 5003, so the order within a tab is that of the table and not numeric.
    EXPECT_EQ(std::vector<std::string>(tabs[1].begin(), tabs[1].begin() + 4),
              (std::vector<std::string>{"5001", "5002", "5003", "1001"}));
    EXPECT_EQ(dic.back().key, "6049");
}

TEST(BuildingTemplateTest, KeysHaveGaps) {
    for (int key : {1005, 1007, 1010, 5007, 5009, 5011, 6001, 6002, 6003, 6004, 6047, 6048}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(BuildingTemplate::Tem(key), nullptr);
    }
    // Compares addresses: the number and the text form must lead to the same stored row, not to
    // equal copies.
    EXPECT_EQ(BuildingTemplate::Tem(6036), BuildingTemplate::Tem("6036"));
}

TEST(BuildingTemplateTest, RowsCarryFootprintPriceAndModel) {
    struct Case {
        int key;
        int type;
        int x;
        int z;
        bool canCopy;
        bool navObstruct;
        const char* icon;
        const char* model;
        int price;
    };
    // The samples cover all four types. In 1002 and 5013 the icon and the model carry different
    // numbers, so Icon and PrefabPathName have to be read separately.
    const Case cases[] = {
        {5001, 1, 1, 3, true, false, "Fence_01", "Fence_01", 20},
        {1002, 1, 1, 1, false, true, "Bamboo_ArmChair_01", "Bamboo_ArmChair_02", 50},
        {4006, 1, 8, 10, false, false, "Restaurant_01", "Restaurant_01", 500},
        {3004, 2, 1, 1, false, false, "FlowerPot_01", "FlowerPot_01", 60},
        {5013, 3, 1, 1, false, true, "RubbeRing_Stand_02", "RubbeRing_Stand_03", 200},
        {6027, 3, 1, 1, false, true, "Bamboo_Table_01", "Bamboo_Table_01", 50},
        {6036, 3, 1, 1, false, true, "Rattan_BeachUnmbrella_04_Folded",
         "Rattan_BeachUnmbrella_04_Folded", 5},
        {6023, 4, 1, 2, true, false, "Towel_09", "Towel_09", 60},
        {6049, 2, 1, 2, false, true, "Roundpalmtree", "Roundpalmtree", 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const BuildingTemplate* row = BuildingTemplate::Tem(c.key);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->Type, c.type);
        EXPECT_EQ(row->X, c.x);
        EXPECT_EQ(row->Z, c.z);
        EXPECT_EQ(row->CanCopy, c.canCopy);
        EXPECT_EQ(row->IsNeedNavObstruct, c.navObstruct);
        EXPECT_EQ(row->Icon, c.icon);
        EXPECT_EQ(row->PrefabPathName, std::string("Entities/Build/Prefab/") + c.model);
        EXPECT_EQ(row->GemPrice, c.price);
    }
}

TEST(BuildingTemplateTest, EveryItemRotatesOnItsRectangleAndFewCanBeCopied) {
    const std::string folder = "Entities/Build/Prefab/";
    std::set<std::string> copyable;
    for (const BuildingTemplate& row : BuildingTemplate::Dic()) {
        SCOPED_TRACE(row.key);
        EXPECT_EQ(row.TilesPos, "");
        EXPECT_TRUE(row.CanRotate);
        // Must hold before the substr below, which throws if the path is shorter than the folder
        // name.
        ASSERT_TRUE(row.PrefabPathName.starts_with(folder));
        // These two rows show an icon whose number differs from their model's. In the others, the
        // path without its folder is exactly the icon name.
        if (row.key != "1002" && row.key != "5013") {
            EXPECT_EQ(row.Icon, row.PrefabPathName.substr(folder.size()));
        }
        if (row.CanCopy) copyable.insert(row.key);
    }
    std::set<std::string> expected{"5001", "5002", "5003"};
    // Adds 7 keys here and 9 in the next loop to the first three, 19 in all. Both sides are sets,
    // so table order plays no part.
    for (int key = 6005; key <= 6011; ++key) expected.insert(std::to_string(key));
    for (int key = 6015; key <= 6023; ++key) expected.insert(std::to_string(key));
    EXPECT_EQ(copyable, expected);
}

TEST(GoldTemplateTest, FivePacksInOrder) {
    struct Case {
        const char* key;
        const char* icon;
        int count;
        int price;
    };
    const Case cases[] = {
        {"1001", "pic_g001", 4000, 1},   {"1002", "pic_g002", 12000, 2},
        {"1003", "pic_g003", 25000, 3},  {"1004", "pic_g004", 50000, 4},
        {"1005", "pic_g005", 100000, 6},
    };
    const auto& dic = GoldTemplate::Dic();
    // The loop below moves an iterator through the table in step with the cases, so the sizes must
    // match first or it could run past the end.
    ASSERT_EQ(dic.size(), std::size(cases));
    auto row = dic.begin();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(row->key, c.key);
        EXPECT_EQ(row->Icon, c.icon);
        EXPECT_EQ(row->Count, c.count);
        EXPECT_EQ(row->Price, c.price);
        // Tem has to return the address of the very row the walk is on, which shows that lookup
        // and walk use the same storage.
        EXPECT_EQ(GoldTemplate::Tem(c.key), &*row);
        ++row;
    }
    EXPECT_EQ(GoldTemplate::Tem(1006), nullptr);
}

}  // namespace
}  // namespace game_model
