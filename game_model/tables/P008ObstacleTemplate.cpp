/*
 * Fills a table of four obstacles, each with a prefab path, a clip name and a type that groups
 * them, on the first call of Dic.
 */
#include "game_model/tables/P008ObstacleTemplate.h"

namespace game_model {

namespace {

P008ObstacleTemplate::Table Build() {
    P008ObstacleTemplate::Table table;
    const auto add = [&table](const char* key, const char* prefabPath, const char* ponyAni,
                              std::int32_t type) {
        table.Add({.key = key, .PrefabPath = prefabPath, .PonyAni = ponyAni, .Type = type});
    };
    add("1001", "Entities/Decoration/Prefab/PR_Obs_hurdle", "A_run", 1);
    add("1002", "Particles/PR_Obs_typhoon/PR_Obs_typhoon", "A_run", 2);
    add("1003", "Particles/PR_Obs_Circle/PR_Obs_Circle", "A_run", 2);
    // A cloud never holds the racer, so it needs no clip.
    add("1004", "Entities/Decoration/Prefab/PR_Obs_snowCloud", "", 3);
    return table;
}

}  // namespace

constinit P008ObstacleTemplate::Table P008ObstacleTemplate::msData;
constinit std::once_flag P008ObstacleTemplate::msIsInit;

const P008ObstacleTemplate::Table& P008ObstacleTemplate::Dic() {
    // Build throws on a duplicate key; call_once then leaves the flag unset and msData stays
    // empty, so the next call builds again and throws again.
    std::call_once(msIsInit, [] { msData = Build(); });
    return msData;
}

}  // namespace game_model
