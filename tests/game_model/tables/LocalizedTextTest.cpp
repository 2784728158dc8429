/*
 * Pins what the English and Chinese string tables hold and how a text is looked up in them by
 * language and number. The first tests walk both tables row by row and compare their keys, their
 * order and the stored bytes. The later ones go through FindString, which picks the table by
 * language and hands back a pointer to the row's own text, or null where that table has no such
 * row. The tests read the shared tables and change nothing, so they can run in any order.
 */
#include "game_model/tables/LocalizedText.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game_model/tables/StringsCnTemplate.h"
#include "game_model/tables/StringsEnTemplate.h"

namespace game_model {
namespace {

// Copies the keys in table order, so comparing two results checks membership and order at once. It
// works for any iterable table whose rows have a key convertible to a string.
template <class Table>
std::vector<std::string> Keys(const Table& table) {
    std::vector<std::string> keys;
    for (const auto& row : table) keys.push_back(row.key);
    return keys;
}

TEST(StringsTemplateTest, BothTablesOpenWithDescriptionThenAscendingNumbers) {
    for (const auto& keys : {Keys(StringsEnTemplate::Dic()), Keys(StringsCnTemplate::Dic())}) {
        ASSERT_FALSE(keys.empty());
        EXPECT_EQ(keys.front(), "Description");
        // Starts at 2 because keys[0] is "Description", on which std::stoi would throw; the first
        // pair compared is keys[1] and keys[2]. The strict comparison also rules out duplicate
        // numbers.
        for (std::size_t i = 2; i < keys.size(); ++i) {
            EXPECT_LT(std::stoi(keys[i - 1]), std::stoi(keys[i])) << keys[i];
        }
    }
    // Both sizes include the "Description" row, so English has 56 numbered texts and Chinese 57.
    EXPECT_EQ(StringsEnTemplate::Dic().size(), 57u);
    EXPECT_EQ(StringsCnTemplate::Dic().size(), 58u);
    EXPECT_EQ(StringsEnTemplate::Tem("Description")->text, "Chinese");
    EXPECT_EQ(StringsCnTemplate::Tem("Description")->text, "Chinese");
}

TEST(StringsTemplateTest, ChineseHoldsTheEnglishNumbersPlus1065) {
    std::vector<std::string> cn = Keys(StringsCnTemplate::Dic());
    std::erase(cn, "1065");
    EXPECT_EQ(cn, Keys(StringsEnTemplate::Dic()));
}

TEST(StringsTemplateTest, ChineseTextIsStoredAsUtf8) {
    // 钻石不足: U+94BB U+77F3 U+4E0D U+8DB3.
    EXPECT_EQ(StringsCnTemplate::Tem(1002)->text,
              "\xE9\x92\xBB\xE7\x9F\xB3\xE4\xB8\x8D\xE8\xB6\xB3");
    // The comma of 1013 is the full-width one (U+FF0C).
    EXPECT_NE(StringsCnTemplate::Tem(1013)->text.find("\xEF\xBC\x8C"), std::string::npos);
}

// One number with its text in each language. nullopt means the table has no such row, while an
// empty string means the row exists and its text is empty.
struct TextCase {
    int id;
    std::optional<std::string> english;
    std::optional<std::string> chinese;
};

TEST(FindStringTest, AnswersFromTheTableOfTheLanguage) {
    const std::string videos = "移除横幅广告观看视频({0}/{1})次";
    const TextCase cases[] = {
        {1002, "Insufficient diamonds", "钻石不足"},
        {1010, "Lv.", "等级."},
        {1011, "Saved to album successfully!!", "成功保存到相册!!"},
        {1012, "Click on the box to find the ball inside", "点击箱子找出放在里面的球球"},
        {1013, "Choose correctly and obtain a large amount of diamonds", "选择正确，获得大量钻石"},
        {1014, "Wrong selection, obtaining a small amount of diamonds", "选择错误，获得少量钻石"},
        {1015, "", ""},
        {1031, "", ""},
        {1036, "Achievement", "成就"},
        {1040, "", ""},
        {1043, "Best score:", "最好分数:"},
        {1045, "", "来和小伙伴一起玩"},
        {1057, "E-Mail", "E-Mail"},
        {1063, "No internet", "没有网络"},
        {1065, std::nullopt, videos},
        {1066, "Remove banner ads and watch videos ({0}/{1}) times", videos},
        {1001, std::nullopt, std::nullopt},
        {1032, std::nullopt, std::nullopt},
        {1044, std::nullopt, std::nullopt},
        {1067, std::nullopt, std::nullopt},
        {1095, std::nullopt, std::nullopt},
        {0, std::nullopt, std::nullopt},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.id);
        for (const auto& [language, expected] : {std::pair{GAME_LANGUAGE::ENGLISH, c.english},
                                                 std::pair{GAME_LANGUAGE::CHINESE, c.chinese}}) {
            const std::string* text = FindString(language, c.id);
            // Presence is settled before the text is read. A mismatch ends the whole test here, so
            // the dereference below never meets a missing expectation.
            ASSERT_EQ(text != nullptr, expected.has_value());
            if (text != nullptr) {
                EXPECT_EQ(*text, *expected);
            }
        }
    }
}

TEST(FindStringTest, TextKeyGivesTheSameRowAsTheNumber) {
    // Compares addresses, not contents: both key forms must reach the same stored string.
    EXPECT_EQ(FindString(GAME_LANGUAGE::CHINESE, "1010"), FindString(GAME_LANGUAGE::CHINESE, 1010));
    EXPECT_EQ(FindString(GAME_LANGUAGE::ENGLISH, "1010"), &StringsEnTemplate::Tem(1010)->text);
    // Keys match as text, not as numbers, so a leading zero finds nothing although 1010 exists.
    EXPECT_EQ(FindString(GAME_LANGUAGE::ENGLISH, "01010"), nullptr);
    EXPECT_EQ(FindString(GAME_LANGUAGE::ENGLISH, "1065"), nullptr);
}

TEST(FindStringTest, MissingNumberWarningNamesTheNumber) {
    EXPECT_EQ(MissingStringWarning(1065), "找不到语言ID：1065");
    EXPECT_EQ(MissingStringWarning("abc"), "找不到语言ID：abc");
    // The colon is the full-width one (U+FF1A).
    EXPECT_EQ(MissingStringWarning(1044).substr(0, MissingStringWarning(1044).size() - 4),
              "\xE6\x89\xBE\xE4\xB8\x8D\xE5\x88\xB0\xE8\xAF\xAD\xE8\xA8\x80ID\xEF\xBC\x9A");
}

}  // namespace
}  // namespace game_model
