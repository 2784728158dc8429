// Logger lines, the settings file, platform information and delayed calls.
#include <atomic>
#include <chrono>
#include <regex>
#include <thread>

#include "framework/data/Helper.h"
#include "framework/data/PlatformHelper.h"
#include "tests/framework/data/DataFixture.h"

using namespace std::chrono_literals;
using VantorHelper::MyLogger;

namespace datatest {
namespace {

using LoggerTest = DataTest;

// Three of the four calls must produce a line. MyLog's "quiet" must not show up, so the captured
// lines stand in call order: warning, error, exception.
TEST_F(LoggerTest, LinesByTypeReachTheirLogs) {
    engine::LogCapture cap;
    auto* panel = engine::GameObject::Create("Panel");
    MyLogger::MyLogWarning("x", panel);
    MyLogger::MyLogError("boom");
    MyLogger::MyLog("quiet", panel);
    MyLogger::MyLogException(std::runtime_error("thrown"));

    // Asserted rather than expected, because the checks below index lines[0] to lines[2] and must
    // not run on a shorter list.
    const auto lines = cap.Lines();
    ASSERT_EQ(lines.size(), 3u);
    // The layout pattern below accepts any text inside the first brackets, so this separate search
    // is what pins the stamp: two digits, two digits, four digits, then a time with two digits in
    // each part.
    const std::regex stamp(R"(\[\d\d/\d\d/\d{4} \d\d:\d\d:\d\d\])");
    EXPECT_EQ(lines[0].level, engine::LogLevel::Warning);
    EXPECT_TRUE(std::regex_match(lines[0].text, std::regex(R"(\[[^\]]+\]\[W\]:x\[@Panel\])")))
        << lines[0].text;
    EXPECT_TRUE(std::regex_search(lines[0].text, stamp)) << lines[0].text;
    EXPECT_EQ(lines[1].level, engine::LogLevel::Error);
    // Checking only the tail leaves out the changing time stamp. It also shows that a call without
    // an object adds no [@name] part after the message.
    EXPECT_TRUE(lines[1].text.ends_with("][E]:boom")) << lines[1].text;
    // An exception is tagged [Exception] but arrives at Info level, so filtering by Error level
    // does not find it.
    EXPECT_EQ(lines[2].level, engine::LogLevel::Info);
    EXPECT_TRUE(lines[2].text.ends_with("][Exception]:thrown")) << lines[2].text;
    EXPECT_FALSE(cap.Contains("quiet"));
}

TEST_F(LoggerTest, ReplacedSinkGetsTheLine) {
    std::vector<std::string> seen;
    // The sink holds a reference to seen, which dies when the test body ends. Nothing may log an
    // error through it after that; the fixture resets the logger in TearDown.
    MyLogger::LogError = [&](const std::string& s) { seen.push_back(s); };
    MyLogger::MyLogError("a");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen[0].ends_with("[E]:a"));
}

TEST_F(LoggerTest, DebugFileIsCreatedInTheDataFolderThenAppended) {
    // SetUp creates mDir but not the "data" folder under it, so the first SaveDebugInfo has to
    // make the folder itself.
    ASSERT_FALSE(std::filesystem::exists(Data()));
    MyLogger::LogStr = "one";
    ASSERT_TRUE(MyLogger::SaveDebugInfo());
    MyLogger::LogStr = "two";
    ASSERT_TRUE(MyLogger::SaveDebugInfo());
    // Each save writes the LogStr of that moment plus a newline. The second save keeps the first
    // line, so the file is appended to and not rewritten.
    EXPECT_EQ(ReadFile(Data() / "DebugInfo.text"), "one\ntwo\n");
}

TEST_F(LoggerTest, DebugFileInAnUnwritablePlaceFailsCleanly) {
    // The data folder's place is taken by a plain file: nothing can be made under it.
    WriteFile(mDir / "blocker", "x");
    engine::Application::SetPersistentDataPath((mDir / "blocker").string());
    engine::LogCapture cap;
    // Failure comes back as false together with an error line naming the operation; no exception
    // leaves the call.
    EXPECT_FALSE(MyLogger::SaveDebugInfo());
    EXPECT_TRUE(cap.Contains(engine::LogLevel::Error, "SaveDebugInfo"));
}

using SettingTest = DataTest;

TEST_F(SettingTest, FileRoundTripKeepsOrderAndChangedValue) {
    WriteFile(Data() / "Setting",
              R"(<?xml version="1.0" encoding="UTF-8"?><Setting><Item Key="a" Value="1"/>)"
              R"(<Item Key="b" Value="two"/></Setting>)");
    ASSERT_TRUE(KSetting::Initialize());
    EXPECT_EQ(KSetting::Get("a").ToString(), "1");
    // An unknown key still gives a usable value: its text is empty and its RealValue holds
    // something, so callers need no separate test for a missing key.
    EXPECT_EQ(KSetting::Get("c").ToString(), "");
    EXPECT_TRUE(KSetting::Get("c").RealValue().has_value());

    {
        // Both the Set and the Save run under the comma locale. Had either followed it, the file
        // would hold 2,5 and the comparison with "2.5" below would fail.
        CommaLocale comma;
        KSetting::Set("a", game_model::DataValue(2.5f));
        ASSERT_TRUE(KSetting::Save());
    }
    // Initialize reads the file once only, so without this Reset the checks below would see the
    // entries still in memory and prove nothing about the saved file.
    KSetting::Reset();
    ASSERT_TRUE(KSetting::Initialize());
    ASSERT_EQ(KSetting::Entries().size(), 2u);
    // Changing "a" must keep its place: it was first in the original file and is first again after
    // saving and loading, with "b" second.
    EXPECT_EQ(KSetting::Entries()[0].first, "a");
    EXPECT_EQ(KSetting::Entries()[0].second.ToString(), "2.5");
    EXPECT_EQ(KSetting::Entries()[1].first, "b");
    EXPECT_NE(ReadFile(Data() / "Setting").find("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"),
              std::string::npos);
}

TEST_F(SettingTest, InitializeReadsOnceEvenAfterClear) {
    WriteFile(Data() / "Setting",
              R"(<?xml version="1.0"?><Setting><Item Key="a" Value="1"/></Setting>)");
    ASSERT_TRUE(KSetting::Initialize());
    // Clear empties the entries but does not make Initialize read again. The second call succeeds
    // and leaves the list empty, although the file still holds "a"; the other tests call Reset
    // when they need a fresh read.
    KSetting::Clear();
    ASSERT_TRUE(KSetting::Initialize());
    EXPECT_TRUE(KSetting::Entries().empty());
}

TEST_F(SettingTest, SaveMakesTheMissingDataFolder) {
    // Set works here without an earlier Initialize, so settings can be built in memory and saved
    // with no file to start from.
    KSetting::Set("k", game_model::DataValue("v"));
    ASSERT_TRUE(KSetting::Save());
    EXPECT_TRUE(std::filesystem::exists(Data() / "Setting"));
}

TEST_F(SettingTest, BrokenFiles) {
    // ok is the result expected from Initialize, and kept the number of entries left afterwards.
    // The two are independent, since a failed read may still leave entries.
    struct Case {
        const char* name;
        const char* text;
        bool ok;
        size_t kept;
    };
    // Reading stops at the first bad item and keeps what came before it: with a missing Value or a
    // repeated key, the one good entry stays and the result is false. A different root is no error
    // and just gives nothing.
    const Case cases[] = {
        {"no declaration", R"(<Setting><Item Key="a" Value="1"/></Setting>)", false, 0},
        {"other root", R"(<?xml version="1.0"?><Other><Item Key="a" Value="1"/></Other>)", true, 0},
        {"missing Value",
         R"(<?xml version="1.0"?><Setting><Item Key="a" Value="1"/><Item Key="b"/></Setting>)",
         false, 1},
        {"repeated key",
         R"(<?xml version="1.0"?><Setting><Item Key="a" Value="1"/><Item Key="a" Value="2"/></Setting>)",
         false, 1},
        {"not XML", "<?xml version=\"1.0\"?><Setting><Item", false, 0},
    };
    for (const Case& c : cases) {
        // Without a Reset, Initialize would not read the file of the second and later cases.
        KSetting::Reset();
        WriteFile(Data() / "Setting", c.text);
        engine::LogCapture cap;
        EXPECT_EQ(KSetting::Initialize(), c.ok) << c.name;
        EXPECT_EQ(KSetting::Entries().size(), c.kept) << c.name;
        // The error line must appear exactly when Initialize fails, so the case with another root
        // also checks that nothing is logged.
        EXPECT_EQ(cap.Contains(engine::LogLevel::Error, "KSetting"), !c.ok) << c.name;
    }
}

TEST_F(SettingTest, SaveIntoAnUnwritablePlaceFailsCleanly) {
    WriteFile(mDir / "blocker", "x");
    engine::Application::SetPersistentDataPath((mDir / "blocker" / "sub").string());
    KSetting::Set("k", game_model::DataValue("v"));
    engine::LogCapture cap;
    EXPECT_FALSE(KSetting::Save());
    EXPECT_TRUE(cap.Contains(engine::LogLevel::Error, "KSetting"));
}

TEST_F(DataTest, PlatformInformation) {
    EXPECT_EQ(VantorHelper::PlatformHelper::Version(), "");
    // The result is the data folder itself; the argument is not appended to it.
    EXPECT_EQ(VantorHelper::PlatformHelper::GetURL("anything"), Data().string());
}

TEST(DelayDoTest, ArgumentRules) {
    EXPECT_THROW(MyHelper::Helper::DelayDo(-2, [] {}), std::out_of_range);
    EXPECT_THROW(MyHelper::Helper::DelayDo(5, nullptr), std::invalid_argument);
    // A plain bool captured by reference is enough because a delay of 0 runs the callback before
    // DelayDo returns, on the calling thread's time.
    bool ran = false;
    MyHelper::Helper::DelayDo(0, [&] { ran = true; });
    EXPECT_TRUE(ran);
    // The callback's own error stops there.
    EXPECT_NO_THROW(MyHelper::Helper::DelayDo(0, [] { throw std::runtime_error("inside"); }));
}

TEST(DelayDoTest, PositiveRunsLaterOnAnotherThreadAndMinusOneNever) {
    std::atomic<bool> never{false};
    MyHelper::Helper::DelayDo(-1, [&] { never = true; });

    // The callback copies these shared pointers, so the flag, the id and the mutex stay alive even
    // if the test gives up waiting and returns before the callback has run.
    auto ran = std::make_shared<std::atomic<bool>>(false);
    auto thread = std::make_shared<std::thread::id>();
    auto mutex = std::make_shared<std::mutex>();
    const auto start = std::chrono::steady_clock::now();
    MyHelper::Helper::DelayDo(100, [=] {
        // The id is written before the flag is set, so a true flag means the id is there. The test
        // takes the same lock before reading the id, which also waits until the callback has left
        // this block.
        std::lock_guard lock(*mutex);
        *thread = std::this_thread::get_id();
        *ran = true;
    });
    EXPECT_FALSE(*ran);
    while (!*ran && std::chrono::steady_clock::now() - start < 3s) std::this_thread::sleep_for(5ms);
    ASSERT_TRUE(*ran);
    // The clock starts before DelayDo is called, so the whole delay of 100 ms is measured; 10 ms
    // of slack allows for timer rounding.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 90ms);
    std::lock_guard lock(*mutex);
    EXPECT_NE(*thread, std::this_thread::get_id());
    // Checked last, so a callback wrongly started for -1 has had at least those 90 ms to show
    // itself.
    EXPECT_FALSE(never);
}

}  // namespace
}  // namespace datatest
