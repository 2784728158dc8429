/*
 * Checks what happens to faulty template and scene files, and that the error tells an author where
 * to look. Faults visible in the JSON alone are fed straight to Template::Parse, which throws a
 * LoadError. Faults that show up only when objects are built go through SceneManager, which
 * returns null and logs the error instead. In both cases the message has to name the object, the
 * key and the reason.
 */
#include <gtest/gtest.h>

#include "tests/engine/scene/SceneFixture.h"

using namespace engine;
using scenetest::Probe;

namespace {

// One faulty file and the parts its error must contain. The label only names the test case, and
// the reason may be any piece of the message.
struct ParseFault {
    const char* label;
    const char* json;
    const char* objectPath;
    const char* key;
    const char* reason;
};

// An object is named by its path from the root, as in "R/K" for child K of R. A key inside a
// component carries the type in front, so the misspelt setting Sped on a Probe is reported as
// "Probe.Sped". Labels must stay distinct, because test names are made from them.
const ParseFault kParseFaults[] = {
    {"unknown component", R"({"objects":[{"name":"R","children":[{"name":"K",
        "components":[{"type":"NoSuchThing"}]}]}]})",
     "R/K", "NoSuchThing", "unknown component type"},
    {"unknown setting", R"({"objects":[{"name":"R","components":[{"type":"Probe",
        "settings":{"Sped":1}}]}]})",
     "R", "Probe.Sped", "unknown setting"},
    {"number for text", R"({"objects":[{"name":"R","components":[{"type":"Probe",
        "settings":{"Label":3}}]}]})",
     "R", "Probe.Label", "expected string"},
    {"float for int", R"({"objects":[{"name":"R","components":[{"type":"Probe",
        "settings":{"Count":1.5}}]}]})",
     "R", "Probe.Count", "expected int"},
    {"short vector", R"({"objects":[{"name":"R","components":[{"type":"Probe",
        "settings":{"Point":[1,2]}}]}]})",
     "R", "Probe.Point", "expected vec3"},
    {"reference to nothing", R"({"objects":[{"name":"R","children":[{"name":"K"}],
        "components":[{"type":"Probe","settings":{"Target":"R/Nobody"}}]}]})",
     "R", "Probe.Target", "no object at path 'R/Nobody'"},
    {"unknown layer", R"({"objects":[{"name":"R","children":[{"name":"K","layer":"Lava"}]}]})",
     "R/K", "layer", "unknown layer 'Lava'"},
    {"layer out of range", R"({"objects":[{"name":"R","layer":40}]})", "R", "layer", "0..31"},
    {"unknown object key", R"({"objects":[{"name":"R","actve":false}]})", "R", "actve",
     "unknown key"},
    {"transform key", R"({"objects":[{"name":"R","transform":{"pos":[0,0,0]}}]})", "R",
     "transform.pos", "unknown key"},
    {"transform as a component",
     R"({"objects":[{"name":"R","components":[{"type":"Transform"}]}]})", "R", "Transform",
     "'transform' key"},
    {"enabled not bool", R"({"objects":[{"name":"R","components":[{"type":"Marker",
        "enabled":"yes"}]}]})",
     "R", "Marker.enabled", "expected bool"},
    {"escaping template", R"({"objects":[{"name":"R","template":"../secret"}]})", "R", "template",
     "leaves its folder"},
};

class ParseFaults : public ::testing::TestWithParam<ParseFault> {};

TEST_P(ParseFaults, NameFileObjectAndKey) {
    const ParseFault& f = GetParam();
    try {
        // The JSON of each row has to be well formed: a syntax error would throw the JSON
        // library's own exception, which the handler below does not catch.
        Template::Parse(nlohmann::json::parse(f.json), "scenes/Faulty.json");
        FAIL() << "parsed a faulty file";
    } catch (const LoadError& e) {
        const std::string msg = e.what();
        EXPECT_NE(msg.find("scenes/Faulty.json"), std::string::npos) << msg;
        // The quotes are part of the search, so an error about 'R/K' does not pass for one about
        // 'R'.
        EXPECT_NE(msg.find(std::string("object '") + f.objectPath + "'"), std::string::npos) << msg;
        EXPECT_NE(msg.find(std::string("key '") + f.key + "'"), std::string::npos) << msg;
        EXPECT_NE(msg.find(f.reason), std::string::npos) << msg;
    }
}

