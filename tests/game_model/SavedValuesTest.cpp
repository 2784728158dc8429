/*
 * Checks how typed values become text and come back, first on DataValue alone and then through
 * UserData and the preference store. Text that cannot be read gives the caller's default and a
 * warning naming the key. The store tests write through UserData and inspect the raw text in
 * Store(), or plant raw text there and read it through UserData. StoreTest gives each test a fresh
 * folder, so no saved key carries over.
 */
#include <climits>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "StoreFixture.h"
#include "engine/core/Log.h"
#include "engine/store/PrefStore.h"
#include "game_model/DataValue.h"
#include "game_model/UserData.h"

namespace game_model::testing {
namespace {

// One text to read as an int: fallback is the default handed to Read, and warns says whether a
// warning naming the key must appear.
struct IntCase {
    const char* text;
    int fallback;
    int expected;
    bool warns;
};

TEST(DataValueTest, TextReadAsInt) {
    // 2147483648 is one past INT32_MAX and is refused, not wrapped, while -2147483648 still fits.
    // Spaces around the number are accepted, but the one inside "- 3" is not.
    const IntCase cases[] = {
        {"42", 9, 42, false},
        {"-1", 9, -1, false},
        {" 7 ", 9, 7, false},
        {"+5", 9, 5, false},
        {"-2147483648", 9, INT32_MIN, false},
        {"abc", 9, 9, true},
        {"2147483648", 9, 9, true},
        {"12abc", 9, 9, true},
        {"1.5", 9, 9, true},
        {"", 9, 9, true},
        {"- 3", 9, 9, true},
    };
    for (const IntCase& c : cases) {
        // A new capture per case keeps one case's warning from satisfying the next.
        engine::LogCapture log;
        const DataValue v = DataValue::Read(c.text, "k", DataValue(c.fallback));
        EXPECT_EQ(static_cast<int>(v), c.expected) << '"' << c.text << '"';
        EXPECT_EQ(log.Contains(engine::LogLevel::Warning, "'k'"), c.warns) << '"' << c.text << '"';
    }
}

struct BoolCase {
    const char* text;
    bool fallback;
    bool expected;
    bool warns;
};

TEST(DataValueTest, TextReadAsBool) {
    // The readable cases carry the opposite fallback, so a silent fallback would show. "1" is not
    // a boolean here: with fallback false it stays false and warns.
    const BoolCase cases[] = {
        {"True", false, true, false},   {"False", true, false, false}, {"true", false, true, false},
        {" TRUE ", false, true, false}, {"fAlSe", true, false, false}, {"abc", true, true, true},
        {"1", false, false, true},      {"Truey", false, false, true}, {"", true, true, true},
    };
    for (const BoolCase& c : cases) {
        engine::LogCapture log;
        const DataValue v = DataValue::Read(c.text, "flag", DataValue(c.fallback));
        EXPECT_EQ(static_cast<bool>(v), c.expected) << '"' << c.text << '"';
        EXPECT_EQ(log.Contains(engine::LogLevel::Warning, "'flag'"), c.warns)
            << '"' << c.text << '"';
    }
}

TEST(DataValueTest, TextReadAsFloatAndDouble) {
    EXPECT_EQ(static_cast<float>(DataValue("1.5")), 1.5f);
    EXPECT_EQ(static_cast<float>(DataValue(" -2 ")), -2.0f);
    EXPECT_EQ(static_cast<double>(DataValue("0.1")), 0.1);
    engine::LogCapture log;
    EXPECT_EQ(static_cast<float>(DataValue::Read("abc", "f", DataValue(0.5f))), 0.5f);
    // A comma is not a decimal point, so 1,5 is refused whole and not cut to 1.
    EXPECT_EQ(static_cast<double>(DataValue::Read("1,5", "d", DataValue(2.0))), 2.0);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "'f'"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "'d'"));
}

TEST(DataValueTest, ValuesWriteTheirText) {
    EXPECT_EQ(DataValue(true).ToString(), "True");
    EXPECT_EQ(DataValue(false).ToString(), "False");
    EXPECT_EQ(DataValue(-1).ToString(), "-1");
    EXPECT_EQ(DataValue(1001).ToString(), "1001");
    EXPECT_EQ(DataValue(1.5f).ToString(), "1.5");
    // A float writes its short text; widened to double first, it would show extra digits.
    EXPECT_EQ(DataValue(0.1f).ToString(), "0.1");
    EXPECT_EQ(DataValue(0.1).ToString(), "0.1");
    EXPECT_EQ(DataValue("Hat:1004").ToString(), "Hat:1004");
    // Each kind reads back as itself.
    EXPECT_EQ(static_cast<int>(DataValue(-7)), -7);
    EXPECT_EQ(static_cast<float>(DataValue(0.1f)), 0.1f);
    EXPECT_TRUE(static_cast<bool>(DataValue(true)));
}

TEST(DataValueTest, NoTextReadsAsZeroQuietly) {
    engine::LogCapture log;
    // A value built without text is quiet, unlike the empty string in the tables above, which
    // warns when read.
    const DataValue none;
    EXPECT_FALSE(none.RealValue().has_value());
    EXPECT_EQ(none.ToString(), "");
    EXPECT_EQ(none.ToInt(), 0);
    EXPECT_FALSE(none.ToBool());
    EXPECT_TRUE(log.Lines().empty());
}

