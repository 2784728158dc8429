// The title page's buttons and its puppy, on the real scene "Home".
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "engine/core/Core.h"
#include "engine/platform/Platform.h"
#include "engine/store/PrefStore.h"
#include "framework/app/AppHooks.h"
#include "framework/app/PBase.h"
#include "game_model/Animal.h"
#include "home/title/Home.h"

namespace {

struct HomePage : testing::Test {
    std::filesystem::path data;
    std::unique_ptr<engine::TestHost> host;
    std::vector<std::string> calls;

    void SetUp() override {
        data = std::filesystem::temp_directory_path() /
               ("puppy-home-" +
                std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
                std::to_string(::getpid()));
        std::filesystem::remove_all(data);
        AppHooks::SoundEffectHook = [this](const std::string& k) { calls.push_back("sound " + k); };
        AppHooks::OpenUrlHook = [this](const std::string& u) {
            calls.push_back("url " + u);
            return true;
        };
        AppHooks::ShowLeaderboardHook = [this] { calls.push_back("leaderboard"); };
        AppHooks::ShowFreeVideoHook = [this] { calls.push_back("free video"); };
        engine::HostOptions o;
        o.dataDir = data.string();
        host = std::make_unique<engine::TestHost>(o, "Home");
        ASSERT_TRUE(host->Ok()) << host->Error();
        host->Seconds(4);  // the puppy has arrived
        calls.clear();
    }
    void TearDown() override {
        host.reset();
        engine::PrefStore::ResetDefault();
        AppHooks::SoundEffectHook = nullptr;
        AppHooks::OpenUrlHook = nullptr;
        AppHooks::ShowLeaderboardHook = nullptr;
        AppHooks::ShowFreeVideoHook = nullptr;
        std::filesystem::remove_all(data);
    }
    Home* Page() const { return host->Find("Home")->GetComponent<Home>(); }
};

TEST_F(HomePage, EachButtonDoesItsOwnThingAfterTheClickSound) {
    Home* home = Page();
    home->MoreGameUrl = "https://example.org/maker";
    home->StorePageUrl = "https://example.org/app";
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {"Btn_GameCenter", {"sound Common:button", "leaderboard"}},
        {"Btn_MoreGame", {"sound Common:button", "url https://example.org/maker"}},
        {"Btn_Share", {"sound Common:button", "url https://example.org/app"}},
        {"Btn_Fb", {"sound Common:button"}},
        {"Btn_Reward", {"sound Common:button", "free video"}},
    };
    for (const auto& [button, expected] : cases) {
        SCOPED_TRACE(button);
        calls.clear();
        engine::GameObject* go = host->Find("//" + std::string(button));
        ASSERT_NE(go, nullptr);
        ASSERT_TRUE(host->Tap("@" + go->Path()).Ok());
        EXPECT_EQ(calls, expected);
    }
    EXPECT_FALSE(PBase::IsLoading) << "none of them leaves the page";
}

// The bark's own completion brings the puppy back to idle; the idle loop's do not bark.
TEST_F(HomePage, BarkEndsInIdleAndRepeats) {
    Home* home = Page();
    auto* puppy = home->animal.Get();
    ASSERT_NE(puppy, nullptr);
    host->Seconds(1.6f);
    ASSERT_EQ(home->BarkCount(), 1);
    EXPECT_EQ(puppy->CurrentAnimationName(), "A_cry");
    host->Seconds(3.0f);
    EXPECT_EQ(puppy->CurrentAnimationName(), "A_idle");
    EXPECT_EQ(home->BarkCount(), 1);
    host->Seconds(2.5f);
    EXPECT_EQ(home->BarkCount(), 2);
}

}  // namespace
