/*
 * Fills a table of eleven rows, each giving a prefab path, an effect name and a type, when Dic is
 * first called and keeps it for later calls.
 */
#include "game_model/tables/MainTriggerTemplate.h"

namespace game_model {

namespace {

MainTriggerTemplate::Table Build() {
    MainTriggerTemplate::Table table;
    const auto add = [&table](const char* key, const char* prefabPath, const char* effect,
                              std::int32_t type) {
        table.Add({.key = key, .PrefabPath = prefabPath, .ParticleEffect = effect, .type = type});
    };
    add("1001", "Entities/Items/Prefab/PR_CandyTarget_01", "Step", 1);
    add("1002", "Entities/Items/Prefab/PR_CandyTarget_02", "Step", 1);
    add("1003", "Entities/Items/Prefab/PR_CandyTarget_03", "Step", 1);
    add("1004", "Entities/Items/Prefab/PR_CandyTarget_04", "Step", 1);
    // Keys 1005 to 1008 share prefab, effect and type, so only the key tells these rows apart.
    add("1005", "Entities/Items/Prefab/PR_Icicle_05", "Step", 2);
    add("1006", "Entities/Items/Prefab/PR_Icicle_05", "Step", 2);
    add("1007", "Entities/Items/Prefab/PR_Icicle_05", "Step", 2);
    add("1008", "Entities/Items/Prefab/PR_Icicle_05", "Step", 2);
    add("1009", "Entities/Decoration/Prefab/PR_CloudRoad_02", "Snow", 3);
    add("1010", "Entities/Decoration/Prefab/PR_CloudRoad_02", "Rain", 4);
    add("1011", "Entities/Decoration/Prefab/PR_CloudRoad_02", "Thunder", 4);
    return table;
}

}  // namespace

// Constant initialization readies the table before dynamic initializers run, so another static
// object's constructor may call Dic without the rows being wiped afterwards.
constinit MainTriggerTemplate::Table MainTriggerTemplate::msData;
constinit std::once_flag MainTriggerTemplate::msIsInit;

const MainTriggerTemplate::Table& MainTriggerTemplate::Dic() {
    std::call_once(msIsInit, [] { msData = Build(); });
    return msData;
}

}  // namespace game_model
