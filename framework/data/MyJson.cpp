/*
 * Turns JSON text into a JsonValue tree and back. Decoding copies the text into static state and
 * runs a recursive-descent Reader over it: Look names the next token, Value picks the matching
 * method, and Object and Array call Value again one level deeper. The first fault unwinds the
 * whole descent, and the position reached becomes the error index that getLastErrorSnippet uses.
 * Encoding walks the tree with Write, appending to one string, and gives up at the first value it
 * cannot spell. The decode state is shared by all callers, so the error must be read before the
 * next decode.
 */
#include "framework/data/MyJson.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>

#include "engine/core/Utf8.h"

namespace VantorHelper {

// The first match wins. Decoded objects hold a key once, but one built by hand may repeat it. The
// pointer leads into this value and lasts only as long as its member list is unchanged.
const JsonValue* JsonValue::Find(std::string_view key) const {
    const auto* o = Get<JsonObject>();
    if (!o) return nullptr;
    for (const auto& [k, val] : *o)
        if (k == key) return &val;
    return nullptr;
}

namespace {

class Reader {
public:
    explicit Reader(std::string_view s) : mS(s) {}

    // False on the first fault; `mPos` then tells where it stopped.
    bool Value(JsonValue& out, int depth) {
        // The outermost value has depth 0, so kMaxDepth levels below it are accepted. The cap
        // bounds the recursion, and with it the stack that hostile or broken nesting could use.
        if (depth > MyJson::kMaxDepth) return false;
        switch (Look()) {
            case MyJson::TOKEN_CURLY_OPEN:
                return Object(out, depth);
            case MyJson::TOKEN_SQUARED_OPEN:
                return Array(out, depth);
            case MyJson::TOKEN_STRING: {
                std::string s;
                if (!String(s)) return false;
                out = std::move(s);
                return true;
            }
            case MyJson::TOKEN_NUMBER:
                return Number(out);
            // Look has already matched the whole word, so its length can be skipped unchecked.
            case MyJson::TOKEN_TRUE:
                mPos += 4;
                out = true;
                return true;
            case MyJson::TOKEN_FALSE:
                mPos += 5;
                out = false;
                return true;
            case MyJson::TOKEN_NULL:
                mPos += 4;
                out = nullptr;
                return true;
            default:
                return false;  // a non-value token: the position stays on it
        }
    }
    size_t Pos() const { return mPos; }

private:
    void SkipBlanks() {
        while (mPos < mS.size() &&
               (mS[mPos] == ' ' || mS[mPos] == '\t' || mS[mPos] == '\n' || mS[mPos] == '\r'))
            ++mPos;
    }
    // The next token without taking it (blanks before it are taken).
    MyJson::Token Look() {
        SkipBlanks();
        if (mPos >= mS.size()) return MyJson::TOKEN_NONE;
        const char c = mS[mPos];
        switch (c) {
            case '{':
                return MyJson::TOKEN_CURLY_OPEN;
            case '}':
                return MyJson::TOKEN_CURLY_CLOSE;
            case '[':
                return MyJson::TOKEN_SQUARED_OPEN;
            case ']':
                return MyJson::TOKEN_SQUARED_CLOSE;
            case ':':
                return MyJson::TOKEN_COLON;
            case ',':
                return MyJson::TOKEN_COMMA;
            case '"':
                return MyJson::TOKEN_STRING;
            default:
                break;
        }
        if (c == '-' || (c >= '0' && c <= '9')) return MyJson::TOKEN_NUMBER;
        // Only the start of the rest is compared; what follows the word is left for the next Look.
        const std::string_view rest = mS.substr(mPos);
        if (rest.starts_with("false")) return MyJson::TOKEN_FALSE;
        if (rest.starts_with("true")) return MyJson::TOKEN_TRUE;
        if (rest.starts_with("null")) return MyJson::TOKEN_NULL;
        return MyJson::TOKEN_NONE;
    }
    bool Object(JsonValue& out, int depth) {
        ++mPos;  // {
        JsonObject members;
        for (;;) {
            const MyJson::Token t = Look();
            if (t == MyJson::TOKEN_NONE) return false;
            // A comma is simply stepped over wherever a member could start, which is why missing,
            // doubled and trailing ones all pass.
            if (t == MyJson::TOKEN_COMMA) {
                ++mPos;
                continue;
            }
            if (t == MyJson::TOKEN_CURLY_CLOSE) {
                ++mPos;
                out = std::move(members);
                return true;
            }
            if (t != MyJson::TOKEN_STRING) return false;
            std::string key;
            if (!String(key)) return false;
            if (Look() != MyJson::TOKEN_COLON) return false;
            ++mPos;
            JsonValue v;
            if (!Value(v, depth + 1)) return false;
            // A repeated key takes the new value but keeps its first position: {"a":1,"b":2,"a":3}
            // gives a=3, then b=2.
            auto it = std::find_if(members.begin(), members.end(),
                                   [&](const auto& m) { return m.first == key; });
            if (it != members.end())
                it->second = std::move(v);
            else
                members.emplace_back(std::move(key), std::move(v));
        }
    }
    bool Array(JsonValue& out, int depth) {
        ++mPos;  // [
        JsonArray items;
        for (;;) {
            const MyJson::Token t = Look();
            if (t == MyJson::TOKEN_NONE) return false;
            if (t == MyJson::TOKEN_COMMA) {
                ++mPos;
                continue;
            }
            if (t == MyJson::TOKEN_SQUARED_CLOSE) {
                ++mPos;
                out = std::move(items);
                return true;
            }
            // Any token other than a comma or the closing bracket must start a value, so a stray }
            // or : fails inside Value with the position on it.
            JsonValue v;
            if (!Value(v, depth + 1)) return false;
            items.push_back(std::move(v));
        }
    }
    bool String(std::string& out) {
        ++mPos;  // the opening quote
        while (mPos < mS.size()) {
            const char c = mS[mPos++];
            if (c == '"') return true;
            // Bytes are copied as they are, so UTF-8 sequences pass through whole and raw line
            // breaks inside a string are accepted.
            if (c != '\\') {
                out += c;
                continue;
            }
            if (mPos >= mS.size()) return false;
            const char e = mS[mPos++];
            switch (e) {
                case '"':
                    out += '"';
                    break;
                case '\\':
                    out += '\\';
                    break;
                case '/':
                    out += '/';
                    break;
                case 'b':
                    out += '\b';
                    break;
                case 'f':
                    out += '\f';
                    break;
                case 'n':
                    out += '\n';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'u':
                    if (!Escape(out)) return false;
                    break;
                default:
                    break;  // an unknown escape drops both characters
            }
        }
        // The text ran out before the closing quote.
        return false;
    }
    // Four hex digits at mPos, taken; on a fault mPos stays on them.
    bool Hex4(char32_t& out) {
        // mPos never exceeds the size, so the subtraction cannot wrap.
        if (mS.size() - mPos < 4) return false;
        char32_t v = 0;
        for (size_t i = 0; i < 4; ++i) {
            const char h = mS[mPos + i];
            int d = -1;
            if (h >= '0' && h <= '9') d = h - '0';
            if (h >= 'a' && h <= 'f') d = h - 'a' + 10;
            if (h >= 'A' && h <= 'F') d = h - 'A' + 10;
            if (d < 0) return false;
            // Each digit shifts the earlier ones up by four bits: "0041" runs through 0, 0, 4 and
            // ends at 0x41, the letter A.
            v = v * 16 + char32_t(d);
        }
        out = v;
        mPos += 4;
        return true;
    }
    // The digits of a \u escape (the "\u" is taken): the character in UTF-8, a surrogate
    // pair as the one character it stands for. A half pair is a fault.
    bool Escape(std::string& out) {
        char32_t cp = 0;
        if (!Hex4(cp)) return false;
        // A low surrogate cannot come first. Stepping back four puts the reported position on its
        // digits.
        if (cp >= 0xdc00 && cp <= 0xdfff) {
            mPos -= 4;
            return false;
        }
        if (cp >= 0xd800 && cp <= 0xdbff) {
            if (mS.substr(mPos, 2) != "\\u") return false;
            mPos += 2;
            char32_t low = 0;
            if (!Hex4(low)) return false;
            if (low < 0xdc00 || low > 0xdfff) {
                mPos -= 4;
                return false;
            }
            cp = 0x10000 + ((cp - 0xd800) << 10) + (low - 0xdc00);
        }
        out += engine::EncodeUtf8(std::u32string_view(&cp, 1));
        return true;
    }
    bool Number(JsonValue& out) {
        const size_t start = mPos;
        // Takes every character that could belong to a number and leaves the judging to
        // from_chars, which must consume the whole run: "1-2" is gathered entire, then refused
        // because parsing stops after the 1.
        while (mPos < mS.size() &&
               std::string_view("0123456789+-.eE").find(mS[mPos]) != std::string_view::npos)
            ++mPos;
        std::string_view run = mS.substr(start, mPos - start);
        double d = 0;
        // Locale-free: a decimal comma in the user's locale must not change what data means.
        const auto r = std::from_chars(run.data(), run.data() + run.size(), d);
        // A value outside the range of double, such as 1e999, also fails here. The position goes
        // back to the number's first character for the error report.
        if (r.ec != std::errc() || r.ptr != run.data() + run.size()) {
            mPos = start;
            return false;
        }
        out = d;
        return true;
    }

