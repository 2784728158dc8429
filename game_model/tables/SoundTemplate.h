#pragma once
// Every sound key ("Common:button") with its clips and play settings.
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "game_model/tables/TableForm.h"

namespace game_model {

class SoundTemplate {
public:
    std::string key;
    std::string PlayMode;  // read by nothing
    std::string Name;      // clip names separated by ":"; music takes it whole
    float Delay = 0.0f;    // seconds before an effect starts
    bool IsLoop = false;
    float Volume = 0.0f;

    using Table = OrderedTable<SoundTemplate>;

    // The whole table in insertion order, built on first use.
    static const Table& Dic();
    // The row under the parts joined by ":", or none.
    template <TableKeyPart First, TableKeyPart... Rest>
    static const SoundTemplate* Tem(const First& first, const Rest&... rest) {
        return Dic().Find(JoinKey(first, rest...));
    }
    // The rows whose key lies under the parts, in insertion order; no parts give all rows.
    template <TableKeyPart... Parts>
    static std::vector<const SoundTemplate*> Lis(const Parts&... parts) {
        return Dic().Under(KeyPrefix(parts...));
    }

private:
    static Table msData;
    static std::once_flag msIsInit;
};

}  // namespace game_model
