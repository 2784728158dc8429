/*
 * Drives the demo scene through a headless host: taps and keys go in, and the results are read
 * back from script expectations, the object tree and the scene dump. Each test gets a fresh data
 * folder, which lives until teardown so that a second host can start on the data the first one
 * saved.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "app/puppyyard/DemoComponents.h"
#include "engine/platform/Platform.h"
#include "engine/store/PrefStore.h"

namespace {

class DemoRun : public ::testing::Test {
protected:
    void SetUp() override {
        puppyyard::RegisterDemoTextReader();
        // One folder per test: ctest runs the cases in parallel processes.
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The test name and process id together keep parallel runs out of each other's folders.
        dataDir = std::filesystem::temp_directory_path() /
                  (std::string("puppy-e2e-") + info->name() + "-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dataDir);
        engine::HostOptions o;
        o.dataDir = dataDir.string();
        host = std::make_unique<engine::TestHost>(o);
        ASSERT_TRUE(host->Ok()) << host->Error();
    }
    void TearDown() override {
        // The host goes first, so that nothing still runs on the store or the folder when they are
        // reset and removed.
        host.reset();
        engine::PrefStore::ResetDefault();
        std::filesystem::remove_all(dataDir);
    }
    std::filesystem::path dataDir;
    std::unique_ptr<engine::TestHost> host;
};

TEST_F(DemoRun, TapsAreCountedShownAndKeptAcrossRuns) {
    host->Frames(3);
    ASSERT_TRUE(host->Tap(10, 10).Ok());
    ASSERT_TRUE(host->Tap(20, 20).Ok());
    const auto r = host->RunScriptText(
        "expect text Demo Root/Counter \"Taps: 2\"\nexpect pref int demo.taps 2");
    EXPECT_TRUE(r.Ok()) << r.message;

    // A second launch on the same data folder starts from the saved total.
    host.reset();
    // Dropping the default store as well makes the second launch read the total from disk, not
    // from memory.
    engine::PrefStore::ResetDefault();
    engine::HostOptions o;
    o.dataDir = dataDir.string();
    host = std::make_unique<engine::TestHost>(o);
    ASSERT_TRUE(host->Ok()) << host->Error();
    host->Frames(1);
    ASSERT_TRUE(host->Tap(10, 10).Ok());
    // The saved total goes on from 2 to 3, while the label counts this launch's taps and shows 1.
    EXPECT_TRUE(host->RunScriptText("expect pref int demo.taps 3\n"
                                    "expect text //Counter \"Taps: 1\"")
                    .Ok());
}

TEST_F(DemoRun, SpaceTogglesTheLampAndTheDumpShowsIt) {
    ASSERT_TRUE(host->Key("space").Ok());
    EXPECT_FALSE(host->Find("Demo Root/Lamp")->ActiveSelf());
    const auto dump = host->Dump();
    bool seen = false;
    for (const auto& scene : dump["scenes"])
        for (const auto& root : scene["objects"])
            for (const auto& child : root["children"])
                if (child["name"] == "Lamp") {
                    seen = true;
                    EXPECT_EQ(child["activeSelf"], false);
                }
    // Without this flag a dump that lacks the lamp would pass, as the check inside the loops would
    // not run.
    EXPECT_TRUE(seen);
    ASSERT_TRUE(host->Key("space").Ok());
    EXPECT_TRUE(host->Find("Demo Root/Lamp")->ActiveInHierarchy());
}

}  // namespace
