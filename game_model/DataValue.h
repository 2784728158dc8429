#pragma once
// One saved value, held as text and converted to and from the kinds the game stores.
// Booleans are "True"/"False" (read in any letter case), integers plain decimal.
//
// A text that does not fit the kind asked for is read as the default the value was read
// with (UserData::GetValue(key, default)), else as the kind's zero, with a warning logged:
// a broken save must never stop the game.
#include <optional>
#include <string>
#include <string_view>

namespace game_model {

class DataValue {
public:
    // Holds no text.
    DataValue() = default;
    DataValue(std::string text);  // NOLINT(google-explicit-constructor)
    DataValue(const char* text);  // NOLINT(google-explicit-constructor)
    DataValue(int value);         // NOLINT(google-explicit-constructor)
    DataValue(bool value);        // NOLINT(google-explicit-constructor)
    DataValue(float value);       // NOLINT(google-explicit-constructor)
    DataValue(double value);      // NOLINT(google-explicit-constructor)

    // A stored text read under key, falling back to fallback's text when it does not parse.
    static DataValue Read(std::string text, std::string_view key, const DataValue& fallback);

    const std::optional<std::string>& RealValue() const { return mRealValue; }
    void RealValue(std::optional<std::string> text) { mRealValue = std::move(text); }

    // The text itself; "" when there is none.
    std::string ToString() const { return mRealValue.value_or(""); }
    int ToInt() const;
    bool ToBool() const;
    float ToFloat() const;
    double ToDouble() const;

    operator std::string() const { return ToString(); }  // NOLINT(google-explicit-constructor)
    operator int() const { return ToInt(); }             // NOLINT(google-explicit-constructor)
    operator bool() const { return ToBool(); }           // NOLINT(google-explicit-constructor)
    operator float() const { return ToFloat(); }         // NOLINT(google-explicit-constructor)
    operator double() const { return ToDouble(); }       // NOLINT(google-explicit-constructor)

    // Strict readings of a text: none when it does not fit.
    static std::optional<int> ParseInt(std::string_view text);
    static std::optional<bool> ParseBool(std::string_view text);
    static std::optional<float> ParseFloat(std::string_view text);
    static std::optional<double> ParseDouble(std::string_view text);
    // Shortest text that reads back as the same number.
    static std::string FormatFloat(float value);
    static std::string FormatDouble(double value);

private:
    template <typename V>
    V Convert(std::optional<V> (*parse)(std::string_view), const char* kind) const;

    std::optional<std::string> mRealValue;
    std::optional<std::string> mFallback;  // the default the value was read with
    std::string mKey;                      // where it was read from, for the warning
};

}  // namespace game_model
