// The JSON codec: decoding, its failures and limits, and encoding.
#include <map>

#include "framework/data/MyJson.h"
#include "tests/framework/data/DataFixture.h"

using VantorHelper::JsonArray;
using VantorHelper::JsonObject;
using VantorHelper::JsonValue;
using VantorHelper::MyJson;

namespace datatest {
namespace {

TEST(JsonDecodeTest, ObjectWithNumberAndMixedArray) {
    const JsonValue v = MyJson::jsonDecode(R"({"a": 1, "b": [true, null, "x"]})");
    ASSERT_TRUE(MyJson::lastDecodeSuccessful());
    // Find and Get both answer with pointers, so each is asserted non-null before it is followed.
    // Get asks for one exact type: the 1 in the text is held as a double, not as an int.
    ASSERT_NE(v.Find("a"), nullptr);
    ASSERT_NE(v.Find("a")->Get<double>(), nullptr);
    EXPECT_EQ(*v.Find("a")->Get<double>(), 1.0);
    const auto* b = v.Find("b")->Get<JsonArray>();
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->size(), 3u);
    EXPECT_EQ(*(*b)[0].Get<bool>(), true);
    EXPECT_TRUE((*b)[1].IsNull());
    EXPECT_EQ(*(*b)[2].Get<std::string>(), "x");
}

TEST(JsonDecodeTest, LenientCommasAndRepeatedKeys) {
    // A missing, doubled or trailing comma adds no element and is no error: the texts all give the
    // same three numbers. The last one also has space, tab and newline before the array.
    for (const char* text : {"[1 2 3]", "[1,,2,3,]", " \t\n[1,2,3]"}) {
        const JsonValue v = MyJson::jsonDecode(std::string(text));
        const auto* a = v.Get<JsonArray>();
        ASSERT_NE(a, nullptr) << text;
        ASSERT_EQ(a->size(), 3u) << text;
        EXPECT_EQ(*(*a)[2].Get<double>(), 3.0) << text;
    }
    const JsonValue o = MyJson::jsonDecode(R"({"a":1 "b":2 "a":3})");
    const auto* obj = o.Get<JsonObject>();
    ASSERT_NE(obj, nullptr);
    // Three members are read but two remain: the second "a" replaces the value of the first, so a
    // becomes 3 and b stays 2.
    ASSERT_EQ(obj->size(), 2u);
    EXPECT_EQ(*o.Find("a")->Get<double>(), 3.0);
}

TEST(JsonDecodeTest, StringEscapes) {
    struct Case {
        const char* json;
        const char* text;
    };
    // Escapes become UTF-8. The pair d83d dc36 joins into one character: 0x10000 + (0x3D << 10) +
    // 0x36 = 0x1F436, written as the four bytes f0 9f 90 b6. An unknown escape such as \q drops
    // both the backslash and the letter, so a\qb gives ab.
    const Case cases[] = {
        {R"("caf\u00e9")", "caf\xc3\xa9"},
        {R"("\u4E2D\u6587")", "\xe4\xb8\xad\xe6\x96\x87"},
        {R"("\ud83d\udc36!")", "\xf0\x9f\x90\xb6!"},
        {R"("a\qb")", "ab"},
        {R"("q\"s\\l\/n\nt\t")", "q\"s\\l/n\nt\t"},
    };
    for (const Case& c : cases) {
        const JsonValue v = MyJson::jsonDecode(std::string(c.json));
        ASSERT_NE(v.Get<std::string>(), nullptr) << c.json;
        EXPECT_EQ(*v.Get<std::string>(), c.text) << c.json;
        EXPECT_TRUE(MyJson::lastDecodeSuccessful());
    }
}

TEST(JsonDecodeTest, TextAfterTheFirstValueIsIgnored) {
    // Reading ends once the first value is complete: "true" is taken and "ish" is never judged, so
    // the decode counts as a success.
    const JsonValue v = MyJson::jsonDecode(std::string("trueish"));
    ASSERT_NE(v.Get<bool>(), nullptr);
    EXPECT_TRUE(*v.Get<bool>());
    EXPECT_TRUE(MyJson::lastDecodeSuccessful());
}

