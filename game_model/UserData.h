#pragma once
// The player's saved values over the preference store. Text values go through DataValue;
// the few counters kept as integers are read and written as integers. The store commits
// every write as it is made, so a killed process loses nothing that was set.
//
// Holds no copy of any value: every read goes to the store.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "framework/util/Singleton.h"
#include "game_model/DataValue.h"

namespace engine {
class PrefStore;
}

namespace game_model {

class UserData : public VantorHelper::MySingleton<UserData> {
public:
    // The stored text, or "" when the key holds none.
    DataValue GetValue(std::string_view key) const;
    // The stored text, or the default's when the key holds none; a stored text that does not
    // fit the kind the caller converts to also reads as the default.
    DataValue GetValue(std::string_view key, const DataValue& defaultValue) const;
    void SetValue(std::string_view key, const DataValue& value);
    // The stored text, or none when the key holds no text.
    std::optional<std::string> FindValue(std::string_view key) const;

    // Integer keys: kept as integers, apart from the texts.
    int GetInt(std::string_view key, int defaultValue) const;
    void SetInt(std::string_view key, int value);

    // "1.5|0|-2"; reads as the zero vector unless the text holds three numbers.
    void SetVector3Value(std::string_view key, const engine::Vec3& value);
    engine::Vec3 GetVector3Value(std::string_view key) const;
    // Texts joined by line feeds; an empty list is not written.
    void SetStringArray(std::string_view key, const std::vector<std::string>& value);
    std::vector<std::string> GetStringArray(std::string_view key) const;

private:
    static engine::PrefStore& Store();
};

}  // namespace game_model
