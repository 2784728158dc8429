#pragma once
// A small JSON codec over plain values: objects keep their members in the order read (a
// repeated key replaces the earlier value), numbers read as doubles. The reader is lenient
// about commas (optional, repeated, trailing) but any other fault fails the whole decode,
// and nesting is capped at kMaxDepth. Numbers are always read and written with '.'. A \u
// escape reads as its character in UTF-8 (a surrogate pair as one character); a malformed
// one or half a pair fails the decode.
#include <any>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace VantorHelper {

struct JsonValue;
using JsonArray = std::vector<JsonValue>;
using JsonObject = std::vector<std::pair<std::string, JsonValue>>;

struct JsonValue {
    // std::any stands for anything else a caller hands the encoder: a char (as a text), a
    // number of any width (as a double) or a std::map<std::string, std::string> is written,
    // other types cannot be.
    std::variant<std::nullptr_t, bool, double, std::int64_t, std::string, JsonArray, JsonObject,
                 std::any>
        v = nullptr;

    JsonValue() = default;
    JsonValue(std::nullptr_t) {}                     // NOLINT(google-explicit-constructor)
    JsonValue(bool b) : v(b) {}                      // NOLINT(google-explicit-constructor)
    JsonValue(double d) : v(d) {}                    // NOLINT(google-explicit-constructor)
    JsonValue(int i) : v(std::int64_t(i)) {}         // NOLINT(google-explicit-constructor)
    JsonValue(std::int64_t i) : v(i) {}              // NOLINT(google-explicit-constructor)
    JsonValue(std::string s) : v(std::move(s)) {}    // NOLINT(google-explicit-constructor)
    JsonValue(const char* s) : v(std::string(s)) {}  // NOLINT(google-explicit-constructor)
    JsonValue(JsonArray a) : v(std::move(a)) {}      // NOLINT(google-explicit-constructor)
    JsonValue(JsonObject o) : v(std::move(o)) {}     // NOLINT(google-explicit-constructor)
    static JsonValue Other(std::any a) {
        JsonValue j;
        j.v = std::move(a);
        return j;
    }

    bool IsNull() const { return std::holds_alternative<std::nullptr_t>(v); }
    template <class T>
    const T* Get() const {
        return std::get_if<T>(&v);
    }
    // The member's value in an object; null when absent or not an object.
    const JsonValue* Find(std::string_view key) const;
};

class MyJson {
public:
    enum Token {
        TOKEN_NONE = 0,
        TOKEN_CURLY_OPEN = 1,
        TOKEN_CURLY_CLOSE = 2,
        TOKEN_SQUARED_OPEN = 3,
        TOKEN_SQUARED_CLOSE = 4,
        TOKEN_COLON = 5,
        TOKEN_COMMA = 6,
        TOKEN_STRING = 7,
        TOKEN_NUMBER = 8,
        TOKEN_TRUE = 9,
        TOKEN_FALSE = 10,
        TOKEN_NULL = 11,
    };
    static constexpr int BUILDER_CAPACITY = 2000;
    static constexpr int kMaxDepth = 256;

    // nullopt for an absent text (the last error index stays as it was).
    static JsonValue jsonDecode(const std::optional<std::string>& json);
    // nullopt when some value cannot be written.
    static std::optional<std::string> jsonEncode(const JsonValue& json);

    static bool lastDecodeSuccessful() { return lastErrorIndex == -1; }
    static int getLastErrorIndex() { return lastErrorIndex; }
    static std::string getLastErrorSnippet();

private:
    static inline std::string lastDecode;
    static inline int lastErrorIndex = -1;
};

}  // namespace VantorHelper
