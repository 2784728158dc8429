#pragma once
// The mini-games of the game bar, keyed by page name, in chain order.
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "game_model/tables/TableForm.h"

namespace game_model {

class GameTemplate {
public:
    std::string key;  // page name, also the scene name
    std::string GameIcon;
    std::string StoryScene;  // loaded instead of the page when not empty
    std::string GameIcon_unopen;
    std::string OpenGame;   // page name that finishing this game opens
    bool IsOpened = false;  // open for every puppy from the start
    bool IsLocked = false;
    bool IsAchievement = false;         // finishing counts toward the puppy's achievement
    std::int32_t AchievementTimes = 0;  // finishes that complete the achievement

    using Table = OrderedTable<GameTemplate>;

    // The whole table in insertion order, built on first use.
    static const Table& Dic();
    // The row under the parts joined by ":", or none.
    template <TableKeyPart First, TableKeyPart... Rest>
    static const GameTemplate* Tem(const First& first, const Rest&... rest) {
        return Dic().Find(JoinKey(first, rest...));
    }
    // The rows whose key lies under the parts, in insertion order; no parts give all rows.
    template <TableKeyPart... Parts>
    static std::vector<const GameTemplate*> Lis(const Parts&... parts) {
        return Dic().Under(KeyPrefix(parts...));
    }

private:
    static Table msData;
    static std::once_flag msIsInit;
};

}  // namespace game_model
