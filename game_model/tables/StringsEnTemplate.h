#pragma once
// English texts by text number; "Description" heads the table.
#include <mutex>
#include <string>
#include <vector>

#include "game_model/tables/TableForm.h"

namespace game_model {

class StringsEnTemplate {
public:
    std::string key;
    std::string text;  // may hold "{0}" and "{1}" for the caller to fill in

    using Table = OrderedTable<StringsEnTemplate>;

    // The whole table in insertion order, built on first use.
    static const Table& Dic();
    // The row under the parts joined by ":", or none.
    template <TableKeyPart First, TableKeyPart... Rest>
    static const StringsEnTemplate* Tem(const First& first, const Rest&... rest) {
        return Dic().Find(JoinKey(first, rest...));
    }
    // The rows whose key lies under the parts, in insertion order; no parts give all rows.
    template <TableKeyPart... Parts>
    static std::vector<const StringsEnTemplate*> Lis(const Parts&... parts) {
        return Dic().Under(KeyPrefix(parts...));
    }

private:
    static Table msData;
    static std::once_flag msIsInit;
};

}  // namespace game_model