INSTANTIATE_TEST_SUITE_P(Template, ParseFaults, ::testing::ValuesIn(kParseFaults),
                         [](const auto& testInfo) {
                             // Test names may hold just letters, digits and underscores, so
                             // "unknown component" becomes "unknown_component". The cast below
                             // matters because isalnum is undefined for negative char values.
                             std::string n = testInfo.param.label;
                             for (char& c : n)
                                 if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                             return n;
                         });

using TemplateLoad = SceneFixture;

// K refers to something inside Box1, whose contents come from another file. Parsing accepts the
// path even though Box1 is listed after K, and leaves it to the build to find out whether the
// target exists.
TEST_F(TemplateLoad, ReferencesIntoNestedTemplatesAreCheckedWhenBuilt) {
    auto ok = Template::Parse(nlohmann::json::parse(R"({"objects":[
        {"name":"K","components":[{"type":"Probe","settings":{"Target":"Box1/Anything"}}]},
        {"template":"Props/Box","name":"Box1"}]})"),
                              "inline.json");
    ASSERT_NE(ok, nullptr);
    // K and the Box1 entry make two; the objects inside Props/Box are not counted.
    EXPECT_EQ(ok->NodeCount(), 2u);
}

// Faults only the build can see leave no object behind and wake nothing.
TEST_F(TemplateLoad, BuildFaultsLeaveNothingBehind) {
    struct Case {
        const char* scene;
        const char* objectPath;
        const char* key;
        const char* reason;
    };
    const Case cases[] = {
        {"BadEnum", "Root/Kid", "Probe.Mood", "expected one of Calm, Happy, Sleepy"},
        {"BadNestedRef", "Keeper", "Probe.Target", "no object at path 'Box1/NoSuchChild'"},
        {"Loop", "Loop/Loop", "template", "nest too deep"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        log.Clear();
        // Taken before each load, so components left over from a half-built scene show up as a
        // difference.
        const size_t before = world.LiveComponentCount();
        EXPECT_EQ(SceneManager::LoadSceneNow(c.scene, LoadSceneMode::Additive), nullptr);
        const std::string file = std::string("scenes/") + c.scene + ".json";
        // One error line has to hold all three parts; parts spread over several lines do not
        // count. The object path is searched without its closing quote, so it matches as a prefix:
        // "Loop/Loop" also accepts the deeper path at which the endless nesting was stopped.
        bool named = false;
        for (const auto& line : log.Lines())
            named =
                named ||
                (line.level == LogLevel::Error && line.text.find(c.reason) != std::string::npos &&
                 line.text.find(std::string("key '") + c.key + "'") != std::string::npos &&
                 line.text.find(std::string("object '") + c.objectPath) != std::string::npos);
        EXPECT_TRUE(named);
        EXPECT_EQ(SceneManager::GetSceneByName(c.scene), nullptr);
        EXPECT_EQ(world.LiveComponentCount(), before);
        // A leftover object would get its chance to wake or start in this frame, and the empty
        // event list after the loop rules that out.
        world.Tick(0.02f);
    }
    EXPECT_TRUE(Probe::Events().empty());
}

TEST_F(TemplateLoad, MalformedJsonNamesTheFile) {
    EXPECT_EQ(SceneManager::LoadSceneNow("Malformed", LoadSceneMode::Single), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "scenes/Malformed.json: malformed JSON"));
    EXPECT_EQ(GameObject::Find("Oops"), nullptr);
}

TEST_F(TemplateLoad, TemplateWithTwoRootsIsRefused) {
    // Instantiate returns a single object, so a template needs one root to stand for it.
    EXPECT_EQ(Resources::LoadTemplate("Props/TwoRoots"), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "exactly one root"));
}

}  // namespace