    std::string_view mS;
    size_t mPos = 0;
};

void WriteString(std::string& out, std::string_view s) {
    out += '"';
    for (char32_t c : engine::DecodeUtf8(s)) {
        switch (c) {
            case '\b':
                out += "\\b";
                continue;
            case '\t':
                out += "\\t";
                continue;
            case '\n':
                out += "\\n";
                continue;
            case '\f':
                out += "\\f";
                continue;
            case '\r':
                out += "\\r";
                continue;
            case '"':
                out += "\\\"";
                continue;
            case '\\':
                out += "\\\\";
                continue;
            default:
                break;
        }
        if (c >= 32 && c <= 126) {
            out += char(c);
            continue;
        }
        auto unit = [&out](unsigned u) {
            char buf[8];
            // Six characters and the terminator fit the eight bytes; the mask keeps the value to
            // four hex digits.
            std::snprintf(buf, sizeof buf, "\\u%04x", u & 0xffffu);
            out += buf;
        };
        // Beyond 16 bits a character needs a surrogate pair, the reverse of Reader::Escape:
        // 0x1f600 leaves v = 0xf600, whose upper bits give d83d and lower ten bits de00.
        if (c > 0xffff) {
            const char32_t v = c - 0x10000;
            unit(0xd800 + (v >> 10));
            unit(0xdc00 + (v & 0x3ff));
        } else {
            unit(unsigned(c));
        }
    }
    out += '"';
}

bool WriteNumber(std::string& out, double d) {
    if (!std::isfinite(d)) return false;  // JSON has no spelling for these
    char buf[64];
    // Fifteen significant digits hide binary rounding, so 0.1 + 0.2 goes out as 0.3. Larger whole
    // numbers are rounded too: 9007199254740992 becomes 9.00719925474099E+15.
    const auto r = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::general, 15);
    for (char* p = buf; p != r.ptr; ++p) out += (*p == 'e') ? 'E' : *p;
    return true;
}

bool Write(std::string& out, const JsonValue& j, int depth);

// Every other number a caller may hold goes out as a double, whatever its width.
template <class... Ts>
bool WriteAnyNumber(std::string& out, const std::any& a, bool& written) {
    // The fold stops at the first type that matches. The result says whether the type was a number
    // at all, while written says whether that number could be spelled, which a NaN cannot.
    return ((std::any_cast<Ts>(&a)
                 ? (written = WriteNumber(out, double(*std::any_cast<Ts>(&a))), true)
                 : false) ||
            ...);
}

bool WriteOther(std::string& out, const std::any& a) {
    // A plain char is a type distinct from signed char and unsigned char, so it becomes a
    // one-character text here while those two go out as numbers.
    if (const char* c = std::any_cast<char>(&a)) {
        WriteString(out, std::string(1, *c));
        return true;
    }
    bool written = false;
    if (WriteAnyNumber<signed char, unsigned char, short, unsigned short, int, unsigned, long,
                       unsigned long, long long, unsigned long long, float, double, long double>(
            out, a, written))
        return written;
    // std::map iterates in key order, so these members come out sorted, unlike a JsonObject, which
    // keeps its own order.
    if (const auto* m = std::any_cast<std::map<std::string, std::string>>(&a)) {
        out += '{';
        bool first = true;
        for (const auto& [k, val] : *m) {
            if (!first) out += ", ";
            first = false;
            WriteString(out, k);
            out += ':';
            WriteString(out, val);
        }
        out += '}';
        return true;
    }
    return false;
}

bool Write(std::string& out, const JsonValue& j, int depth) {
    // The same limit and counting as the reader's, so nesting that decoded can also be encoded.
    if (depth > MyJson::kMaxDepth) return false;
    return std::visit(
        [&](const auto& v) -> bool {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::nullptr_t>) {
                out += "null";
                return true;
            } else if constexpr (std::is_same_v<T, bool>) {
                out += v ? "true" : "false";
                return true;
            } else if constexpr (std::is_same_v<T, double>) {
                return WriteNumber(out, v);
            } else if constexpr (std::is_same_v<T, std::int64_t>) {
                // Passes through double, so it shares the fifteen-digit rounding of WriteNumber.
                return WriteNumber(out, double(v));
            } else if constexpr (std::is_same_v<T, std::string>) {
                WriteString(out, v);
                return true;
            } else if constexpr (std::is_same_v<T, JsonArray>) {
                out += '[';
                for (size_t i = 0; i < v.size(); ++i) {
                    if (i) out += ", ";
                    if (!Write(out, v[i], depth + 1)) return false;
                }
                out += ']';
                return true;
            } else if constexpr (std::is_same_v<T, JsonObject>) {
                out += '{';
                for (size_t i = 0; i < v.size(); ++i) {
                    if (i) out += ", ";
                    WriteString(out, v[i].first);
                    out += ':';
                    if (!Write(out, v[i].second, depth + 1)) return false;
                }
                out += '}';
                return true;
            } else {
                return WriteOther(out, v);
            }
        },
        j.v);
}

}  // namespace

