/*
 * Fills the table of the sixteen puppies from literal rows and hands it out through Dic, which
 * builds it on the first call. The level table makes its keys from the same puppy numbers in a
 * loop of its own, so a puppy added here needs that loop extended too.
 */
#include "game_model/tables/AniTemplate.h"

namespace game_model {

namespace {

AniTemplate::Table Build() {
    AniTemplate::Table table;
    // Takes the columns that differ; the one icon serves both icon columns, and the gift box is
    // the same for every puppy.
    const auto add = [&table](const char* key, const char* prefab, const char* icon, bool isLock,
                              std::int32_t avoidance, std::int32_t coin, const char* gifts) {
        table.Add({.key = key,
                   .PrefabName = prefab,
                   .Icon = icon,
                   .AchievementIcon = icon,
                   .IsLock = isLock,
                   .AvoidancePriority = avoidance,
                   .Coin = coin,
                   .AchievementGifts = gifts,
                   .AchievementGiftBox = "PR_GiftBox_01"});
    };
    // From 1010 on the model and icon names carry three digits.
    add("1001", "CH_01", "Icon_ani_01", false, 50, 1000, "Hat:1001,Glass:1001");
    // From here on every puppy has the lock flag; 1001 above is the only one that cannot be
    // locked.
    add("1002", "CH_02", "Icon_ani_02", true, 0, 1100, "Hat:1002,Glass:1002");
    add("1003", "CH_03", "Icon_ani_03", true, 0, 1200, "Hat:1003,Glass:1003");
    add("1004", "CH_04", "Icon_ani_04", true, 53, 1200, "Hat:1004,Glass:1004");
    add("1005", "CH_05", "Icon_ani_05", true, 53, 1200, "Hat:1005,Glass:1005");
    add("1006", "CH_06", "Icon_ani_06", true, 53, 1350, "Hat:1006,Glass:1006");
    // From here on the glasses stay at 1006, while the hat still follows the puppy's number.
    add("1007", "CH_07", "Icon_ani_07", true, 53, 1400, "Hat:1007,Glass:1006");
    add("1008", "CH_08", "Icon_ani_08", true, 53, 1500, "Hat:1008,Glass:1006");
    add("1009", "CH_09", "Icon_ani_09", true, 53, 1550, "Hat:1009,Glass:1006");
    add("1010", "CH_010", "Icon_ani_010", true, 53, 1600, "Hat:1010,Glass:1006");
    add("1011", "CH_011", "Icon_ani_011", true, 53, 1700, "Hat:1011,Glass:1006");
    add("1012", "CH_012", "Icon_ani_012", true, 53, 1800, "Hat:1012,Glass:1006");
    // The hat now stays at 1012 as well, so puppies 1012 to 1016 all name the same two dresses.
    add("1013", "CH_013", "Icon_ani_013", true, 53, 3000, "Hat:1012,Glass:1006");
    add("1014", "CH_014", "Icon_ani_014", true, 53, 3000, "Hat:1012,Glass:1006");
    add("1015", "CH_015", "Icon_ani_015", true, 53, 3000, "Hat:1012,Glass:1006");
    add("1016", "CH_016", "Icon_ani_016", true, 53, 3500, "Hat:1012,Glass:1006");
    return table;
}

}  // namespace

constinit AniTemplate::Table AniTemplate::msData;
constinit std::once_flag AniTemplate::msIsInit;

const AniTemplate::Table& AniTemplate::Dic() {
    // Threads that arrive during the build wait for it, so none reads a half-filled table.
    std::call_once(msIsInit, [] { msData = Build(); });
    return msData;
}

}  // namespace game_model
