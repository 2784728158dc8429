/*
 * Exercises the service helpers around the game: the local game service, opening links, click
 * throttling, text parsing and digests, plain http reads and ray hits on world points. Outside
 * effects are caught instead of carried out: a recording spawner takes the place of starting a
 * program, a loopback server answers the web reads, and LogCapture collects the messages.
 * GameCenterManager and UrlOpener keep their hooks beyond a single test, so a test that installs a
 * hook capturing its own locals has to clear it before it returns.
 */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include "FrameworkFixture.h"
#include "engine/physics/Physics.h"
#include "engine/render/Render.h"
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
        // While signed out the calls are silent no-ops: no score kept, no screen shown and not one
        // log line. The inner scope ends this capture before the signed-in half begins.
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
    // The manager outlives the test, and the callback refers to the local counter, so leaving it
    // set would let a later call write to a dead variable.
    gc.OnShowScreen = nullptr;
}

TEST_F(ServicesTest, UrlOpenerTakesOnlyWebAddressesAndNeverAShell) {
    std::vector<std::vector<std::string>> spawned;
    // Records the argument list and reports success, so no browser starts and the test can see
    // exactly what would have been run.
    UrlOpener::SetSpawner([&](const std::vector<std::string>& argv) {
        spawned.push_back(argv);
        return true;
    });
    // The rows cover foreign schemes, an empty host, blanks and line breaks, text before the
    // scheme and an empty address. A leading dash matters because a program could read such an
    // argument as an option.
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
    // Shell characters such as ; and $() are accepted, because the address travels as a single
    // argument and no shell reads it. The next call shows that the scheme may be in capitals.
    const std::string ok = "https://example.com/app?id=1&x=$(id);`id`";
    EXPECT_TRUE(ToolUtils::OpenURL(ok));
    EXPECT_TRUE(ToolUtils::OpenURL("HTTP://Example.com"));
    ASSERT_EQ(spawned.size(), 2u);
    // The address is one argument of xdg-open, never a command line for a shell.
    EXPECT_EQ(spawned[0], (std::vector<std::string>{"xdg-open", ok}));
    // The spawner refers to the local list above and must not outlive it.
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

// The limit is strict: after 0.5 s and after exactly 1 s the click is refused, at 1.01 s it
// passes. Had a refused click restarted the interval, the last call would come only 0.01 s after
// the previous one and fail.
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
    // A position needs both numbers: with the comma or the first number missing the result is
    // zero. When one part is present but unreadable, only that part becomes 0 and the others are
    // kept.
    EXPECT_EQ(ToolUtils::ParsePositionString("(1.5,2)"), Vec2(1.5f, 2));
    EXPECT_EQ(ToolUtils::ParsePositionString("(12)"), Vec2(0));
    EXPECT_EQ(ToolUtils::ParsePositionString(",3)"), Vec2(0));
    EXPECT_EQ(ToolUtils::ParseVector2String("(1.5, 2)"), Vec2(1.5f, 2));
    EXPECT_EQ(ToolUtils::ParseVector3String("(1, 2, 3)"), Vec3(1, 2, 3));
    EXPECT_EQ(ToolUtils::ParseVector3String("(1, x, 3)"), Vec3(1, 0, 3));
    // A number followed by anything else is no number either.
    EXPECT_EQ(ToolUtils::ParsePositionString("(1.5x,2)"), Vec2(0, 2));
    EXPECT_EQ(ToolUtils::ParseVector2String("(1.5, 2 y)"), Vec2(1.5f, 0));
    // The count is really the last index, and both ends are included: starting at 1 gives three
    // names, starting at 0 gives four. The final argument is the number of digits.
    EXPECT_EQ(ToolUtils::CreateFileList("f", 3, ".png", 1, 2),
              (std::vector<std::string>{"f01.png", "f02.png", "f03.png"}));
    EXPECT_EQ(ToolUtils::CreateFileList("f", 3, ".png", 0, 2).size(), 4u);
    EXPECT_EQ(ToolUtils::Md5("abc"), "900150983CD24FB0D6963F7D28E17F72");
    // The digest is of the UTF-8 bytes, so texts that differ only outside ASCII differ.
    const struct {
        // Some literals below are split before the letter b, because b is a hex digit and would
        // otherwise be read as part of the preceding escape.
        const char* text;
        const char* md5;
    } md5Cases[] = {
        {"\xc3\xa9", "66DDCD97CFDEABB2F6FB8A999B4BC76F"},
        {"\xf0\x9f\x90\xb6", "BE0F7766D0C41A4386D47E18E8B91E15"},
        {"a\xe4\xb8\xad"
         "b",
         "AE0ADCD4DFFC769765A61EBE8B52CC0F"},
        {"a\xe4\xb8\x96"
         "b",
         "4264AC1E1D1BE7BBA970AE5B0FB329B4"},
        {"a?b", "0166D849F21A9D699D896EA2A79A375F"},
    };
    for (const auto& c : md5Cases) EXPECT_EQ(ToolUtils::Md5(c.text), c.md5) << c.text;
    EXPECT_EQ(ToolUtils::GetWritableFolderPath("../escape"), "");
}