JsonValue MyJson::jsonDecode(const std::optional<std::string>& json) {
    if (!json) {
        // With the text cleared, getLastErrorSnippet returns an empty string even if an older
        // error index remains.
        lastDecode.clear();
        return nullptr;
    }
    lastDecode = *json;
    // The reader only views lastDecode, which therefore must not change until Value returns.
    Reader reader(lastDecode);
    JsonValue out;
    // Reads one value and stops; text after it is not examined. Since the text "null" also yields
    // a null value, only lastDecodeSuccessful tells that apart from a failure.
    if (!reader.Value(out, 0)) {
        lastErrorIndex = int(reader.Pos());
        return nullptr;
    }
    lastErrorIndex = -1;
    return out;
}

std::optional<std::string> MyJson::jsonEncode(const JsonValue& json) {
    std::string out;
    out.reserve(BUILDER_CAPACITY);
    // Whatever was written before the failing value is discarded with out.
    if (!Write(out, json, 0)) return std::nullopt;
    return out;
}

std::string MyJson::getLastErrorSnippet() {
    if (lastErrorIndex == -1 || lastDecode.empty()) return "";
    // From five bytes before the fault to fifteen after, cut to the text: index 20 in 100 bytes
    // gives bytes 15 to 35, 21 in all. A fault at the very end shows just the last five.
    const int start = std::max(0, lastErrorIndex - 5);
    const int end = std::min(int(lastDecode.size()) - 1, lastErrorIndex + 15);
    if (end < start) return "";
    return lastDecode.substr(size_t(start), size_t(end - start + 1));
}

}  // namespace VantorHelper
