#pragma once
// The buildings and furniture of the yard's shop and grid.
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "game_model/tables/TableForm.h"

namespace game_model {

class BuildingTemplate {
public:
    std::string key;        // four digits; also the key in the saved layout
    std::int32_t Type = 0;  // shop tab, 1 to 4
    std::int32_t X = 0;     // footprint in cells before rotation
    std::int32_t Z = 0;
    std::string TilesPos;  // own footprint "x,z;x,z"; empty means the full X by Z rectangle
    bool CanRotate = false;
    bool CanCopy = false;
    bool IsNeedNavObstruct = false;  // its cells block the puppies' navigation
    std::string Icon;
    std::string PrefabPathName;
    std::int32_t GemPrice = 0;

    using Table = OrderedTable<BuildingTemplate>;

    // The whole table in insertion order, built on first use.
    static const Table& Dic();
    // The row under the parts joined by ":", or none.
    template <TableKeyPart First, TableKeyPart... Rest>
    static const BuildingTemplate* Tem(const First& first, const Rest&... rest) {
        return Dic().Find(JoinKey(first, rest...));
    }
    // The rows whose key lies under the parts, in insertion order; no parts give all rows.
    template <TableKeyPart... Parts>
    static std::vector<const BuildingTemplate*> Lis(const Parts&... parts) {
        return Dic().Under(KeyPrefix(parts...));
    }

private:
    static Table msData;
    static std::once_flag msIsInit;
};

}  // namespace game_model
