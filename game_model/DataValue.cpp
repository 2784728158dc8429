/*
 * Converts saved values between text and int, bool, float and double. The constructors turn a
 * number or flag into text; ToInt and its siblings pass a strict parser to Convert, which tries
 * the stored text, then the fallback text, then gives zero. Numbers go through from_chars and
 * to_chars, so the locale does not affect them.
 */
#include "game_model/DataValue.h"

#include <array>
#include <cctype>
#include <charconv>
#include <system_error>

#include "engine/core/Log.h"

namespace game_model {

namespace {

std::string_view Trim(std::string_view text) {
    // The cast is needed because isspace is undefined for negative char values, which non-ASCII
    // bytes can be.
    const auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

// Surrounding blanks and a leading "+" are allowed, as the phone game's number parse does.
template <typename V>
std::optional<V> ParseNumber(std::string_view text) {
    text = Trim(text);
    if (text.starts_with('+')) text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    V value{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must fit: " +12 " gives 12, while "12px", "1.5" read as int, or a number out
    // of range give nothing.
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

template <typename V>
std::string FormatNumber(V value) {
    // The shortest form of a double takes at most 24 characters, so to_chars cannot run out of
    // room.
    std::array<char, 64> buf{};
    const auto end = std::to_chars(buf.data(), buf.data() + buf.size(), value).ptr;
    return std::string(buf.data(), end);
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Only a is lowered, so b has to be passed in lower case.
        if (std::tolower(static_cast<unsigned char>(a[i])) != b[i]) return false;
    }
    return true;
}

}  // namespace

DataValue::DataValue(std::string text) : mRealValue(std::move(text)) {}
// Null becomes empty text, which is not the same as no text: Convert warns about the first and
// passes over the second.
DataValue::DataValue(const char* text) : mRealValue(text != nullptr ? text : "") {}
DataValue::DataValue(int value) : mRealValue(std::to_string(value)) {}
DataValue::DataValue(bool value) : mRealValue(value ? "True" : "False") {}
DataValue::DataValue(float value) : mRealValue(FormatFloat(value)) {}
DataValue::DataValue(double value) : mRealValue(FormatDouble(value)) {}

DataValue DataValue::Read(std::string text, std::string_view key, const DataValue& fallback) {
    DataValue value(std::move(text));
    // Only the fallback's text is taken, not its own fallback, so the chain is one step deep.
    value.mFallback = fallback.mRealValue;
    value.mKey = key;
    return value;
}

std::optional<int> DataValue::ParseInt(std::string_view text) {
    return ParseNumber<int>(text);
}

std::optional<bool> DataValue::ParseBool(std::string_view text) {
    text = Trim(text);
    if (EqualsNoCase(text, "true")) return true;
    if (EqualsNoCase(text, "false")) return false;
    return std::nullopt;
}

std::optional<float> DataValue::ParseFloat(std::string_view text) {
    return ParseNumber<float>(text);
}

std::optional<double> DataValue::ParseDouble(std::string_view text) {
    return ParseNumber<double>(text);
}

std::string DataValue::FormatFloat(float value) {
    return FormatNumber(value);
}

std::string DataValue::FormatDouble(double value) {
    return FormatNumber(value);
}

template <typename V>
V DataValue::Convert(std::optional<V> (*parse)(std::string_view), const char* kind) const {
    // With "abc" saved and a default of 7, ToInt logs a warning and returns 7; without a default
    // it returns 0.
    if (mRealValue) {
        if (auto v = parse(*mRealValue)) return *v;
        engine::Log::WarningF("Saved value '{}' of key '{}' is no {}; reading the default",
                              *mRealValue, mKey, kind);
    }
    if (mFallback) {
        if (auto v = parse(*mFallback)) return *v;
    }
    return V{};
}

int DataValue::ToInt() const {
    return Convert<int>(&ParseInt, "int");
}

bool DataValue::ToBool() const {
    return Convert<bool>(&ParseBool, "bool");
}

float DataValue::ToFloat() const {
    return Convert<float>(&ParseFloat, "float");
}

double DataValue::ToDouble() const {
    return Convert<double>(&ParseDouble, "double");
}

}  // namespace game_model
