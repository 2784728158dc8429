/*
 * Fills the table of seven mini-games, keyed by page name, and hands it out through Dic, which
 * builds it on the first call. OpenGame links the rows into a chain from P001 to P007, so a game
 * put in between needs the row before it changed too.
 */
#include "game_model/tables/GameTemplate.h"

namespace game_model {

namespace {

GameTemplate::Table Build() {
    GameTemplate::Table table;
    const auto add = [&table](const char* key, const char* icon, const char* opens, bool isOpened,
                              bool isAchievement, std::int32_t times) {
        // The icon for the unopened state is derived: "main_game01" gives "main_game01_s".
        table.Add({.key = key,
                   .GameIcon = icon,
                   .StoryScene = "",
                   .GameIcon_unopen = std::string(icon) + "_s",
                   .OpenGame = opens,
                   .IsOpened = isOpened,
                   .IsLocked = false,
                   .IsAchievement = isAchievement,
                   .AchievementTimes = times});
    };
    // Each game opens the next; P007 names itself, so finishing it opens nothing new.
    add("P001", "main_game01", "P002", true, false, 3);
    // From here on games start closed and count as achievements; only P001 starts open, as head of
    // the chain.
    add("P002", "main_game02", "P003", false, true, 2);
    add("P003", "main_game03", "P004", false, true, 3);
    add("P004", "main_game04", "P005", false, true, 3);
    add("P005", "main_game05", "P006", false, true, 3);
    add("P006", "main_game06", "P007", false, true, 3);
    add("P007", "main_game07", "P007", false, true, 3);
    return table;
}

}  // namespace

constinit GameTemplate::Table GameTemplate::msData;
constinit std::once_flag GameTemplate::msIsInit;

const GameTemplate::Table& GameTemplate::Dic() {
    std::call_once(msIsInit, [] { msData = Build(); });
    return msData;
}

}  // namespace game_model
