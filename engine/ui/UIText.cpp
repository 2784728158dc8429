/*
 * Splits label text into characters that each carry a colour. The text is decoded to code points
 * first, then walked once with a stack of colours whose top applies to the next character; the
 * other entry points are built on that walk.
 */
#include "engine/ui/UIText.h"

namespace engine {

namespace {
bool IsHex(char32_t c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
// Length of a markup tag at text[i] ("[-]" or "[RRGGBB]" / "[RRGGBBAA]"), 0 when none.
size_t TagAt(const std::u32string& t, size_t i) {
    if (t[i] != '[') return 0;
    if (i + 2 < t.size() && t[i + 1] == '-' && t[i + 2] == ']') return 3;
    // The length counts both brackets, so six digits give 8 and eight give 10. Anything else
    // returns 0 and is shown as plain text.
    for (size_t n : {6u, 8u}) {
        if (i + n + 1 >= t.size() || t[i + n + 1] != ']') continue;
        bool hex = true;
        for (size_t k = 1; k <= n; ++k) hex = hex && IsHex(t[i + k]);
        if (hex) return n + 2;
    }
    return 0;
}
}  // namespace

std::vector<UIStyledChar> ParseMarkup(std::string_view text, const Color& base, bool markup) {
    std::vector<UIStyledChar> out;
    ParseMarkup(text, base, markup, out);
    return out;
}

void ParseMarkup(std::string_view text, const Color& base, bool markup,
                 std::vector<UIStyledChar>& out) {
    // Kept per thread so that repeated calls reuse the allocated memory.
    thread_local std::u32string t;
    thread_local std::vector<Color> stack;
    DecodeUtf8(text, t);
    out.clear();
    out.reserve(t.size());
    stack.assign(1, base);
    for (size_t i = 0; i < t.size();) {
        const size_t tag = markup ? TagAt(t, i) : 0;
        if (tag == 3) {
            // The base colour is never popped, so a surplus "[-]" is swallowed without effect.
            if (stack.size() > 1) stack.pop_back();
            i += 3;
        } else if (tag > 0) {
            char hexBuf[8];
            size_t n = 0;
            for (size_t k = 1; k + 1 < tag && n < sizeof hexBuf; ++k) hexBuf[n++] = char(t[i + k]);
            const std::string_view hex(hexBuf, n);
            Color c;
            Color::FromHex(hex, c);
            // A base alpha of 0.5 and a tag alpha of 0.5 give 0.25; six-digit tags count as
            // opaque.
            c.a = (tag == 10 ? c.a : 1.0f) * base.a;
            stack.push_back(c);
            i += tag;
        } else {
            out.push_back({t[i], stack.back()});
            ++i;
        }
    }
}

std::string StripMarkup(std::string_view text) {
    std::u32string out;
    for (const auto& c : ParseMarkup(text, Color::White(), true)) out.push_back(c.ch);
    return EncodeUtf8(out);
}

}  // namespace engine
