/*
 * Builds the dress table from id ranges instead of literal rows. Loops choose the ids and lock
 * flags, a helper per location derives the asset names from the id, and add fills the columns that
 * all dresses share. Glasses are added in two places with the hats between them, so Lis gives
 * glasses 1001 to 1007 and then 1008 to 1010.
 */
#include "game_model/tables/DressUpTemplate.h"

namespace game_model {

namespace {

struct Flags {
    bool isLock;
    bool isGetByGetFree;
    bool isGetByGift;
};

constexpr Flags kFree{false, false, false};
// Locked with neither way of getting the dress set, which keeps it apart from kGift.
constexpr Flags kLocked{true, false, false};
constexpr Flags kGift{true, true, true};

// Names carry the last two digits of the id: 1001 gives "01", 1027 gives "27".
std::string Nn(int id) {
    // The braces make a string of two characters, so a leading zero stays: for 1027, 102 % 10
    // gives '2' and 1027 % 10 gives '7'.
    return {char('0' + id / 10 % 10), char('0' + id % 10)};
}

DressUpTemplate::Table Build() {
    DressUpTemplate::Table table;
    const auto add = [&table](const char* location, int id, std::string icon, std::string prefab,
                              std::string locationName, std::int32_t type, const char* effect,
                              Flags flags) {
        // The location is part of the key, so equal ids do not clash: "Glass:1001" and "Hat:1001"
        // are two rows.
        table.Add({.key = JoinKey(location, id),
                   .Icon = std::move(icon),
                   .UnopenIcon = "GiftBox_02",
                   .DogIcon = "GiftBox_02",
                   .PrefabName = std::move(prefab),
                   .DressEeffect = effect,
                   .DressType = type,
                   .LocationName = std::move(locationName),
                   .Description = "Description～～～～～～",
                   .IsOpened = true,
                   .IsLock = flags.isLock,
                   .IsGetByGetFree = flags.isGetByGetFree,
                   .IsGetByGift = flags.isGetByGift});
    };
    // Collars are the only dresses here without an effect name.
    const auto collar = [&add](int id) {
        add("Collar", id, "Icon_Collar_" + Nn(id), "CH_Collar_" + Nn(id), "_" + Nn(id), 2, "",
            kFree);
    };
    const auto glass = [&add](int id, Flags flags) {
        add("Glass", id, "Icon_Glasses_" + Nn(id), "CH_Glasses_" + Nn(id), "_" + Nn(id), 1, "PFX01",
            flags);
    };
    // Hat icons are named like the hat models.
    const auto hat = [&add](int id, Flags flags) {
        add("Hat", id, "CH_Hat_" + Nn(id), "CH_Hat_" + Nn(id), "_" + Nn(id), 0, "PFX01", flags);
    };

    for (int id = 1001; id <= 1006; ++id) collar(id);
    for (int id = 1001; id <= 1004; ++id) glass(id, kFree);
    for (int id = 1005; id <= 1007; ++id) glass(id, kLocked);
    for (int id = 1001; id <= 1003; ++id) hat(id, kFree);
    // There is no hat 1015.
    for (int id = 1004; id <= 1027; ++id) {
        // The skip leaves 23 gift hats, 26 hats in all.
        if (id != 1015) hat(id, kGift);
    }
    // The last glasses have icons of their own but wear the model of glasses 1007.
    for (int id = 1008; id <= 1010; ++id) {
        // Calls add directly because glass would derive the model from the id and ask for
        // "CH_Glasses_08" at 1008.
        add("Glass", id, "Icon_Glasses_" + Nn(id), "CH_Glasses_07", "_07", 1, "PFX01", kLocked);
    }
    return table;
}

}  // namespace

constinit DressUpTemplate::Table DressUpTemplate::msData;
constinit std::once_flag DressUpTemplate::msIsInit;

const DressUpTemplate::Table& DressUpTemplate::Dic() {
    std::call_once(msIsInit, [] { msData = Build(); });
    return msData;
}

}  // namespace game_model
