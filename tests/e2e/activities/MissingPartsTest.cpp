// Pages whose scene lacks a part they look for still come up, take input and can be left.
#include <fstream>

#include <nlohmann/json.hpp>

#include "ActivityHost.h"

namespace {

using activity_test::ActivityHost;

// Drops every object of that name from a scene tree.
void Drop(nlohmann::json& objects, const std::string& name) {
    // Erasing invalidates the iterator, so the loop goes on from the one erase returns and steps
    // forward only past objects it keeps.
    for (auto it = objects.begin(); it != objects.end();) {
        // An object without a name reads as an empty string and is kept. An erased object takes
        // its children with it, so only kept ones are searched further down.
        if (it->value("name", "") == name) {
            it = objects.erase(it);
            continue;
        }
        if (it->contains("children")) Drop((*it)["children"], name);
        ++it;
    }
}

struct MissingParts : ActivityHost,
                      ::testing::WithParamInterface<std::pair<const char*, const char*>> {
    // Reads the scene from the asset directory and writes the reduced copy under mRoot. It must
    // run before Start, so that the host finds the changed scene.
    void Without(const std::string& scene, const std::string& part) {
        const auto file = mRoot / "assets" / "scenes" / (scene + ".json");
        nlohmann::json j = nlohmann::json::parse(
            std::ifstream(std::filesystem::path(PUPPY_ASSET_DIR) / "scenes" / (scene + ".json")));
        Drop(j["objects"], part);
        // Removed first so that the write creates a new file; if the path were a link, opening it
        // would write through to its target.
        std::filesystem::remove(file);
        std::ofstream(file) << j.dump();
    }
};

TEST_P(MissingParts, ThePageComesUpTakesTapsAndCanBeLeft) {
    const auto [scene, part] = GetParam();
    Without(scene, part);
    Start("Main");
    Gm().SetGemCount(50);
    // Capturing starts before Enter because the messages about the missing part come while the
    // page is coming up.
    engine::LogCapture log;
    Enter(scene, 1001);
    EXPECT_TRUE(log.Contains(std::string("has no ") + part) || log.Contains("missing"));
    for (const char* at : {"405 600", "640 370", "230 600", "455 370"}) {
        ASSERT_TRUE(mHost->RunScriptText(std::string("tap ") + at + "\nwait 3\n").Ok());
    }
    // An exception that was caught and logged would not stop the page, so the log is searched for
    // one after the taps.
    for (const auto& line : log.Lines())
        EXPECT_EQ(line.text.find("Exception in"), std::string::npos) << line.text;
    ASSERT_TRUE(mHost->Key("back").Ok());
    EXPECT_TRUE(RunUntil([this] { return !Switching() && ActiveScene() == "Main"; }, 10));
}

INSTANTIATE_TEST_SUITE_P(Scenes, MissingParts,
                         ::testing::Values(std::make_pair("P003", "AnimalPos"),
                                           std::make_pair("P003", "FoodEndPos"),
                                           std::make_pair("P004", "Ball"),
                                           std::make_pair("P004", "03")));

}  // namespace
