#pragma once
// The puppies, one row per puppy key ("1001" to "1016").
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "game_model/tables/TableForm.h"

namespace game_model {

class AniTemplate {
public:
    std::string key;         // puppy key; a puppy object in a scene is named by it
    std::string PrefabName;  // model under "Entities/Characters/Prefab/"
    std::string Icon;
    std::string AchievementIcon;
    bool IsLock = false;                 // only puppies with this set can be locked
    std::int32_t AvoidancePriority = 0;  // of the puppy's navigation agent in the yard
    std::int32_t Coin = 0;               // gems that unlocking the puppy costs
    std::string AchievementGifts;        // dress keys joined by ","
    std::string AchievementGiftBox;      // model under "Entities/Items/Prefab/"

    using Table = OrderedTable<AniTemplate>;

    // The whole table in insertion order, built on first use.
    static const Table& Dic();
    // The row under the parts joined by ":", or none.
    template <TableKeyPart First, TableKeyPart... Rest>
    static const AniTemplate* Tem(const First& first, const Rest&... rest) {
        return Dic().Find(JoinKey(first, rest...));
    }
    // The rows whose key lies under the parts, in insertion order; no parts give all rows.
    template <TableKeyPart... Parts>
    static std::vector<const AniTemplate*> Lis(const Parts&... parts) {
        return Dic().Under(KeyPrefix(parts...));
    }

private:
    static Table msData;
    static std::once_flag msIsInit;
};

}  // namespace game_model
