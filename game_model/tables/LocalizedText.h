#pragma once
// Text lookup by number in the game language. This is the table side of
// GameManager.GetString: it answers from the table of the language and leaves the logging of
// a missing number to the caller, which owns the engine log.
#include <string>
#include <string_view>

namespace game_model {

enum class GAME_LANGUAGE : int { ENGLISH = 0, CHINESE = 1 };

// The text of a number ("1010" or 1010) in that language's table; none when the table has no
// such row. A row may hold the empty text, which is not a miss.
const std::string* FindString(GAME_LANGUAGE language, int id);
const std::string* FindString(GAME_LANGUAGE language, std::string_view id);

// The warning line for a number without a row: "找不到语言ID：" followed by the number.
std::string MissingStringWarning(int id);
std::string MissingStringWarning(std::string_view id);

}  // namespace game_model