// Every malformed text is reported as a failure, with the place where reading stopped.
TEST(JsonDecodeTest, MalformedInputsFail) {
    // index is the zero-based place where reading stopped, and may equal the text's length when
    // the text ran out. snippet is the text around it, cut at either end of the input.
    struct Case {
        std::string json;
        int index;
        std::string snippet;
    };
    // In the unclosed array the string starts at 6 and the text ends at 8, so the snippet runs
    // from 8 - 5 = 3. The text 1-2 is refused as one number, hence index 1 and not 2. A high
    // surrogate with nothing fitting after it fails at 7, where the second escape should begin; if
    // an escape is there but has the wrong value, the index is that of its digits, 9.
    const Case cases[] = {
        {"]", 0, "]"},
        {"", 0, ""},
        {"   ", 3, "   "},
        {":1", 0, ":1"},
        {R"({"a":})", 5, R"({"a":})"},
        {R"(["x", "y)", 8, R"(", "y)"},
        {R"({"x": {"v":}, "y": 2})", 11, R"({"v":}, "y": 2})"},
        {"[1, -]", 4, "[1, -]"},
        {"[1-2]", 1, "[1-2]"},
        {R"("\u00")", 3, R"("\u00")"},
        {R"("\u00g9")", 3, R"("\u00g9")"},
        {R"("\udc36")", 3, R"("\udc36")"},
        {R"("\ud83d")", 7, R"(ud83d")"},
        {R"("\ud83dx")", 7, R"(ud83dx")"},
        {R"("\ud83d\u0041")", 9, R"(83d\u0041")"},
        {R"({"a" 1})", 5, R"({"a" 1})"},
        {"[1, 2", 5, "[1, 2"},
        {"abcdefghijklmnopqrstuvwxyz", 0, "abcdefghijklmnop"},
    };
    for (const Case& c : cases) {
        const JsonValue v = MyJson::jsonDecode(c.json);
        // A null result alone does not show failure, since null is also a JSON value. Callers have
        // to ask lastDecodeSuccessful as well.
        EXPECT_TRUE(v.IsNull()) << c.json;
        EXPECT_FALSE(MyJson::lastDecodeSuccessful()) << c.json;
        EXPECT_EQ(MyJson::getLastErrorIndex(), c.index) << c.json;
        EXPECT_EQ(MyJson::getLastErrorSnippet(), c.snippet) << c.json;
    }
}

TEST(JsonDecodeTest, SnippetSpansFiveBeforeToFifteenAfter) {
    // The stray brace is at 17, so the snippet covers 12 to 32: five characters before, the brace
    // itself and fifteen after, 21 in all. The text is longer than that on both sides, so neither
    // end is cut.
    const std::string text = "[1,2,3,4,5,6,7,8,}9,10,11,12,13,14,15,16]";
    MyJson::jsonDecode(text);
    ASSERT_EQ(MyJson::getLastErrorIndex(), 17);
    EXPECT_EQ(MyJson::getLastErrorSnippet(), text.substr(12, 21));
}

TEST(JsonDecodeTest, AbsentTextKeepsThePreviousErrorIndex) {
    // Leaves 0 as the last error index, which the absent text must not change although it also
    // gives null.
    MyJson::jsonDecode(std::string("]"));
    EXPECT_TRUE(MyJson::jsonDecode(std::nullopt).IsNull());
    EXPECT_EQ(MyJson::getLastErrorIndex(), 0);
    MyJson::jsonDecode(std::string("1"));
    EXPECT_TRUE(MyJson::lastDecodeSuccessful());
    // The error state is shared between calls, so a later success has to clear the snippet left by
    // the first failure.
    EXPECT_EQ(MyJson::getLastErrorSnippet(), "");
}

TEST(JsonDecodeTest, NestingIsCapped) {
    const int limit = MyJson::kMaxDepth;
    // Builds n arrays inside one another; nested(3) gives [[[]]].
    const auto nested = [](int n) {
        return std::string(size_t(n), '[') + std::string(size_t(n), ']');
    };
    // The limit is inclusive by one level: kMaxDepth + 1 nested arrays still decode, and one more
    // fails the whole text instead of returning the outer part.
    MyJson::jsonDecode(nested(limit + 1));
    EXPECT_TRUE(MyJson::lastDecodeSuccessful());
    const JsonValue deep = MyJson::jsonDecode(nested(limit + 2));
    EXPECT_TRUE(deep.IsNull());
    EXPECT_FALSE(MyJson::lastDecodeSuccessful());
    // Far past the limit: no stack is spent on it.
    MyJson::jsonDecode(std::string(1'000'000, '['));
    EXPECT_FALSE(MyJson::lastDecodeSuccessful());
}

TEST(JsonDecodeTest, NumbersIgnoreTheLocale) {
    // In force for the whole test. A parser that followed the locale would stop at the dot and
    // read 0.5 as 0.
    CommaLocale comma;
    const JsonValue v = MyJson::jsonDecode(std::string("[0.5, -1.25e2]"));
    const auto* a = v.Get<JsonArray>();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(*(*a)[0].Get<double>(), 0.5);
    EXPECT_EQ(*(*a)[1].Get<double>(), -125.0);
}

