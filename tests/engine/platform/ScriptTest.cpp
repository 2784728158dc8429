/*
 * Tests the script language in two stages: ParseScript turns text into commands or an error with a
 * line number, and a TestHost runs them frame by frame on the small "Plain" scene. Input is
 * checked through a recorder component, which sees what a game component would see, and other
 * results through messages, exit codes and dump files. Hosts use the process-wide default
 * PrefStore, so tests that start one reset it at the end.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Core.h"
#include "engine/input/Input.h"
#include "engine/platform/Platform.h"
#include "engine/store/PrefStore.h"

using engine::Input;
using engine::ParseScript;
using engine::ScriptResult;
using engine::TestHost;
using engine::TouchPhase;

namespace {

// Writes down what the game saw of the pointer and keys, one line a frame with input.
class InputRecorder : public engine::Component {
    ENGINE_COMPONENT(InputRecorder, engine::Component)
public:
    std::vector<std::string> seen;
    // Runs once a frame and joins everything seen in that frame into one entry, so two events in
    // one entry happened together and two entries mean two different frames.
    void Update() override {
        std::string line;
        for (const auto& t : Input::Touches()) {
            // Indexed by the numeric value of the touch phase, so the order of these names must
            // follow the order of the enum.
            static const char* names[] = {"began", "moved", "still", "ended", "canceled"};
            line += fmt::format("{}:{}@{},{} ", t.fingerId, names[static_cast<int>(t.phase)],
                                t.position.x, t.position.y);
        }
        if (Input::GetKeyDown(Input::Key::Escape)) line += "back-down ";
        if (Input::GetKeyUp(Input::Key::Escape)) line += "back-up ";
        // Frames without input leave no entry. Neighbouring entries therefore show order, but not
        // that the frames followed directly on each other.
        if (!line.empty()) seen.push_back(line);
    }
    static void Describe(engine::TypeBuilder<InputRecorder>&) {}
};
ENGINE_REGISTER(InputRecorder)

// Says "hello" as it wakes so a run's log has a line from before the script began.
class Greeter : public engine::Component {
    ENGINE_COMPONENT(Greeter, engine::Component)
public:
    std::string Text;
    static void Describe(engine::TypeBuilder<Greeter>& t) { t.Setting("Text", &Greeter::Text); }
};
ENGINE_REGISTER(Greeter)

std::filesystem::path TempDir(const std::string& name) {
    // The path is fixed by the name, so leftovers of an earlier run are removed first. Two tests
    // using the same name at the same time would delete each other's files.
    auto dir = std::filesystem::temp_directory_path() / ("puppy-platform-" + name);
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

// The window height of 600 matters to the input tests: scripts count y from the top and the game
// from the bottom, so script y 150 arrives as 450.
engine::HostOptions PlainOptions(const std::string& name) {
    engine::HostOptions o;
    o.assets = PUPPY_PLATFORM_TEST_DATA;
    o.scene = "Plain";
    o.dataDir = TempDir(name).string();
    o.width = 800;
    o.height = 600;
    return o;
}

struct ParseErrorCase {
    const char* text;
    const char* error;
};

class ScriptParseErrors : public ::testing::TestWithParam<ParseErrorCase> {};

TEST_P(ScriptParseErrors, NameTheLine) {
    // The second argument is only the name used as a prefix in messages; no file of that name is
    // read. Messages are compared whole, unlike a search for a fragment, so any change of wording
    // has to be made here too.
    const auto r = ParseScript(GetParam().text, "s.txt");
    EXPECT_FALSE(r.script);
    EXPECT_EQ(r.error, GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ScriptParseErrors,
    ::testing::Values(
        ParseErrorCase{"wait 1\n\n# note\ntapp 1 2\n", "s.txt:4: unknown command 'tapp'"},
        ParseErrorCase{"wait soon", "s.txt:1: 'soon' is not a number (seconds)"},
        ParseErrorCase{"frames 2.5", "s.txt:1: '2.5' is not a whole number (frames)"},
        ParseErrorCase{"tap 10", "s.txt:1: X Y or @PATH is needed"},
        ParseErrorCase{"tap 10 y", "s.txt:1: 'y' is not a number (Y)"},
        ParseErrorCase{"frames 1\r\nexpect text A \"open", "s.txt:2: unterminated quote"},
        ParseErrorCase{"drag 1,2 @A", "s.txt:1: expected: drag FROM TO SECONDS"},
        ParseErrorCase{"drag 1;2 3,4 1", "s.txt:1: '1;2' is not X,Y or @PATH"},
        ParseErrorCase{"key hyper", "s.txt:1: unknown key 'hyper'"},
        ParseErrorCase{"shot out.jpg", "s.txt:1: 'out.jpg' must end in .png"},
        ParseErrorCase{"expect colour A", "s.txt:1: unknown expectation 'colour'"},
        ParseErrorCase{"expect text A B", "s.txt:1: expected: expect text PATH \"TEXT\""},
        ParseErrorCase{"expect pref bool k 1", "s.txt:1: 'bool' is not int, float or text"},
        ParseErrorCase{"expect pref int k 1.5", "s.txt:1: '1.5' is not an integer"},
        ParseErrorCase{"expect log hello", "s.txt:1: expected: expect log \"TEXT\""},
        // Values that would abort the run or make it endless.
        ParseErrorCase{"expect pref float k 1e-40",
                       "s.txt:1: '1e-40' is out of the range of a float (value)"},
        ParseErrorCase{"expect pref float k 1e39",
                       "s.txt:1: '1e39' is out of the range of a float (value)"},
        ParseErrorCase{"wait 1e30", "s.txt:1: 1e30 seconds is over the limit of 86400"},
        ParseErrorCase{"drag 1,2 3,4 90000", "s.txt:1: 90000 seconds is over the limit of 86400"},
        ParseErrorCase{"frames 9223372036854775806",
                       "s.txt:1: 9223372036854775806 frames is over the limit of 10000000"},
        ParseErrorCase{"frames 99999999999999999999",
                       "s.txt:1: '99999999999999999999' is not a whole number (frames)"}));

// Only a regular file of bounded size is read as a script: a folder or a device is refused
// at once instead of read without end.
TEST(ScriptLoad, RefusesWhatIsNoRegularFile) {
    // /dev/zero never reaches an end, so reading it first and checking later would not return.
    for (const char* path : {"/dev/zero", "/tmp"}) {
        const auto r = engine::LoadScript(path);
        EXPECT_FALSE(r.script) << path;
        EXPECT_EQ(r.error, fmt::format("cannot read script {}: not a regular file", path));
    }
    // A missing file has a message of its own, so a mistyped path is not mistaken for a file of
    // the wrong kind.
    const auto missing = engine::LoadScript("/nonexistent/script.txt");
    EXPECT_EQ(missing.error, "cannot read script /nonexistent/script.txt: no such file");
}

TEST(ScriptParse, ReadsPathsWithSpacesQuotesAndComments) {
    // A path may hold spaces without quotes when the rest of the line makes its end clear: the
    // comment ends the first one and the quoted text ends the third. In the drag another point
    // follows, so there the path is quoted.
    const auto r = ParseScript(
        "tap @UI Root/Panel/Btn  # comment\n"
        "drag @\"UI Root/Panel\" 10,20 0.5\n"
        "expect text UI Root/Label \"say \\\"hi\\\"\"\n"
        "expect pref text name \"Little Dog\"\n",
        "s.txt");
    ASSERT_TRUE(r.script) << r.error;
    const auto& c = r.script->commands;
    // Fatal, because the checks below index the list up to the fourth command.
    ASSERT_EQ(c.size(), 4u);
    EXPECT_EQ(*c[0].from.path, "UI Root/Panel/Btn");
    EXPECT_EQ(*c[1].from.path, "UI Root/Panel");
    EXPECT_EQ(c[1].to.point, engine::Vec2(10, 20));
    EXPECT_EQ(c[2].name, "UI Root/Label");
    // The backslashes before the inner quotes are removed, so the stored text is what a label
    // would show.
    EXPECT_EQ(c[2].text, "say \"hi\"");
    EXPECT_EQ(c[3].text, "Little Dog");
    EXPECT_EQ(c[3].line, 4);
}

// Starts a fresh host for each test and puts a recorder in its world. The host comes first because
// the recorder is created in the world it sets up.
class ScriptRun : public ::testing::Test {
protected:
    void SetUp() override {
        // The data folder is named after the running test, so saved values do not leak from one to
        // another. In a table test the name holds a slash, which simply makes a nested folder.
        host = std::make_unique<TestHost>(
            PlainOptions(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        ASSERT_TRUE(host->Ok()) << host->Error();
        recorder = engine::GameObject::Create("Recorder")->AddComponent<InputRecorder>();
    }
    void TearDown() override {
        host.reset();
        // The default store outlives the host, so it is reset here; the next test names another
        // data folder and must not find this one's values.
        engine::PrefStore::ResetDefault();
    }
    std::unique_ptr<TestHost> host;
    // Not owned here, so it must not be used once a test has replaced the host.
    InputRecorder* recorder = nullptr;
};

TEST_F(ScriptRun, TapIsDownOneFrameAndUpTheNextAtTheFlippedPoint) {
    ASSERT_TRUE(host->Tap(100, 150).Ok());
    // A full match of the list also proves that no "moved" or "still" frame comes between press
    // and release. The y value is 600 - 150 = 450.
    EXPECT_EQ(recorder->seen, (std::vector<std::string>{"0:began@100,450 ", "0:ended@100,450 "}));
}

TEST_F(ScriptRun, PressMoveReleaseAndKey) {
    const auto r = host->RunScriptText("press 10 10\nmove 20 10\nrelease 20 10\nkey back\n");
    ASSERT_TRUE(r.Ok()) << r.message;
    // The script's "back" key reaches the game as Escape, and its press and release fall in
    // different frames, since they make two entries.
    EXPECT_EQ(recorder->seen,
              (std::vector<std::string>{"0:began@10,590 ", "0:moved@20,590 ", "0:ended@20,590 ",
                                        "back-down ", "back-up "}));
}

TEST_F(ScriptRun, DragSpreadsItsMovesOverTheFrames) {
    // 0.05 s at 1/60 is 3 frames of movement between the press and the release.
    ASSERT_TRUE(host->Drag("0,0", "30,0", 0.05f).Ok());
    // The 30 pixels are split into three steps of 10, the last one landing on the target. The
    // release has a frame of its own at the same point.
    EXPECT_EQ(recorder->seen,
              (std::vector<std::string>{"0:began@0,600 ", "0:moved@10,600 ", "0:moved@20,600 ",
                                        "0:moved@30,600 ", "0:ended@30,600 "}));
}

TEST_F(ScriptRun, WaitAndFramesAdvanceTime) {
    // Ten minutes of frames: counted, not drawn.
    host.reset();
    // The fixture's host draws, so it is replaced by one that does not. The store is reset in
    // between because the new host has another data folder.
    engine::PrefStore::ResetDefault();
    auto o = PlainOptions("WaitAndFramesAdvanceTimeNoDrawing");
    o.draw = false;
    host = std::make_unique<TestHost>(o);
    ASSERT_TRUE(host->Ok()) << host->Error();
    const uint64_t before = engine::Time::FrameCount();
    ASSERT_TRUE(host->RunScriptText("wait 1\nframes 5").Ok());
    // One second at 1/60 is 60 frames, plus the 5 asked for.
    EXPECT_EQ(engine::Time::FrameCount() - before, 65u);
    // A long wait still counts down: in float, 1e7 - 1/60 is 1e7 again.
    const uint64_t start = engine::Time::FrameCount();
    ASSERT_TRUE(host->RunScriptText("wait 600").Ok());
    // 600 * 60 = 36000 exactly. A wait that summed rounded steps could end a frame early or late,
    // so no tolerance is given.
    EXPECT_EQ(engine::Time::FrameCount() - start, 36000u);
}

TEST_F(ScriptRun, PathsFindInactiveObjectsAndRepeatedNames) {
    // The second "Panel" holds "Other": lookup tries each branch with the name.
    EXPECT_NE(host->Find("UI Root/Panel/Other"), nullptr);
    EXPECT_NE(host->Find("UI Root/Closed/Deep"), nullptr);
    // A leading "//" searches by name at any depth. Two objects are called Btn, and the one under
    // UI Root is the one found; the other needs its full path.
    EXPECT_EQ(host->Find("//Btn"), host->Find("UI Root/Panel/Btn"));
    EXPECT_NE(host->Find("World/Btn"), host->Find("UI Root/Panel/Btn"));
    EXPECT_EQ(host->Find("UI Root/Nope"), nullptr);
    EXPECT_EQ(host->Find("//Nope"), nullptr);
    // Deep is switched on itself but sits under an inactive parent, and still counts as inactive:
    // the expectation is about the state in the hierarchy. An inactive object also still exists,
    // so "exists" and "inactive" hold together.
    const auto r = host->RunScriptText(
        "expect scene Plain\n"
        "expect exists UI Root/Closed/Deep\n"
        "expect inactive UI Root/Closed/Deep\n"
        "expect inactive //Deep\n"
        "expect active UI Root/Panel/Btn\n"
        "expect missing UI Root/Panel/Nope\n");
    EXPECT_TRUE(r.Ok()) << r.message;
}

struct FailCase {
    const char* script;
    const char* message;
};

// Takes the running host from ScriptRun and the rows from the parameter interface, so each row
// starts with its own untouched scene.
class ScriptFailures : public ScriptRun, public ::testing::WithParamInterface<FailCase> {};

TEST_P(ScriptFailures, StopAtTheFirstFailingLineWithWhatWasFound) {
    const auto r = host->RunScriptText(GetParam().script);
    // 1 means the script ran and something in it failed; a host that could not start gives 2.
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.message, GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ScriptFailures,
    ::testing::Values(
        FailCase{"frames 1\nexpect scene Main\nexpect scene Nope",
                 "script:2: expect scene Main: the active scene is 'Plain'"},
        FailCase{"expect active UI Root/Closed",
                 "script:1: expect active UI Root/Closed: 'UI Root/Closed' is inactive"},
        FailCase{"expect active //Deep",
                 "script:1: expect active //Deep: '//Deep' is inactive (a parent is inactive)"},
        FailCase{"expect inactive World", "script:1: expect inactive World: 'World' is active"},
        FailCase{"expect exists World/Gone",
                 "script:1: expect exists World/Gone: no object "
                 "'World/Gone'"},
        FailCase{"expect missing World/Btn",
                 "script:1: expect missing World/Btn: 'World/Btn' exists (active)"},
        FailCase{"expect text World \"hi\"",
                 "script:1: expect text World \"hi\": 'World' shows "
                 "no text"},
        FailCase{"expect pref int lives 3",
                 "script:1: expect pref int lives 3: no saved value "
                 "'lives'"},
        FailCase{"expect log \"never said\"",
                 "script:1: expect log \"never said\": no such line was logged"},
        FailCase{"tap @World/Gone", "script:1: tap @World/Gone: no object 'World/Gone'"},
        FailCase{"tap @UI Root/Closed/Deep",
                 "script:1: tap @UI Root/Closed/Deep: 'UI "
                 "Root/Closed/Deep' is inactive (a parent is "
                 "inactive)"}));

TEST_F(ScriptRun, PrefExpectationsCheckKindAndValue) {
    // This is the same store the expectations read, so values set here are visible to the script
    // without a restart.
    auto& prefs = engine::PrefStore::Default();
    prefs.SetInt("lives", 3);
    prefs.SetFloat("volume", 0.75f);
    prefs.SetString("name", "Little Dog");
    // 0.75 is exact in binary, so the float comparison needs no tolerance.
    EXPECT_TRUE(host->RunScriptText("expect pref int lives 3\nexpect pref float volume 0.75\n"
                                    "expect pref text name \"Little Dog\"")
                    .Ok());
    // Compared with the value parsed with the script, never parsed again at run time.
    EXPECT_EQ(host->RunScriptText("expect pref float volume 1.5e-38").message,
              "script:1: expect pref float volume 1.5e-38: 'volume' is 0.75");
    EXPECT_EQ(host->RunScriptText("expect pref int lives 4").message,
              "script:1: expect pref int lives 4: 'lives' is 3");
    // The digits would match as text, but the kind is compared too: an int 3 is not the text "3".
    EXPECT_EQ(host->RunScriptText("expect pref text lives 3").message,
              "script:1: expect pref text lives 3: 'lives' holds int 3");
}

TEST_F(ScriptRun, TextExpectationsUseTheRegisteredReaders) {
    const int id = engine::StateDump::AddTextReader(
        [](const engine::Component& c) -> std::optional<std::string> {
            // Returning nullopt says that this component has no text to show, which differs from
            // showing an empty string.
            if (auto* g = dynamic_cast<const Greeter*>(&c)) return g->Text;
            return std::nullopt;
        });
    host->Find("World/Btn")->AddComponent<Greeter>()->Text = "小狗";
    EXPECT_TRUE(host->RunScriptText("expect text World/Btn \"小狗\"").Ok());
    EXPECT_EQ(host->RunScriptText("expect text World/Btn \"cat\"").message,
              "script:1: expect text World/Btn \"cat\": the text is \"小狗\"");
    // The same reader also feeds the state dump. The indexes lead to World/Btn: the second scene
    // in the list, its second root, that root's first child.
    EXPECT_EQ(host->Dump()["scenes"][1]["objects"][1]["children"][0]["text"], "小狗");
    // Readers are registered for the whole process, so one left behind would go on answering in
    // later tests.
    engine::StateDump::RemoveTextReader(id);
}

TEST_F(ScriptRun, LogExpectationsSeeLinesFromTheWholeRun) {
    // Logged after the host started but before any script ran, so the host's log has to cover more
    // than the script itself.
    engine::Log::Info("before the script");
    const auto r = host->RunScriptText("expect log \"before the script\"");
    EXPECT_TRUE(r.Ok()) << r.message;
}

TEST_F(ScriptRun, DumpAndShotFiles) {
    const auto dir = TempDir("dump");
    // Only the outer folder exists, so the dump command has to create "sub" before it can write.
    const auto r = host->RunScriptText(fmt::format("dump {}/sub/state.json", dir.string()));
    ASSERT_TRUE(r.Ok()) << r.message;
    std::ifstream in(dir / "sub/state.json");
    const auto dump = nlohmann::json::parse(in);
    EXPECT_EQ(dump["activeScene"], "Plain");
    const auto& root = dump["scenes"][1]["objects"][0];
    EXPECT_EQ(root["name"], "UI Root");
    EXPECT_EQ(root["components"], nlohmann::json::array({"Transform"}));
    // The third child is switched off itself. Its own child keeps activeSelf true while
    // activeInHierarchy is false, so a dump shows which of the two is the cause.
    EXPECT_EQ(root["children"][2]["activeSelf"], false);
    EXPECT_EQ(root["children"][2]["children"][0]["activeInHierarchy"], false);
    EXPECT_EQ(root["children"][2]["children"][0]["activeSelf"], true);
}

TEST(TestHostStart, UnknownSceneFailsWithExitCodeTwo) {
    auto o = PlainOptions("unknown-scene");
    o.scene = "Nowhere";
    // A failed start does not throw: the host stays usable as an object, keeps the reason in
    // Error(), and answers a later script with exit code 2 instead of running it.
    TestHost host(o);
    EXPECT_FALSE(host.Ok());
    EXPECT_EQ(host.Error(), "no scene 'Nowhere'");
    EXPECT_EQ(host.RunScriptText("frames 1").exitCode, 2);
    // This test has no fixture to do it, so the shared store is reset by hand.
    engine::PrefStore::ResetDefault();
}

}  // namespace
