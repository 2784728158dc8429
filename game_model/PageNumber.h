#pragma once
// The game's pages. The names Main, P001 to P008 and DressUp double as scene names and as
// the mini-game table's keys.
#include <string_view>

namespace game_model {

enum class PageNumber : int {
    TitleCg = 0,
    Main = 1,
    P001 = 2,
    P002 = 3,
    P003 = 4,
    P004 = 5,
    P005 = 6,
    P006 = 7,
    P007 = 8,
    P008 = 9,
    P009 = 10,
    DressUp = 11,
    None = 12,
};

// "P001" for PageNumber::P001; "" for a value outside the enumeration.
std::string_view PageName(PageNumber page);
// The page of an exact name; throws std::invalid_argument for any other text, since every
// caller passes a table key or an enumeration name.
PageNumber ToPage(std::string_view name);

}  // namespace game_model
