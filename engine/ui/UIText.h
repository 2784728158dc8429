#pragma once
// Text helpers of the widget kit: UTF-8 and the colour markup of labels, "[RRGGBB]text[-]"
// (or [RRGGBBAA]), which nests: "[-]" returns to the colour before the last change.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Utf8.h"

namespace engine {

struct UIStyledChar {
    char32_t ch;
    Color color;
};

// Characters with their colours; each invalid or truncated UTF-8 byte becomes one U+FFFD. With
// markup off, brackets are plain text. Markup colours replace the base colour's rgb and keep its
// alpha (times the markup's own alpha).
std::vector<UIStyledChar> ParseMarkup(std::string_view text, const Color& base, bool markup = true);
// The same into `out` (replaced): a label laid out again reuses its buffers.
void ParseMarkup(std::string_view text, const Color& base, bool markup,
                 std::vector<UIStyledChar>& out);
// The text without colour markup.
std::string StripMarkup(std::string_view text);

}  // namespace engine
