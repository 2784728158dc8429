/*
 * Fills the English text table on the first call of Dic, using the same numbering as the Chinese
 * table so that one number serves both languages.
 */
#include "game_model/tables/StringsEnTemplate.h"

namespace game_model {

namespace {

// The rows are collected in a local table and reach msData only when all have been added, so a
// throw from Add leaves no half-filled table behind.
StringsEnTemplate::Table Build() {
    StringsEnTemplate::Table table;
    const auto add = [&table](const char* key, const char* text) {
        table.Add({.key = key, .text = text});
    };
    // Numbers without a row here: 1001, 1032, 1044, 1049 to 1054 and 1065 (Chinese only).
    add("Description", "Chinese");
    add("1002", "Insufficient diamonds");
    add("1003", "Gold inadequate");
    add("1004", "Current time:");
    add("1005", "Best time:");
    add("1006", "Current score:");
    add("1007", "Best score:");
    add("1008", "Building");
    add("1009", "GetFree");
    add("1010", "Lv.");
    add("1011", "Saved to album successfully!!");
    add("1012", "Click on the box to find the ball inside");
    add("1013", "Choose correctly and obtain a large amount of diamonds");
    add("1014", "Wrong selection, obtaining a small amount of diamonds");
    // Empty rows answer a lookup with an empty text instead of null, which keeps these numbers
    // from being reported as missing.
    add("1015", "");
    add("1016", "");
    add("1017", "");
    add("1018", "");
    add("1019", "");
    add("1020", "");
    add("1021", "");
    add("1022", "");
    add("1023", "");
    add("1024", "");
    add("1025", "");
    add("1026", "");
    add("1027", "");
    add("1028", "");
    add("1029", "");
    add("1030", "Game");
    add("1031", "");
    add("1033", "Shop");
    add("1034", "connecting........");
    add("1035", "ForParents");
    add("1036", "Achievement");
    add("1037", "");
    add("1038", "");
    add("1039", "");
    add("1040", "");
    add("1041", "LevelUp");
    add("1042", "Your score:");
    add("1043", "Best score:");
    // 1045 to 1048 have wording in Chinese but are empty here. An English lookup finds the empty
    // row and shows nothing; it does not fall back to the Chinese text.
    add("1045", "");
    add("1046", "");
    add("1047", "");
    add("1048", "");
    add("1055", "Please connect to the network!!!");
    add("1056", "Share");
    add("1057", "E-Mail");
    add("1058", "Save");
    add("1059", "GetFree");
    add("1060", "Watch your ad for 100 diamonds");
    add("1061", "Share to get 100 diamonds");
    add("1062", "Share Success Congratulations on getting 100 diamonds");
    add("1063", "No internet");
    add("1064", "Free");
    // The braces are stored as they stand; with 2 and 5 filled in by the caller, the end reads
    // "(2/5) times".
    add("1066", "Remove banner ads and watch videos ({0}/{1}) times");
    return table;
}

}  // namespace

constinit StringsEnTemplate::Table StringsEnTemplate::msData;
constinit std::once_flag StringsEnTemplate::msIsInit;

const StringsEnTemplate::Table& StringsEnTemplate::Dic() {
    std::call_once(msIsInit, [] { msData = Build(); });
    return msData;
}

}  // namespace game_model
