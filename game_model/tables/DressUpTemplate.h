#pragma once
// The dresses, keyed by location name, ":" and a four-digit id ("Hat:1001").
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "game_model/tables/TableForm.h"

namespace game_model {

class DressUpTemplate {
public:
    std::string key;
    std::string Icon;
    std::string UnopenIcon;
    std::string DogIcon;
    std::string PrefabName;      // model under "Entities/DressUp/Prefab/"
    std::string DressEeffect;    // effect child switched on with a cloth; read for cloths only
    std::int32_t DressType = 0;  // 0 hat, 1 glasses, 2 collar, 3 cloth
    std::string LocationName;    // child of the location node that holds the model
    std::string Description;
    bool IsOpened = false;
    bool IsLock = false;
    bool IsGetByGetFree = false;
    bool IsGetByGift = false;  // with IsLock: a dress that only an achievement gift unlocks

    using Table = OrderedTable<DressUpTemplate>;

    // The whole table in insertion order, built on first use.
    static const Table& Dic();
    // The row under the parts joined by ":", or none.
    template <TableKeyPart First, TableKeyPart... Rest>
    static const DressUpTemplate* Tem(const First& first, const Rest&... rest) {
        return Dic().Find(JoinKey(first, rest...));
    }
    // The rows whose key lies under the parts, in insertion order; no parts give all rows.
    template <TableKeyPart... Parts>
    static std::vector<const DressUpTemplate*> Lis(const Parts&... parts) {
        return Dic().Under(KeyPrefix(parts...));
    }

private:
    static Table msData;
    static std::once_flag msIsInit;
};

}  // namespace game_model