class UserDataTest : public StoreTest {
protected:
    // Bound before SetUp points the default store at the test's folder, so these tests rely on
    // UserData reaching the current store at each call.
    UserData& data = UserData::Instance();
};

TEST_F(UserDataTest, KeysNeverWrittenReadAsTheCallersDefault) {
    EXPECT_FALSE(static_cast<bool>(data.GetValue("DOG_GAME:1001_P002", false)));
    EXPECT_EQ(static_cast<int>(data.GetValue("GameCompletedTimes_1001:P003", 0)), 0);
    EXPECT_EQ(static_cast<int>(data.GetValue("[DressHue]_1001_Hat_Hat:1004", -1)), -1);
    EXPECT_EQ(data.GetValue("[Dress]_1001_Hat", "").ToString(), "");
    EXPECT_EQ(data.GetValue("never").ToString(), "");
    EXPECT_FALSE(data.FindValue("never").has_value());
    EXPECT_EQ(gm.QueryAniLevel(1001), 1);
    // The reads above must not write their defaults back.
    EXPECT_TRUE(Store().Entries().empty());
}

TEST_F(UserDataTest, WritesReachTheFileAtOnceAndKindsStayApart) {
    data.SetValue("[Dress]_1001_Hat", "Hat:1004");
    data.SetValue("GameCompletedTimes_1001:P003", 2);
    data.SetInt("[-GEM_COUNT-]", 30);
    // A second connection on the file sees every write without any save call.
    engine::PrefStore other(mDir / engine::PrefStore::kFileName);
    EXPECT_EQ(other.GetString("[Dress]_1001_Hat"), "Hat:1004");
    // SetValue keeps the number as text, while SetInt makes an integer entry.
    EXPECT_EQ(other.GetString("GameCompletedTimes_1001:P003"), "2");
    EXPECT_EQ(other.GetInt("[-GEM_COUNT-]"), 30);
    // A text key is not an integer key, and the other way round.
    EXPECT_EQ(data.GetInt("GameCompletedTimes_1001:P003", -5), -5);
    EXPECT_EQ(data.GetValue("[-GEM_COUNT-]", "none").ToString(), "none");
    // An empty text is a stored value, not a missing one.
    data.SetValue("[Dress]_1001_Hat", "");
    EXPECT_EQ(data.FindValue("[Dress]_1001_Hat"), std::optional<std::string>(""));
}

TEST_F(UserDataTest, MalformedSavedTextReadsAsTheDefaultWithAWarning) {
    Store().SetString("GameCompletedTimes_1001:P003", "abc");
    Store().SetString("DOG_GAME:1001_P001", "yes");
    engine::LogCapture log;
    EXPECT_EQ(static_cast<int>(data.GetValue("GameCompletedTimes_1001:P003", 0)), 0);
    EXPECT_EQ(gm.QueryGameCompletedTimes(1001, PageNumber::P003), 0);
    EXPECT_FALSE(gm.IsGameOpened(1001, PageNumber::P001));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "GameCompletedTimes_1001:P003"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "DOG_GAME:1001_P001"));
    // Counting a win over the broken count starts again from the default.
    gm.CompleteGameToAchievement(1001, PageNumber::P003);
    // The unreadable abc counts as 0, so one win gives 1.
    EXPECT_EQ(gm.QueryGameCompletedTimes(1001, PageNumber::P003), 1);
}

TEST_F(UserDataTest, VectorText) {
    data.SetVector3Value("v", engine::Vec3(1.5f, 0.0f, -2.0f));
    EXPECT_EQ(Store().GetString("v"), "1.5|0|-2");
    EXPECT_EQ(data.GetVector3Value("v"), engine::Vec3(1.5f, 0.0f, -2.0f));
    EXPECT_EQ(data.GetVector3Value("missing"), engine::Vec3(0.0f));
    Store().SetString("two", "1|2");
    // Two parts are not padded to three; the result is the zero vector.
    EXPECT_EQ(data.GetVector3Value("two"), engine::Vec3(0.0f));
    Store().SetString("bad", "1|x|3");
    engine::LogCapture log;
    // One bad part drops the whole vector: the good 1 and 3 are not kept.
    EXPECT_EQ(data.GetVector3Value("bad"), engine::Vec3(0.0f));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "'bad'"));
}

TEST_F(UserDataTest, StringListText) {
    data.SetStringArray("list", {"a", "", "b"});
    // Entries are joined by newlines, so the empty middle entry shows as two in a row and survives
    // the way back.
    EXPECT_EQ(Store().GetString("list"), "a\n\nb");
    EXPECT_EQ(data.GetStringArray("list"), (std::vector<std::string>{"a", "", "b"}));
    data.SetStringArray("list", {});
    // Writing an empty list leaves the stored text as it was.
    EXPECT_EQ(Store().GetString("list"), "a\n\nb");
    EXPECT_TRUE(data.GetStringArray("missing").empty());
    // A stored empty text is a list of one empty entry, unlike a missing key, which gives no
    // entries.
    data.SetValue("one", "");
    EXPECT_EQ(data.GetStringArray("one"), std::vector<std::string>{""});
}

}  // namespace
}  // namespace game_model::testing