// The copy owns its memory. ReleaseAnsi frees it early and leaves the handle null, and a null
// pointer reads back as empty text.
TEST_F(ServicesTest, NativeTextCopiesRoundTripAndFreeThemselves) {
    ToolUtils::AnsiString copy = ToolUtils::CreateAnsi("Pup \xc3\xa9");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(ToolUtils::AnsiToStr(copy.get()), "Pup \xc3\xa9");
    ToolUtils::ReleaseAnsi(copy);
    EXPECT_EQ(copy, nullptr);
    EXPECT_EQ(ToolUtils::AnsiToStr(nullptr), "");
    // The temporary copy lives until the end of the full expression, so the raw pointer stays
    // valid while AnsiToStr reads it.
    EXPECT_EQ(ToolUtils::AnsiToStr(ToolUtils::CreateAnsi("").get()), "");
}

// A one-shot server on the loopback that answers the first request with `reply`.
class OneShotServer {
public:
    // The socket is already listening when the constructor returns, so a client can connect before
    // the thread reaches accept. If any setup step fails, no thread starts and the address stays
    // empty, which a test should check first.
    explicit OneShotServer(std::string reply) {
        mFd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        if (mFd < 0 || bind(mFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
            listen(mFd, 1) != 0 || getsockname(mFd, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
            return;
        timeval wait{3, 0};  // accept gives up rather than hang the test
        setsockopt(mFd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        mUrl = "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/notes.txt";
        mThread = std::thread([this, reply = std::move(reply)] {
            const int c = accept(mFd, nullptr, nullptr);
            if (c < 0) return;
            // The request is read although its content does not matter: closing a socket with
            // unread data can reset the connection and lose the reply.
            char buf[1024];
            (void)recv(c, buf, sizeof buf, 0);
            // MSG_NOSIGNAL turns a client that has already gone into a plain error; otherwise
            // SIGPIPE could end the test program.
            send(c, reply.data(), reply.size(), MSG_NOSIGNAL);
            // The replies carry no Content-Length, so closing the connection is what marks the end
            // of the body.
            close(c);
        });
    }
    ~OneShotServer() {
        // The thread still uses mFd in accept, so it has to finish before the socket is closed.
        if (mThread.joinable()) mThread.join();
        if (mFd >= 0) close(mFd);
    }
    const std::string& Url() const { return mUrl; }

private:
    int mFd = -1;
    std::string mUrl;
    std::thread mThread;
};

TEST_F(ServicesTest, ReadFileAllTextFetchesWebAddressesOverPlainHttpOnly) {
    {
        OneShotServer server("HTTP/1.0 200 OK\r\n\r\nhello pups");
        ASSERT_FALSE(server.Url().empty());
        EXPECT_EQ(ToolUtils::ReadFileAllText(server.Url()), "hello pups");
    }
    {
        OneShotServer server("HTTP/1.0 404 Not Found\r\n\r\nmissing");
        LogCapture log;
        // The body of an error reply is discarded, so the caller gets an empty text and the status
        // appears only in the log.
        EXPECT_EQ(ToolUtils::ReadFileAllText(server.Url()), "");
        EXPECT_TRUE(log.Contains(LogLevel::Warning, "http status 404"));
    }
    const struct {
        const char* url;
        const char* why;
    } refused[] = {
        {"https://127.0.0.1:1/x", "no TLS"},
        {"ftp://127.0.0.1/x", "only http://"},
        {"http://127.0.0.1/a b", "bad character"},
    };
    for (const auto& r : refused) {
        LogCapture log;
        EXPECT_EQ(ToolUtils::ReadFileAllText(r.url), "") << r.url;
        EXPECT_TRUE(log.Contains(LogLevel::Warning, r.why)) << r.url;
    }
}

// Both boxes lie on the ray from the camera to the target, at 5 and 10. With the last argument
// false only the nearest hit counts, so back is not found; with true the search goes on behind
// front.
TEST_F(ServicesTest, WorldPointHitTestsWithoutACameraUseTheMainOne) {
    GameObject* camGo = GameObject::Create("Main Camera");
    camGo->SetTag("MainCamera");
    camGo->AddComponent<Camera>();
    GameObject* front = GameObject::Create("Front");
    front->GetTransform().SetPosition({0, 0, 5});
    front->AddComponent<BoxCollider>();
    GameObject* back = GameObject::Create("Back");
    back->GetTransform().SetPosition({0, 0, 10});
    back->AddComponent<BoxCollider>();
    Frames(1);

    const Vec3 target(0, 0, 10);
    RaycastHit hit;
    EXPECT_FALSE(ToolUtils::IsWorldPointHitGameObject(target, back, hit, false));
    ASSERT_NE(hit.collider, nullptr);
    EXPECT_EQ(&hit.collider->GetGameObject(), front) << "the nearest hit is handed back";
    EXPECT_TRUE(ToolUtils::IsWorldPointHitGameObject(target, back, hit, true));
    EXPECT_EQ(&hit.collider->GetGameObject(), back);
    EXPECT_TRUE(ToolUtils::IsWorldPointHitGameObject(target, front, false));

    camGo->SetTag("Untagged");
    EXPECT_FALSE(ToolUtils::IsWorldPointHitGameObject(target, front, hit, true));
    // With no main camera the call fails and also clears the hit, which still held the back box
    // from earlier.
    EXPECT_EQ(hit.collider, nullptr);
}

TEST_F(ServicesTest, GameServiceListsEachLoadedEntry) {
    GameCenterManager& gc = GameCenterManager::Instance();
    LogCapture log;
    gc.HandleAuthenticated(true);
    gc.HandleAchievementsLoaded({"first-walk", "ten-gems"});
    gc.HandleAchievementDescriptionsLoaded({"Walk a puppy"});
    std::vector<std::string> texts;
    for (const auto& l : log.Lines()) texts.push_back(l.text);
    // The two handlers log exactly five lines: a header with two achievements, then a header with
    // one description. Whatever comes before them belongs to the sign-in.
    const std::vector<std::string> tail(texts.end() - 5, texts.end());
    EXPECT_EQ(tail, (std::vector<std::string>{
                        "* HandleAchievementsLoaded", "* achievement = first-walk",
                        "* achievement = ten-gems", "*** HandleAchievementDescriptionsLoaded",
                        "* achievementDescription = Walk a puppy"}));
    // The local service has empty lists: the sign-in logs both headers and no entry.
    const std::vector<std::string> signIn(texts.begin(), texts.end() - 5);
    // Signing in must not write the player's name or id to the log.
    for (const std::string& line : signIn) {
        EXPECT_EQ(line.find(LocalGameService::UserName()), std::string::npos) << line;
        EXPECT_EQ(line.find(LocalGameService::UserId()), std::string::npos) << line;
        EXPECT_EQ(line.find("User"), std::string::npos) << line;
    }
    EXPECT_EQ(std::count(signIn.begin(), signIn.end(), "* HandleAchievementsLoaded"), 1);
    EXPECT_EQ(std::count(signIn.begin(), signIn.end(), "*** HandleAchievementDescriptionsLoaded"),
              1);
}

}  // namespace
}  // namespace fwtest
