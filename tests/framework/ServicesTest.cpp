#include "FrameworkFixture.h"
#include "framework/services/GameCenterManager.h"
#include "framework/util/ToolUtils.h"
#include "framework/util/UrlOpener.h"

using namespace engine;

namespace fwtest {
namespace {

using ServicesTest = FrameworkTest;

TEST_F(ServicesTest, GameServiceActsOnlyWhileSignedIn) {
    GameCenterManager& gc = GameCenterManager::Instance();
    int screens = 0;
    gc.OnShowScreen = [&](const std::string&) { ++screens; };
    {
        LogCapture log;
        EXPECT_FALSE(LocalGameService::IsSignedIn());  // the default: signed out
        gc.ReportScore("DiamondCounts", 120);
        gc.ShowLeaderboard();
        gc.SetHighScore(5);
        EXPECT_EQ(LocalGameService::BestScore("DiamondCounts"), 0);
        EXPECT_EQ(screens, 0);
        EXPECT_TRUE(log.Lines().empty());
    }
    LocalGameService::SetSignedIn(true);
    LogCapture log;
    gc.ReportScore("DiamondCounts", 120);
    gc.ReportScore("DiamondCounts", 80);  // a lower total keeps the best
    EXPECT_EQ(LocalGameService::BestScore("DiamondCounts"), 120);
    EXPECT_TRUE(log.Contains("*** HandleScoreReported: success = True"));
    gc.ShowLeaderboard();
    EXPECT_EQ(screens, 1);
    gc.SetHighScore(5);
    const auto lines = log.Lines();
    auto at = std::find_if(lines.begin(), lines.end(), [](const auto& l) {
        return l.text == "Reporting score 5 on leaderboard 01";
    });
    ASSERT_NE(at, lines.end());
    EXPECT_TRUE(log.Contains("New Score:5"));
    gc.OnShowScreen = nullptr;
}

TEST_F(ServicesTest, UrlOpenerTakesOnlyWebAddressesAndNeverAShell) {
    std::vector<std::vector<std::string>> spawned;
    UrlOpener::SetSpawner([&](const std::vector<std::string>& argv) {
        spawned.push_back(argv);
        return true;
    });
    const char* refused[] = {"file:///etc/passwd",
                             "javascript:alert(1)",
                             "ftp://example.com",
                             "https://",
                             "http:///x",
                             "https://a.com/$(reboot)x y",
                             "-https://a.com",
                             "https://a.com/\n",
                             "xdg-open https://a.com",
                             ""};
    for (const char* url : refused) EXPECT_FALSE(ToolUtils::OpenURL(url)) << url;
    EXPECT_TRUE(spawned.empty());

    const std::string tricky = "https://example.com/a;rm -rf";  // blank: refused
    EXPECT_FALSE(ToolUtils::OpenURL(tricky));
    const std::string ok = "https://example.com/app?id=1&x=$(id);`id`";
    EXPECT_TRUE(ToolUtils::OpenURL(ok));
    EXPECT_TRUE(ToolUtils::OpenURL("HTTP://Example.com"));
    ASSERT_EQ(spawned.size(), 2u);
    // The address is one argument of xdg-open, never a command line for a shell.
    EXPECT_EQ(spawned[0], (std::vector<std::string>{"xdg-open", ok}));
    UrlOpener::SetSpawner(nullptr);
}

TEST_F(ServicesTest, LinkSettingsKeepDefaultsAndRefuseNonWebAddresses) {
    EXPECT_TRUE(UrlOpener::IsAllowed(LinkSettings::Get(LinkSettings::MoreGame)));
    EXPECT_FALSE(LinkSettings::Set(LinkSettings::MoreGame, "file:///tmp/x"));
    EXPECT_TRUE(LinkSettings::Set(LinkSettings::MoreGame, "https://example.org/dev"));
    EXPECT_EQ(LinkSettings::Get(LinkSettings::MoreGame), "https://example.org/dev");
    LinkSettings::Reset();
    EXPECT_NE(LinkSettings::Get(LinkSettings::MoreGame), "https://example.org/dev");
}

TEST_F(ServicesTest, ClickThrottleUsesRealTimeAndRejectionsDoNotMoveIt) {
    EXPECT_TRUE(ToolUtils::CanClick("k", 1));
    Frames(1, 0.5f);
    EXPECT_FALSE(ToolUtils::CanClick("k", 1));
    Frames(1, 0.5f);
    EXPECT_FALSE(ToolUtils::CanClick("k", 1));  // exactly 1 s: not yet
    Frames(1, 0.01f);
    EXPECT_TRUE(ToolUtils::CanClick("k", 1));
}

TEST_F(ServicesTest, TextFormsAndFileNames) {
    EXPECT_EQ(ToolUtils::ParsePositionString("(1.5,2)"), Vec2(1.5f, 2));
    EXPECT_EQ(ToolUtils::ParsePositionString("(12)"), Vec2(0));
    EXPECT_EQ(ToolUtils::ParsePositionString(",3)"), Vec2(0));
    EXPECT_EQ(ToolUtils::ParseVector2String("(1.5, 2)"), Vec2(1.5f, 2));
    EXPECT_EQ(ToolUtils::ParseVector3String("(1, 2, 3)"), Vec3(1, 2, 3));
    EXPECT_EQ(ToolUtils::ParseVector3String("(1, x, 3)"), Vec3(1, 0, 3));
    EXPECT_EQ(ToolUtils::CreateFileList("f", 3, ".png", 1, 2),
              (std::vector<std::string>{"f01.png", "f02.png", "f03.png"}));
    EXPECT_EQ(ToolUtils::CreateFileList("f", 3, ".png", 0, 2).size(), 4u);
    EXPECT_EQ(ToolUtils::Md5("abc"), "900150983CD24FB0D6963F7D28E17F72");
    EXPECT_EQ(ToolUtils::GetWritableFolderPath("../escape"), "");
}

}  // namespace
}  // namespace fwtest
