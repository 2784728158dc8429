#pragma once
// UTF-8 to code points and back. Invalid bytes, truncated sequences, overlong forms,
// surrogates and values past U+10FFFF become U+FFFD; nothing here throws.
#include <string>
#include <string_view>

namespace engine {

std::u32string DecodeUtf8(std::string_view text);
// The same into `out` (replaced), so a kept buffer decodes without the heap.
void DecodeUtf8(std::string_view text, std::u32string& out);
std::string EncodeUtf8(std::u32string_view text);

}  // namespace engine