TEST(JsonEncodeTest, Values) {
    // An empty text means that encoding must refuse the value and return no string at all.
    struct Case {
        const char* name;
        JsonValue value;
        std::optional<std::string> text;
    };
    const Case cases[] = {
        {"int", JsonValue(7), "7"},
        {"array", JsonValue(JsonArray{1, 2}), "[1, 2]"},
        {"half", JsonValue(0.5), "0.5"},
        {"large", JsonValue(1e20), "1E+20"},
        {"fifteen digits", JsonValue(1.0 / 3.0), "0.333333333333333"},
        {"quotes", JsonValue("say \"hi\""), R"("say \"hi\"")"},
        {"controls", JsonValue("a\tb\n/"), R"("a\tb\n/")"},
        {"non-ascii", JsonValue("\xc3\xa9"), R"("\u00e9")"},
        {"outside the plane", JsonValue("\xf0\x9f\x90\xb6"), R"("\ud83d\udc36")"},
        {"object", JsonValue(JsonObject{{"a", true}, {"b", nullptr}}), R"({"a":true, "b":null})"},
        {"char", JsonValue::Other('c'), R"("c")"},
        {"float", JsonValue::Other(2.5f), "2.5"},
        {"short", JsonValue::Other(short(-3)), "-3"},
        {"byte", JsonValue::Other(static_cast<unsigned char>(200)), "200"},
        {"long", JsonValue::Other(40000000000L), "40000000000"},
        {"unsigned long long", JsonValue::Other(18446744073709551615ULL), "1.84467440737096E+19"},
        {"double held aside", JsonValue::Other(0.125), "0.125"},
        {"string map", JsonValue::Other(std::map<std::string, std::string>{{"k", "v"}}),
         R"({"k":"v"})"},
        {"foreign object", JsonValue(JsonObject{{"x", JsonValue::Other(std::vector<int>{1})}}),
         std::nullopt},
        {"infinity", JsonValue(JsonArray{HUGE_VAL}), std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(MyJson::jsonEncode(c.value), c.text) << c.name;
}

TEST(JsonEncodeTest, NumbersIgnoreTheLocale) {
    CommaLocale comma;
    // Must be built after CommaLocale, because a stream takes the global locale at its
    // construction.
    std::ostringstream localeAware;
    localeAware << 0.25;
    ASSERT_EQ(localeAware.str(), "0,25");  // the locale really is in force
    EXPECT_EQ(MyJson::jsonEncode(JsonValue(JsonArray{0.25, -3.5})), "[0.25, -3.5]");
}

TEST(JsonRoundTripTest, EncodedTextDecodesToTheSameValues) {
    // The numbers here are exact in binary and short in decimal, so the 15-digit limit cannot
    // change them. The -2 goes in as an int and is read back as a double.
    const JsonValue v(JsonObject{{"name", "Pup \"Rex\""},
                                 {"words", "caf\xc3\xa9 \xe5\xb0\x8f\xe7\x8b\x97 \xf0\x9f\x90\xb6"},
                                 {"list", JsonArray{1.5, false, nullptr, "tab\t"}},
                                 {"inner", JsonObject{{"n", -2}}}});
    const auto text = MyJson::jsonEncode(v);
    ASSERT_TRUE(text);
    const JsonValue back = MyJson::jsonDecode(*text);
    ASSERT_TRUE(MyJson::lastDecodeSuccessful());
    EXPECT_EQ(*back.Find("name")->Get<std::string>(), "Pup \"Rex\"");
    EXPECT_EQ(text->find('\xc3'), std::string::npos) << "written as escapes";
    EXPECT_EQ(*back.Find("words")->Get<std::string>(),
              "caf\xc3\xa9 \xe5\xb0\x8f\xe7\x8b\x97 \xf0\x9f\x90\xb6");
    // A reference into back, which has to outlive it; the elements keep their order, so they are
    // checked by position.
    const auto& list = *back.Find("list")->Get<JsonArray>();
    EXPECT_EQ(*list[0].Get<double>(), 1.5);
    EXPECT_FALSE(*list[1].Get<bool>());
    EXPECT_TRUE(list[2].IsNull());
    EXPECT_EQ(*list[3].Get<std::string>(), "tab\t");
    EXPECT_EQ(*back.Find("inner")->Find("n")->Get<double>(), -2.0);
}

}  // namespace
}  // namespace datatest
