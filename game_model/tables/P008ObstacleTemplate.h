#pragma once
// The race page's obstacles; an obstacle object is named by its key.
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "game_model/tables/TableForm.h"

namespace game_model {

class P008ObstacleTemplate {
public:
    std::string key;
    std::string PrefabPath;
    std::string PonyAni;    // looped by the racer while a fence or particle obstacle holds it
    std::int32_t Type = 0;  // 1 fence, 2 particle obstacle, 3 cloud

    using Table = OrderedTable<P008ObstacleTemplate>;

    // The whole table in insertion order, built on first use.
    static const Table& Dic();
    // The row under the parts joined by ":", or none.
    template <TableKeyPart First, TableKeyPart... Rest>
    static const P008ObstacleTemplate* Tem(const First& first, const Rest&... rest) {
        return Dic().Find(JoinKey(first, rest...));
    }
    // The rows whose key lies under the parts, in insertion order; no parts give all rows.
    template <TableKeyPart... Parts>
    static std::vector<const P008ObstacleTemplate*> Lis(const Parts&... parts) {
        return Dic().Under(KeyPrefix(parts...));
    }

private:
    static Table msData;
    static std::once_flag msIsInit;
};

}  // namespace game_model
