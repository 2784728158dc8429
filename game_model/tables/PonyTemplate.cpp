/*
 * Fills a table of four rows, each with an icon, a lock flag and a prefab path, on the first call
 * of Dic and returns that table from then on.
 */
#include "game_model/tables/PonyTemplate.h"

namespace game_model {

namespace {

PonyTemplate::Table Build() {
    PonyTemplate::Table table;
    const auto add = [&table](const char* key, const char* icon, bool isLocked,
                              const char* prefabPath) {
        table.Add({.key = key, .Icon = icon, .IsLocked = isLocked, .PrefabPathName = prefabPath});
    };
    // 1001 is the one row that starts unlocked; the order of these calls is the order a walk over
    // the table sees.
    add("1001", "PonyIcon_01", false, "Entities/Characters/Prefab/CH_01");
    add("1002", "PonyIcon_02", true, "Entities/Characters/Prefab/CH_02");
    add("1003", "PonyIcon_03", true, "Entities/Characters/Prefab/CH_03");
    add("1004", "PonyIcon_04", true, "Entities/Characters/Prefab/CH_04");
    return table;
}

}  // namespace

constinit PonyTemplate::Table PonyTemplate::msData;
constinit std::once_flag PonyTemplate::msIsInit;

const PonyTemplate::Table& PonyTemplate::Dic() {
    std::call_once(msIsInit, [] { msData = Build(); });
    return msData;
}

}  // namespace game_model
