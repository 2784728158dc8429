#include "engine/ui/UIText.h"

namespace engine {

namespace {
// One U+FFFD per bad byte, so markup after a broken character stays where it was typed.
std::u32string DecodeStrict(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        const auto b0 = static_cast<unsigned char>(s[i]);
        int len = 0;
        char32_t cp = 0, min = 0;
        if (b0 < 0x80) {
            out.push_back(b0);
            ++i;
            continue;
        } else if ((b0 & 0xE0) == 0xC0) {
            len = 2, cp = b0 & 0x1F, min = 0x80;
        } else if ((b0 & 0xF0) == 0xE0) {
            len = 3, cp = b0 & 0x0F, min = 0x800;
        } else if ((b0 & 0xF8) == 0xF0) {
            len = 4, cp = b0 & 0x07, min = 0x10000;
        }
        bool ok = len > 0 && i + len <= s.size();
        for (int k = 1; ok && k < len; ++k) {
            const auto b = static_cast<unsigned char>(s[i + k]);
            if ((b & 0xC0) != 0x80) ok = false;
            cp = (cp << 6) | (b & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are errors too.
        if (ok && (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
        if (!ok) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += len;
    }
    return out;
}

std::string Encode(std::u32string_view s) {
    std::string out;
    for (char32_t c : s) {
        if (c < 0x80) {
            out.push_back(char(c));
        } else if (c < 0x800) {
            out.push_back(char(0xC0 | (c >> 6)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(char(0xE0 | (c >> 12)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else {
            out.push_back(char(0xF0 | (c >> 18)));
            out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

bool IsHex(char32_t c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
// Length of a markup tag at text[i] ("[-]" or "[RRGGBB]" / "[RRGGBBAA]"), 0 when none.
size_t TagAt(const std::u32string& t, size_t i) {
    if (t[i] != '[') return 0;
    if (i + 2 < t.size() && t[i + 1] == '-' && t[i + 2] == ']') return 3;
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
    const std::u32string t = DecodeStrict(text);
    std::vector<UIStyledChar> out;
    out.reserve(t.size());
    std::vector<Color> stack{base};
    for (size_t i = 0; i < t.size();) {
        const size_t tag = markup ? TagAt(t, i) : 0;
        if (tag == 3) {
            if (stack.size() > 1) stack.pop_back();
            i += 3;
        } else if (tag > 0) {
            std::string hex;
            for (size_t k = 1; k + 1 < tag; ++k) hex.push_back(char(t[i + k]));
            Color c;
            Color::FromHex(hex, c);
            c.a = (tag == 10 ? c.a : 1.0f) * base.a;
            stack.push_back(c);
            i += tag;
        } else {
            out.push_back({t[i], stack.back()});
            ++i;
        }
    }
    return out;
}

std::string StripMarkup(std::string_view text) {
    std::u32string out;
    for (const auto& c : ParseMarkup(text, Color::White(), true)) out.push_back(c.ch);
    return Encode(out);
}

#ifndef PUPPY_UI_HAVE_RENDER
std::u32string DecodeUtf8(std::string_view text) {
    return DecodeStrict(text);
}
std::string EncodeUtf8(std::u32string_view text) {
    return Encode(text);
}
#endif

}  // namespace engine
