#pragma once
// Text helpers of the widget kit: UTF-8 and the colour markup of labels, "[RRGGBB]text[-]"
// (or [RRGGBBAA]), which nests: "[-]" returns to the colour before the last change.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

#ifdef PUPPY_UI_HAVE_RENDER
}  // namespace engine
#include "engine/render/Font.h"  // the renderer's DecodeUtf8 / EncodeUtf8 serve the kit too
namespace engine {
#else
// Invalid or truncated sequences become U+FFFD; never throws.
std::u32string DecodeUtf8(std::string_view text);
std::string EncodeUtf8(std::u32string_view text);
#endif

struct UIStyledChar {
    char32_t ch;
    Color color;
};

// Characters with their colours; each invalid or truncated UTF-8 byte becomes one U+FFFD. With
// markup off, brackets are plain text. Markup colours replace the base colour's rgb and keep its
// alpha (times the markup's own alpha).
std::vector<UIStyledChar> ParseMarkup(std::string_view text, const Color& base, bool markup = true);
// The text without colour markup.
std::string StripMarkup(std::string_view text);

}  // namespace engine
