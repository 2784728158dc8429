// The title page's buttons and its puppy, on the real scene "Home".
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "engine/core/Core.h"
#include "engine/platform/Platform.h"
#include "engine/store/PrefStore.h"
#include "framework/app/PBase.h"
#include "framework/services/GameCenterManager.h"
#include "framework/ui/UiServices.h"
#include "framework/util/UrlOpener.h"
#include "game_model/Animal.h"
#include "home/title/Home.h"

namespace {

// Runs the scene "Home" in a test host, taps its buttons and lets its puppy bark. SetUp points the
// sound, address and game-service hooks at one list, calls, so a test can compare what happened
// and in which order. Those hooks are shared by the whole process and capture the fixture, so
// TearDown has to clear them before the fixture goes. The button tests empty the list before each
// tap; the bark test only lets time pass and reads the page's counter.
struct HomePage : testing::Test {
    std::filesystem::path data;
    std::unique_ptr<engine::TestHost> host;
    std::vector<std::string> calls;

    void SetUp() override {
        // Test name and process id together keep cases that run in parallel out of each other's
        // saved values, as in puppy-home-BarkEndsInIdleAndRepeats-4242. A process id can come
        // round again, so a folder left under the same name is removed first.
        data = std::filesystem::temp_directory_path() /
               ("puppy-home-" +
                std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
                std::to_string(::getpid()));
        std::filesystem::remove_all(data);
        UiServices::SoundEffectHook = [this](const std::string& k) {
            calls.push_back("sound " + k);
        };
        UiServices::OpenUrlHook = [this](const std::string& u) { calls.push_back("url " + u); };
        GameCenterManager::Instance().OnShowScreen = [this](const std::string& screen) {
            calls.push_back("screen " + screen);
        };
        engine::HostOptions o;
        o.dataDir = data.string();
        host = std::make_unique<engine::TestHost>(o, "Home");
        ASSERT_TRUE(host->Ok()) << host->Error();
        LocalGameService::SetSignedIn(true);  // the leaderboard opens for a signed-in player
        host->Seconds(4);                     // the puppy has arrived
        // The hooks were set before the scene loaded, so anything played during the load and the
        // arrival is in the list; a test must not see it.
        calls.clear();
    }
    void TearDown() override {
        // The host goes first, while the hooks still lead to a live list and the data folder still
        // exists.
        host.reset();
        engine::PrefStore::ResetDefault();
        UiServices::SoundEffectHook = nullptr;
        UiServices::OpenUrlHook = nullptr;
        GameCenterManager::Instance().OnShowScreen = nullptr;
        std::filesystem::remove_all(data);
    }
    Home* Page() const { return host->Find("Home")->GetComponent<Home>(); }
};

TEST_F(HomePage, EachButtonDoesItsOwnThingAfterTheClickSound) {
    Home* home = Page();
    // Addresses set on the page itself are used ahead of the shared links, so the expected strings
    // below do not depend on LinkSettings.
    home->MoreGameUrl = "https://example.org/maker";
    home->StorePageUrl = "https://example.org/app";
    struct Case {
        const char* button;
        std::vector<std::string> calls;
        const char* logged;  // what the button leaves in the log, if anything
    };
    // The lists are compared whole, so an address opened before the click sound, or one call too
    // many, fails the case. A null in the last field skips the log check; it does not demand an
    // empty log.
    const Case cases[] = {
        {"Btn_GameCenter",
         {"sound Common:button", "screen Leaderboard"},
         "GameCenter: leaderboard"},
        {"Btn_MoreGame", {"sound Common:button", "url https://example.org/maker"}, nullptr},
        {"Btn_Share", {"sound Common:button", "url https://example.org/app"}, nullptr},
        {"Btn_Fb", {"sound Common:button"}, nullptr},
        {"Btn_Reward", {"sound Common:button"}, "UIGetFreeVideo: no free-video popup"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        calls.clear();
        // Made anew for each button, so a line logged by an earlier one cannot satisfy this one's
        // check.
        engine::LogCapture log;
        engine::GameObject* go = host->Find("//" + std::string(c.button));
        ASSERT_NE(go, nullptr);
        ASSERT_TRUE(host->Tap("@" + go->Path()).Ok());
        EXPECT_EQ(calls, c.calls);
        if (c.logged) {
            EXPECT_TRUE(log.Contains(c.logged));
        }
    }
    EXPECT_FALSE(PBase::IsLoading) << "none of them leaves the page";
}

// Without addresses of its own the page opens the shared links, the ones the corner menu and
// the info dialog open, and follows them when they change.
TEST_F(HomePage, StoreButtonsOpenTheSharedLinks) {
    // The lambda returns a value, and ASSERT_ macros only work in functions returning void. Hence
    // EXPECT_ and the explicit test of go before it is used.
    const auto tap = [this](const char* button) {
        calls.clear();
        engine::GameObject* go = host->Find("//" + std::string(button));
        EXPECT_NE(go, nullptr) << button;
        if (go) {
            EXPECT_TRUE(host->Tap("@" + go->Path()).Ok());
        }
        return calls;
    };
    // Read from the settings instead of being written out here, so the test holds whatever the
    // default links are.
    const std::string maker = LinkSettings::Get(LinkSettings::MoreGame);
    const std::string store = LinkSettings::Get(LinkSettings::StorePage);
    ASSERT_FALSE(maker.empty());
    EXPECT_EQ(tap("Btn_MoreGame"),
              (std::vector<std::string>{"sound Common:button", "url " + maker}));
    EXPECT_EQ(tap("Btn_Share"), (std::vector<std::string>{"sound Common:button", "url " + store}));
    ASSERT_TRUE(LinkSettings::Set(LinkSettings::MoreGame, "https://example.org/maker"));
    ASSERT_TRUE(LinkSettings::Set(LinkSettings::StorePage, "https://example.org/app"));
    // The click sound is recorded first, so the last entry is the address. The page picks up the
    // new link without being loaded again.
    EXPECT_EQ(tap("Btn_MoreGame").back(), "url https://example.org/maker");
    EXPECT_EQ(tap("Btn_Share").back(), "url https://example.org/app");
    // The links are static settings that outlive this page, so the example addresses must not stay
    // for a later test in the same process.
    LinkSettings::Reset();
}

// The bark's own completion brings the puppy back to idle; the idle loop's do not bark.
TEST_F(HomePage, BarkEndsInIdleAndRepeats) {
    Home* home = Page();
    auto* puppy = home->animal.Get();
    ASSERT_NE(puppy, nullptr);
    // With the 4 s of SetUp, the looks at the puppy fall at 5.6 s (first bark playing), 8.6 s
    // (idle again) and 11.1 s (second bark counted).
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
