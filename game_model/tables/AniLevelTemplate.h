#pragma once
// The level curve: one row per puppy and level, keyed "1001:1" to "1016:20".
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "game_model/tables/TableForm.h"

namespace game_model {

class AniLevelTemplate {
public:
    std::string key;
    std::int32_t MinExp = 0;  // inclusive
    std::int32_t MaxExp = 0;  // exclusive
    // Placing a puppy above 1012 writes 0.01 here and every later reader must see it,
    // so this one field stays writable through the shared row.
    mutable float Scale = 0.0f;

    using Table = OrderedTable<AniLevelTemplate>;

    // The whole table in insertion order, built on first use.
    static const Table& Dic();
    // The row under the parts joined by ":", or none.
    template <TableKeyPart First, TableKeyPart... Rest>
    static const AniLevelTemplate* Tem(const First& first, const Rest&... rest) {
        return Dic().Find(JoinKey(first, rest...));
    }
    // The rows whose key lies under the parts, in insertion order; no parts give all rows.
    template <TableKeyPart... Parts>
    static std::vector<const AniLevelTemplate*> Lis(const Parts&... parts) {
        return Dic().Under(KeyPrefix(parts...));
    }

private:
    static Table msData;
    static std::once_flag msIsInit;
};

}  // namespace game_model
