/*
 * Answers a text lookup from the Chinese or the English table and words the warning for a miss;
 * the int overloads turn the number into a text key and hand it to the others.
 */
#include "game_model/tables/LocalizedText.h"

#include "game_model/tables/StringsCnTemplate.h"
#include "game_model/tables/StringsEnTemplate.h"

namespace game_model {

namespace {

template <class Row>
const std::string* TextOf(const Row* row) {
    return row != nullptr ? &row->text : nullptr;
}

constexpr std::string_view kMissingPrefix = "找不到语言ID：";

}  // namespace

const std::string* FindString(GAME_LANGUAGE language, std::string_view id) {
    // Every value other than CHINESE reads the English table, and a miss in one language is not
    // retried in the other.
    if (language == GAME_LANGUAGE::CHINESE) return TextOf(StringsCnTemplate::Tem(id));
    return TextOf(StringsEnTemplate::Tem(id));
}

const std::string* FindString(GAME_LANGUAGE language, int id) {
    return FindString(language, JoinKey(id));
}

std::string MissingStringWarning(std::string_view id) {
    std::string line(kMissingPrefix);
    line += id;
    return line;
}

std::string MissingStringWarning(int id) {
    return MissingStringWarning(JoinKey(id));
}

}  // namespace game_model
