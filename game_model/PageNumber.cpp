/*
 * Converts pages to their names and back through one array, whose order must follow the
 * enumeration's values because the value is the index.
 */
#include "game_model/PageNumber.h"

#include <array>
#include <stdexcept>
#include <string>

namespace game_model {

namespace {

constexpr std::array<std::string_view, 13> kNames{
    "TitleCg", "Main", "P001", "P002", "P003",    "P004", "P005",
    "P006",    "P007", "P008", "P009", "DressUp", "None",
};

}  // namespace

std::string_view PageName(PageNumber page) {
    const auto i = static_cast<std::size_t>(page);
    // The unsigned cast turns a negative value into a huge index, so one comparison rejects both
    // ends.
    return i < kNames.size() ? kNames[i] : std::string_view();
}

PageNumber ToPage(std::string_view name) {
    for (std::size_t i = 0; i < kNames.size(); ++i) {
        if (kNames[i] == name) return static_cast<PageNumber>(i);
    }
    throw std::invalid_argument("not a page name: " + std::string(name));
}

}  // namespace game_model
