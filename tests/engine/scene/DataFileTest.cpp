/*
 * Pins down the exact text DataFile gives when it refuses input, which starts with the label the
 * caller passed rather than the path on disk. Read is tried on real files in a fresh temporary
 * directory and on a device, while ParseJson runs through a table that pairs each text with its
 * error. Both go through ErrorOf, which turns a throw into a string, so whole messages are
 * compared.
 */
#include "engine/scene/DataFile.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <gtest/gtest.h>

namespace engine {
namespace {

namespace fs = std::filesystem;

// Catches LoadError alone, so an exception of another type escapes and fails the test. When
// nothing is thrown, the fixed text returned matches no expected message.
std::string ErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const LoadError& e) {
        return e.what();
    }
    return "(no error)";
}

// The innermost array is empty, so the depth equals levels: Nested(2) is [[]].
std::string Nested(int levels) {
    return std::string(size_t(levels), '[') + std::string(size_t(levels), ']');
}

TEST(DataFile, ReadsOnlyRegularFilesWithinTheLimit) {
    std::string tmpl = (fs::temp_directory_path() / "datafile-XXXXXX").string();
    // mkdtemp fills in the X's in place, so dir must be taken from tmpl after this call.
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    const fs::path dir = tmpl;
    std::ofstream(dir / "small.json") << "[1, 2]";
    std::ofstream(dir / "big.json") << std::string(2048, ' ') << "[]";

    // The text is exactly 6 bytes long, so a file that just meets the limit is still read.
    EXPECT_EQ(DataFile::Read(dir / "small.json", "small.json", 6), "[1, 2]");
    EXPECT_EQ(ErrorOf([&] { DataFile::Read(dir / "big.json", "big.json", 1024); }),
              "big.json: 2050 bytes is over the limit of 1024");
    EXPECT_EQ(ErrorOf([&] { DataFile::Read(dir / "none.json", "none.json"); }),
              "none.json: no such file");
    EXPECT_EQ(ErrorOf([&] { DataFile::Read(dir, "dir"); }), "dir: not a regular file");
    // The device never reaches an end, so it has to be refused by its kind before any attempt to
    // read it whole.
    EXPECT_EQ(ErrorOf([] { DataFile::Read("/dev/zero", "zero"); }), "zero: not a regular file");
    fs::remove_all(dir);
}

struct JsonCase {
    std::string text;
    std::string error;  // empty: parses
};

class DataFileJson : public ::testing::TestWithParam<JsonCase> {};

TEST_P(DataFileJson, NamesTheKeyOfAFault) {
    const auto& c = GetParam();
    if (c.error.empty()) {
        EXPECT_NO_THROW(DataFile::ParseJson(c.text, "f.json"));
    } else {
        EXPECT_EQ(ErrorOf([&] { DataFile::ParseJson(c.text, "f.json"); }), c.error);
    }
}

// The key named is the innermost one holding the fault, so 1e999 under a.b reports 'b', and a bare
// array reports ''. The first two rows sit on either side of the depth limit.
INSTANTIATE_TEST_SUITE_P(
    Table, DataFileJson,
    ::testing::Values(
        JsonCase{Nested(DataFile::kMaxJsonDepth), ""},
        JsonCase{Nested(DataFile::kMaxJsonDepth + 1),
                 "f.json: key '': nests deeper than 256 levels"},
        JsonCase{R"({"a": 1, "deep": )" + Nested(300) + "}",
                 "f.json: key 'deep': nests deeper than 256 levels"},
        JsonCase{R"({"a": {"b": 1e999}})",
                 "f.json: key 'b': [json.exception.out_of_range.406] number overflow parsing "
                 "'1e999'"},
        JsonCase{R"({"list": [1, -1e999]})",
                 "f.json: key 'list': [json.exception.out_of_range.406] number overflow parsing "
                 "'-1e999'"},
        JsonCase{R"({"a": 1e-999})", ""},  // underflows to 0, as any reader takes it
        JsonCase{R"({"a": )",
                 "f.json: malformed JSON: [json.exception.parse_error.101] parse "
                 "error at line 1, column 7: syntax error while parsing value - "
                 "unexpected end of input; expected '[', '{', or a literal"}));

}  // namespace
}  // namespace engine
