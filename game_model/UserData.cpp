/*
 * Turns typed values into texts in the shared preference store and back. Text reads go through
 * FindValue, which tells a missing key from an empty text; vectors and lists are packed into one
 * text with a separator and cut apart again by Split. Integers bypass this and use the store's own
 * integer calls.
 */
#include "game_model/UserData.h"

#include "engine/core/Log.h"
#include "engine/store/PrefStore.h"

namespace game_model {

namespace {

// No saved text is ever a lone control character, so this stands for "no text here" and
// one read tells a missing key from a stored empty text.
constexpr std::string_view kNoText = "\x01";

// Keeps empty pieces: "1||2" cut at '|' gives "1", "" and "2", and an empty text gives one empty
// piece, so the result is never an empty list.
std::vector<std::string> Split(std::string_view text, char separator) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = text.find(separator, start);
        // For the last piece at is npos, and npos - start exceeds what remains, so substr stops at
        // the end of the text.
        pieces.emplace_back(text.substr(start, at - start));
        if (at == std::string_view::npos) break;
        start = at + 1;
    }
    return pieces;
}

}  // namespace

engine::PrefStore& UserData::Store() {
    return engine::PrefStore::Default();
}

std::optional<std::string> UserData::FindValue(std::string_view key) const {
    std::string text = Store().GetString(key, kNoText);
    if (text == kNoText) return std::nullopt;
    return text;
}

DataValue UserData::GetValue(std::string_view key) const {
    return GetValue(key, DataValue(""));
}

DataValue UserData::GetValue(std::string_view key, const DataValue& defaultValue) const {
    if (auto text = FindValue(key)) return DataValue::Read(std::move(*text), key, defaultValue);
    return defaultValue;
}

void UserData::SetValue(std::string_view key, const DataValue& value) {
    Store().SetString(key, value.ToString());
}

int UserData::GetInt(std::string_view key, int defaultValue) const {
    return Store().GetInt(key, defaultValue);
}

void UserData::SetInt(std::string_view key, int value) {
    Store().SetInt(key, value);
}

void UserData::SetVector3Value(std::string_view key, const engine::Vec3& value) {
    const std::string text = DataValue::FormatFloat(value.x) + "|" +
                             DataValue::FormatFloat(value.y) + "|" +
                             DataValue::FormatFloat(value.z);
    if (!Store().SetString(key, text)) engine::Log::ErrorF("SetVector3Value failed: {}", key);
}

engine::Vec3 UserData::GetVector3Value(std::string_view key) const {
    const auto text = FindValue(key);
    if (!text) return engine::Vec3(0.0f);
    const std::vector<std::string> pieces = Split(*text, '|');
    // Too few pieces read as zero without a warning; pieces past the third are ignored.
    if (pieces.size() < 3) return engine::Vec3(0.0f);
    engine::Vec3 out(0.0f);
    for (int i = 0; i < 3; ++i) {
        const auto number = DataValue::ParseFloat(pieces[static_cast<std::size_t>(i)]);
        if (!number) {
            engine::Log::WarningF("Saved vector '{}' of key '{}' is malformed; reading zero", *text,
                                  key);
            // One bad piece discards the whole vector, so a caller never gets a mix of saved and
            // zero components.
            return engine::Vec3(0.0f);
        }
        out[i] = *number;
    }
    return out;
}

// An entry must not hold a line feed itself: "a\nb" would come back as two entries.
void UserData::SetStringArray(std::string_view key, const std::vector<std::string>& value) {
    // Returning here leaves an earlier list under the key in place.
    if (value.empty()) return;
    std::string text = value.front();
    for (std::size_t i = 1; i < value.size(); ++i) {
        text += '\n';
        text += value[i];
    }
    if (!Store().SetString(key, text)) engine::Log::ErrorF("SetStringArray failed: {}", key);
}

std::vector<std::string> UserData::GetStringArray(std::string_view key) const {
    const auto text = FindValue(key);
    if (!text) return {};
    // A stored empty text gives a list of one empty entry, while a missing key gave an empty list
    // above.
    return Split(*text, '\n');
}

}  // namespace game_model
