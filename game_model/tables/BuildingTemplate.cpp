/*
 * Fills the yard's building table from literal rows, one call per building, and hands it out
 * through Dic, which builds it on the first call. The helper derives the model path, and the icon
 * unless a row names its own. Rows stand in the order they are added and not in key order, and Lis
 * keeps that order: the fences come before "1001", so moving a line here changes the order readers
 * get.
 */
#include "game_model/tables/BuildingTemplate.h"

namespace game_model {

namespace {

BuildingTemplate::Table Build() {
    BuildingTemplate::Table table;
    // The shop icon is the model's name except where a row gives its own.
    const auto add = [&table](const char* key, std::int32_t type, std::int32_t x, std::int32_t z,
                              bool canCopy, bool navObstruct, const char* model, std::int32_t price,
                              const char* icon = nullptr) {
        // Every building can rotate and leaves TilesPos empty, so its footprint is the full X by Z
        // rectangle: "4005" covers 2 by 2, or 4 cells.
        table.Add({.key = key,
                   .Type = type,
                   .X = x,
                   .Z = z,
                   .TilesPos = "",
                   .CanRotate = true,
                   .CanCopy = canCopy,
                   .IsNeedNavObstruct = navObstruct,
                   .Icon = icon != nullptr ? icon : model,
                   .PrefabPathName = std::string("Entities/Build/Prefab/") + model,
                   .GemPrice = price});
    };
    // Key, tab, X, Z, can copy, blocks navigation, model, gems. The keys have gaps, and
    // "6036" costs 5 where its neighbours cost 50; both are the game's own.
    add("5001", 1, 1, 3, true, false, "Fence_01", 20);
    // The three fences are 3, 2 and 1 cells long along Z, yet cost the same.
    add("5002", 1, 1, 2, true, false, "Fence_02", 20);
    add("5003", 1, 1, 1, true, false, "Fence_03", 20);
    add("1001", 1, 1, 1, false, true, "Bamboo_ArmChair_01", 50);
    // Shows the first armchair's icon, but its model path still ends in "Bamboo_ArmChair_02".
    add("1002", 1, 1, 1, false, true, "Bamboo_ArmChair_02", 50, "Bamboo_ArmChair_01");
    add("1003", 1, 1, 2, false, true, "Bamboo_Shelf_01", 50);
    // On tab 3 while the rows around it are on tab 1: the tab comes from the Type column and
    // cannot be told from the key's first digit.
    add("1004", 3, 1, 1, false, true, "Bamboo_BeachUmbrella_01", 50);
    add("1006", 1, 1, 1, false, true, "Bamboo_Chair_01", 50);
    add("1008", 1, 1, 1, false, true, "Bamboo_Chair_03", 50);
    add("1009", 1, 1, 1, false, true, "Bamboo_Plant_01", 50);
    add("1011", 1, 1, 2, false, true, "Bamboo_Sink_01", 50);
    add("1012", 1, 1, 2, false, true, "Bamboo_Sofa_01", 50);
    add("1013", 1, 1, 2, false, true, "Bamboo_Sofa_02", 50);
    add("1014", 1, 1, 1, false, true, "Bamboo_Stool_01", 50);
    add("1015", 1, 1, 2, false, true, "Bamboo_SunBed_01", 50);
    add("1016", 1, 1, 1, false, true, "Bamboo_Table_01", 50);
    add("1017", 1, 1, 1, false, true, "Bamboo_Table_02", 50);
    add("1018", 1, 1, 1, false, true, "Bamboo_TableLow_01", 50);
    // The huts and the restaurant do not block navigation in spite of their size, unlike the
    // furniture above.
    add("4000", 1, 4, 4, false, false, "Hut_01", 100);
    add("4001", 1, 5, 5, false, false, "Hut_02", 100);
    add("4002", 1, 5, 5, false, false, "Hut_03", 150);
    add("4003", 1, 5, 5, false, false, "Hut_04", 200);
    add("4004", 1, 5, 5, false, false, "Hut_05", 300);
    add("4005", 1, 2, 2, false, false, "HutHigh_01", 150);
    // The largest footprint, 80 cells, and the highest price in the table.
    add("4006", 1, 8, 10, false, false, "Restaurant_01", 500);
    // The plants of tab 2. The three palms block navigation and the flower pots do not; more
    // plants follow from "6037" on.
    add("3001", 2, 1, 1, false, true, "Pot_Palmtree_01", 30);
    add("3002", 2, 1, 1, false, true, "PalmTree_01", 60);
    add("3003", 2, 1, 1, false, true, "PalmTree_02", 90);
    add("3004", 2, 1, 1, false, false, "FlowerPot_01", 60);
    add("3005", 2, 1, 1, false, false, "FlowerPot_02", 60);
    add("3006", 2, 1, 1, false, false, "FlowerPot_03", 60);
    add("3007", 2, 1, 1, false, false, "FlowerPot_04", 60);
    add("3008", 2, 1, 1, false, false, "FlowerPot_05", 60);
    add("5004", 3, 1, 2, false, false, "Hammock_01", 200);
    add("5005", 3, 1, 2, false, false, "IceCreamBox_01", 250);
    add("5006", 3, 1, 1, false, false, "Torch_01", 50);
    add("5008", 3, 1, 1, false, false, "Torch_02", 50);
    add("5010", 3, 1, 1, false, false, "Trash_01", 50);
    // This row and the next two block navigation, while the five tab 3 rows just above do not.
    add("5012", 3, 1, 2, false, true, "IceCream_Cart", 300);
    // The icon belongs to a stand that has no row here; an icon is an asset name, so it need not
    // match a row.
    add("5013", 3, 1, 1, false, true, "RubbeRing_Stand_03", 200, "RubbeRing_Stand_02");
    add("5014", 3, 1, 2, false, true, "Toy_Rack_01", 50);
    // Rings and towels can be copied, as can the fences at the top; no other row can, the sand
    // castles between them included.
    add("6005", 4, 1, 1, true, false, "RubbeRing_01", 50);
    add("6006", 4, 1, 1, true, false, "RubbeRing_02", 50);
    add("6007", 4, 1, 1, true, false, "RubbeRing_03", 50);
    add("6008", 4, 1, 1, true, false, "RubbeRing_04", 50);
    add("6009", 4, 1, 1, true, false, "RubbeRing_05", 50);
    add("6010", 4, 1, 1, true, false, "RubbeRing_06", 50);
    add("6011", 4, 1, 1, true, false, "RubbeRing_07", 50);
    add("6012", 4, 1, 1, false, false, "SandCastle_01", 200);
    add("6013", 4, 1, 1, false, false, "SandCastle_02", 200);
    add("6014", 4, 1, 2, false, false, "SandCastle_03", 250);
    add("6015", 4, 1, 2, true, false, "Towel_01", 60);
    add("6016", 4, 1, 2, true, false, "Towel_02", 60);
    add("6017", 4, 1, 2, true, false, "Towel_03", 60);
    add("6018", 4, 1, 2, true, false, "Towel_04", 60);
    add("6019", 4, 1, 2, true, false, "Towel_05", 60);
    add("6020", 4, 1, 2, true, false, "Towel_06", 60);
    add("6021", 4, 1, 2, true, false, "Towel_07", 60);
    add("6022", 4, 1, 2, true, false, "Towel_08", 60);
    add("6023", 4, 1, 2, true, false, "Towel_09", 60);
    // The inflatable beds are the only tab 4 items that block navigation.
    add("6024", 4, 1, 2, false, true, "Inflatable_Bed_01", 100);
    add("6025", 4, 1, 2, false, true, "Inflatable_Bed_02", 100);
    add("6026", 4, 1, 2, false, true, "Inflatable_Bed_03", 100);
    // Same model as "1016", but under its own key and on another tab, so a model name does not
    // identify a row.
    add("6027", 3, 1, 1, false, true, "Bamboo_Table_01", 50);
    add("6028", 3, 1, 2, false, true, "Cloth_Rack_06", 50);
    add("6029", 3, 1, 1, false, true, "Postcard_Rack_01", 50);
    // The spelling goes into both the icon name and the model path as it stands, so changing it
    // here alone would make them name other assets. A folded umbrella is a row of its own and
    // still takes one cell.
    add("6030", 3, 1, 1, false, true, "Rattan_BeachUnmbrella_01", 50);
    add("6031", 3, 1, 1, false, true, "Rattan_BeachUnmbrella_01_Folded", 50);
    add("6032", 3, 1, 1, false, true, "Rattan_BeachUnmbrella_02", 50);
    add("6033", 3, 1, 1, false, true, "Rattan_BeachUnmbrella_02_Folded", 50);
    add("6034", 3, 1, 1, false, true, "Rattan_BeachUnmbrella_03_Folded", 50);
    add("6035", 3, 1, 1, false, true, "Rattan_BeachUnmbrella_04", 50);
    add("6036", 3, 1, 1, false, true, "Rattan_BeachUnmbrella_04_Folded", 5);
    // Back to tab 2: these plants come after the flower pots in a list of that tab, whatever
    // stands between them here.
    add("6037", 2, 1, 1, false, true, "Islandpointyplant", 50);
    add("6038", 2, 1, 1, false, true, "Beachfern", 50);
    add("6039", 2, 1, 1, false, true, "Beachfern01", 50);
    add("6040", 2, 1, 1, false, true, "Beachfern02", 50);
    add("6041", 2, 1, 1, false, true, "Beachfern03", 50);
    // The rattan pieces up to "6046" are back on tab 1, each two cells long along Z.
    add("6042", 1, 1, 2, false, true, "Rattan_Sofa_01", 50);
    add("6043", 1, 1, 2, false, true, "Rattan_Sofa_02", 50);
    add("6044", 1, 1, 2, false, true, "Rattan_Sunbed_01", 50);
    add("6045", 1, 1, 2, false, true, "Rattan_TableLow_01", 50);
    add("6046", 1, 1, 2, false, true, "Rattan_TableLow_02", 50);
    // The one plant that takes two cells; the others on tab 2 take one.
    add("6049", 2, 1, 2, false, true, "Roundpalmtree", 50);
    return table;
}

}  // namespace

constinit BuildingTemplate::Table BuildingTemplate::msData;
constinit std::once_flag BuildingTemplate::msIsInit;

const BuildingTemplate::Table& BuildingTemplate::Dic() {
    // Assigned only here, so a row pointer from Tem or Lis is not disturbed by a later rebuild.
    std::call_once(msIsInit, [] { msData = Build(); });
    return msData;
}

}  // namespace game_model
