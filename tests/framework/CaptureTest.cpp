/*
 * Runs the ToolUtils screenshot calls end to end: a camera or a picture file becomes the last
 * capture, which can then be watermarked and saved to the photo album or the data folder.
 * CaptureTest opens a 160x120 headless display, pins the clock and installs a text-recording
 * bubble, so sizes, file names and messages can be predicted. CaptureFileTest adds a data path and
 * a small source picture. ToolUtils holds the last capture between calls, so a capture has to
 * precede the save that uses it, and TearDown releases it. Tests that need real pixels skip
 * themselves when the display is null.
 */
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>

#include "FrameworkFixture.h"
#include "engine/core/Application.h"
#include "engine/render/Render.h"
#include "engine/ui/UI.h"
#include "framework/media/ScreenFade.h"
#include "framework/util/ToolUtils.h"
#include "game_model/GameManager.h"

using namespace engine;
namespace fs = std::filesystem;

namespace fwtest {
namespace {

// Keeps the latest text handed to Show and ignores the other arguments. An empty text therefore
// means that no message has been shown since SetUp.
class Bubble : public game_model::HintBubble {
    ENGINE_COMPONENT(Bubble, game_model::HintBubble)
public:
    std::string text;
    void Show(const std::string& t, float, bool) override { text = t; }
};

class CaptureTest : public FrameworkTest {
protected:
    // The base SetUp comes first because it creates the World in which the bubble is made. If the
    // display cannot be opened, the fatal assertion keeps the test body from running, but TearDown
    // still runs.
    void SetUp() override {
        FrameworkTest::SetUp();
        DisplayOptions o;
        o.width = 160;
        o.height = 120;
        o.headless = true;
        ASSERT_TRUE(Display::Open(o));
        Display::Resize(160, 120);
        // With this fixed moment the album name is 12-18-2026-2-10-15-AM and the data folder name
        // is 20261218021015, however long a test takes.
        Clock::Set(Stamp(2026, 12, 18, 2, 10, 15));
        mBubble = GameObject::Create("Bubble")->AddComponent<Bubble>();
        // GameManager outlives the test's world, so TearDown has to clear this pointer before the
        // world and the bubble in it go. English is set because the tests compare whole message
        // texts.
        game_model::GameManager::Instance().mDialogBox = mBubble;
        game_model::GameManager::Instance().mGameLanguage = game_model::GAME_LANGUAGE::ENGLISH;
    }
    // Runs in the reverse order of SetUp: the bubble pointer and the capture are let go while the
    // world still exists, then the base destroys the world and deletes the folder.
    void TearDown() override {
        game_model::GameManager::Instance().mDialogBox = nullptr;
        ToolUtils::ReleaseLastScreenshot();
        Clock::Reset();
        FrameworkTest::TearDown();
    }
    // Takes calendar numbers and shifts them to what std::tm counts: years from 1900 and months
    // from zero, so 2026 and 12 become 126 and 11. Weekday and day of the year stay zero.
    static std::tm Stamp(int y, int mo, int d, int h, int mi, int s) {
        std::tm t{};
        t.tm_year = y - 1900;
        t.tm_mon = mo - 1;
        t.tm_mday = d;
        t.tm_hour = h;
        t.tm_min = mi;
        t.tm_sec = s;
        return t;
    }
    Bubble* mBubble = nullptr;
};

TEST_F(CaptureTest, AlbumFileNameComesFromTheClockOnly) {
    EXPECT_EQ(PhotoAlbum::FileNameFromClock(), "12-18-2026-2-10-15-AM");
    // Names with separators or dots are refused, so nothing can reach outside the album.
    const Image img(4, 4, Color::Red());
    for (const char* bad : {"../x", "a/b", "a b", "..", "", "x.jpg"})
        EXPECT_FALSE(PhotoAlbum::Save(img, bad, ".png").ok) << bad;
    // A missing folder and an empty one both pass. The exists check has to come first, because
    // is_empty throws for a path that is not there.
    EXPECT_FALSE(fs::exists(PhotoAlbum::Folder()) && !fs::is_empty(PhotoAlbum::Folder()));
}

// Follows one photo all the way: capture, watermark over several frames, album save, and reading
// the file back. The two cameras use separate layer masks, so the photo camera does not draw the
// UI objects on layer 5.
TEST_F(CaptureTest, WatermarkedPhotoLandsInTheAlbumNamedByDateAndTime) {
    if (Display::IsNull()) GTEST_SKIP() << "no OpenGL on this machine";
    GameObject* camGo = GameObject::Create("Main Camera");
    camGo->SetTag("MainCamera");
    auto* cam = camGo->AddComponent<Camera>();
    cam->ClearFlags = CameraClearFlags::SolidColor;
    cam->BackgroundColor = Color(0, 0, 1, 1);
    cam->CullingMask = 1u;  // the yard only

    // A UI camera over a watermark template: the capture shown in "Texture", plus a red mark.
    GameObject* uiRoot = GameObject::Create("UI Root");
    uiRoot->SetLayer(5);
    uiRoot->AddComponent<UIRoot>();
    GameObject* uiCamGo = GameObject::Create("Camera", &uiRoot->GetTransform());
    uiCamGo->SetLayer(5);
    auto* uiCam = uiCamGo->AddComponent<Camera>();
    uiCam->Orthographic = true;
    uiCam->OrthographicSize = 1;
    // Clearing depth alone keeps the colours already drawn, so the UI lies over the other camera's
    // picture instead of replacing it.
    uiCam->ClearFlags = CameraClearFlags::Depth;
    uiCam->CullingMask = 1u << 5;
    // This depth must come back after the watermark step, which moves the camera to -10 in the
    // meantime.
    uiCam->Depth = 1;
    uiCamGo->AddComponent<UICamera>();
    GameObject* mark = GameObject::Create("SnapshotWaterMark", &uiRoot->GetTransform());
    mark->SetLayer(5);
    GameObject* tex = GameObject::Create("Texture", &mark->GetTransform());
    tex->SetLayer(5);
    tex->AddComponent<UITexture>();
    // The template starts hidden, so the later checks can tell that the watermark call shows it
    // and that the finished job hides it again.
    mark->SetActive(false);
    Frames(1);

    ASSERT_NE(ToolUtils::CaptureScreen(cam, false, -1), nullptr);
    EXPECT_EQ(ToolUtils::GetLastScreenshotTexture2D()->Width(), 160);
    EXPECT_EQ(ToolUtils::GetLastScreenshotTexture2D()->Format(), TextureFormat::RGB24);
    bool over = false;
    // The call only starts the job: it shows the template and changes the camera depth at once,
    // while the callback comes some frames later.
    ToolUtils::AppendWatermarkTemplate(
        mark, [&](std::shared_ptr<Texture>) { over = true; }, 0.1f, -10);
    EXPECT_TRUE(mark->ActiveSelf());
    EXPECT_EQ(uiCam->Depth, -10);
    // At 0.03 s a frame, a wait of 0.1 s is down to 0.01 after three steps and -0.02 after the
    // fourth. The limit of 20 frames ends the loop if the callback never comes.
    int frames = 0;
    while (!over && frames < 20) {
        Frames(1, 0.03f);
        ++frames;
    }
    EXPECT_EQ(frames, 5);  // the fourth after-frame call takes the wait below zero
    EXPECT_FALSE(mark->ActiveSelf());
    EXPECT_EQ(uiCam->Depth, 1);

    // The text passed here does not appear in the file name, which is built from the pinned clock.
    ToolUtils::SaveLastScreenshotToSystemAlbum("Zumbrel");
    const fs::path file = PhotoAlbum::Folder() / "12-18-2026-2-10-15-AM.jpg";
    ASSERT_TRUE(fs::exists(file));
    EXPECT_EQ(mBubble->text, "Saved to album successfully!!");
    const auto img = Image::LoadFile(file.string());
    ASSERT_TRUE(img.has_value());
    EXPECT_EQ(img->width, 160);
    // The centre of a 160x120 picture. JPEG is lossy, so the blue background is checked against a
    // threshold and not for exactly 1.
    const Color c = img->GetPixel(80, 60);
    EXPECT_GT(c.b, 0.8f);
    // A second photo in the same second keeps the first.
    ToolUtils::SaveLastScreenshotToSystemAlbum("Zumbrel");
    // The clock has not moved, so both saves start from the same name, and the suffix -2 keeps the
    // first file from being overwritten.
    EXPECT_TRUE(fs::exists(PhotoAlbum::Folder() / "12-18-2026-2-10-15-AM-2.jpg"));
}

TEST_F(CaptureTest, AlbumFailureIsReportedAsFailure) {
    if (Display::IsNull()) GTEST_SKIP() << "no OpenGL on this machine";
    GameObject* camGo = GameObject::Create("Main Camera");
    camGo->SetTag("MainCamera");
    camGo->AddComponent<Camera>();
    // This overload is given no camera, which is why the test tags one as MainCamera first.
    ASSERT_NE(ToolUtils::CaptureScreen(false, -1), nullptr);
    // The album folder's place is taken by a file: the save cannot complete.
    fs::create_directories(PhotoAlbum::Folder().parent_path());
    { std::ofstream(PhotoAlbum::Folder()) << "not a folder"; }
    LogCapture log;
    ToolUtils::SaveLastScreenshotToSystemAlbum("Zumbrel");
    EXPECT_EQ(mBubble->text, "The photo could not be saved.");
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Photo not saved"));
}

// Without a capture the album save shows neither a success nor a failure message. The watermark
// call logs an error even with a null template and callback, and leaves its request flag false.
TEST_F(CaptureTest, NothingHappensWithoutACapture) {
    ToolUtils::SaveLastScreenshotToSystemAlbum("Zumbrel");
    EXPECT_EQ(mBubble->text, "");
    LogCapture log;
    ToolUtils::AppendWatermarkTemplate(nullptr, nullptr, 0.1f, -10);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Please use CaptureScreen before call me!"));
    EXPECT_FALSE(ToolUtils::WatermarkInfo().NeedAppendWatermark);
}

// FadeOut runs from opaque to clear and FadeIn from clear to opaque. With time 0 the end alpha is
// there after the first frame (0 and 1) and the callback follows in the second; with 0.5 s FadeOut
// is still opaque after its first frame.
TEST_F(CaptureTest, ScreenFadeModesAndCallbackTiming) {
    struct Case {
        ScreenFade::FadeMode mode;
        float time, wait;
        float alpha;
        int callbackFrame;  // frame (1 = the cover's first) whose end has seen the callback
    };
    const Case cases[] = {{ScreenFade::FadeMode::FadeOut, 0.5f, 0, 1, 1},
                          {ScreenFade::FadeMode::FadeIn, 0, 0, 1, 2},
                          {ScreenFade::FadeMode::FadeOut, 0, 0, 0, 2}};
    for (const Case& c : cases) {
        // The callback copies the current frame number into calledAt. A call made inside
        // ShowScreenFade itself would store 0 and so match no row of the table.
        int calledAt = 0, frame = 0;
        ScreenFade* fade = ScreenFade::ShowScreenFade(
            c.mode, Color(0, 0, 0, 1), c.time, [&](ScreenFade&) { calledAt = frame; }, 100);
        ASSERT_NE(fade, nullptr);
        frame = 1;
        Frames(1);
        EXPECT_FLOAT_EQ(fade->CoverColor().a, c.alpha);
        EXPECT_EQ(fade->CoverScale(), Vec3(20, 20, 1));
        frame = 2;
        Frames(1);
        EXPECT_EQ(calledAt, c.callbackFrame);
        // The extra frame lets the released cover go before the next case puts up its own.
        fade->Release();
        Frames(1);
    }
}

// Captures that come from a picture file, and where a capture may be written.
class CaptureFileTest : public CaptureTest {
protected:
    void SetUp() override {
        CaptureTest::SetUp();
        Application::SetPersistentDataPath((mDir / "data").string());
        mPicture = mDir / "in" / "pup.png";
        fs::create_directories(mPicture.parent_path());
        // Width and height differ, so a mix-up of the two would show in the size checks.
        Image img(4, 3, Color::Red());
        img.SetPixel(0, 0, Color::Green());
        ASSERT_TRUE(img.SavePng(mPicture.string()));
    }
    void TearDown() override {
        Application::SetPersistentDataPath("");
        CaptureTest::TearDown();
    }
    // Reads in binary mode so that nothing is translated. A file that cannot be opened gives an
    // empty string, which never equals the bytes of the real picture.
    static std::string Bytes(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // Resolves links in the existing part of the path. Without this, a temporary folder reached
    // through a link would not compare equal to the resolved paths the save calls return.
    fs::path Data() const { return fs::weakly_canonical(mDir / "data"); }
    fs::path mPicture;
};

TEST_F(CaptureFileTest, APictureFileBecomesTheCaptureAndSavesAsACopy) {
    for (const std::string& path : {mPicture.string(), "file://" + mPicture.string()}) {
        SCOPED_TRACE(path);
        const std::shared_ptr<Texture> tex = ToolUtils::CaptureScreenFromFile(path);
        ASSERT_NE(tex, nullptr);
        EXPECT_EQ(tex, ToolUtils::GetLastScreenshotTexture2D());
        EXPECT_EQ(tex->Width(), 4);
        EXPECT_EQ(tex->Height(), 3);
        const std::string saved = ToolUtils::SaveLastScreenshot(false);
        EXPECT_EQ(fs::path(saved), Data() / "screenshot.png");
        // Equal bytes show that the source file is copied and not encoded anew. On the second pass
        // screenshot.png already exists, so the save also has to accept an existing target.
        EXPECT_EQ(Bytes(saved), Bytes(mPicture)) << "a copy of the file";
    }
    // No album save from a file: the album takes screen captures only.
    ToolUtils::SaveLastScreenshotToSystemAlbum("Zumbrel");
    EXPECT_EQ(mBubble->text, "");
}

TEST_F(CaptureFileTest, SourcesThatAreNoPictureGiveNothing) {
    { std::ofstream(mDir / "in" / "notes.png") << "not a picture"; }
    fs::create_directories(mDir / "in" / "folder.png");
    // Opening a pipe for reading normally blocks until somebody opens it for writing. A loader
    // that did so here would hang the test instead of returning null.
    const std::string fifo = (mDir / "in" / "pipe.png").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    {
        std::ofstream big(mDir / "in" / "big.png", std::ios::binary);
        // Seeking to the limit and writing one byte makes the file exactly one byte larger than
        // the limit, without writing all the data before it.
        big.seekp(ToolUtils::kCaptureFromFileMaxBytes);
        big.put('x');
    }
    for (const fs::path& bad :
         {mDir / "in" / "missing.png", mDir / "in" / "notes.png", mDir / "in" / "folder.png",
          fs::path(fifo), mDir / "in" / "big.png"}) {
        SCOPED_TRACE(bad.string());
        // Each round begins with a good capture, so the null texture checked below proves that a
        // failed load also drops the previous picture.
        ASSERT_NE(ToolUtils::CaptureScreenFromFile(mPicture.string()), nullptr);
        LogCapture log;
        EXPECT_EQ(ToolUtils::CaptureScreenFromFile(bad.string()), nullptr);
        EXPECT_TRUE(log.Contains(LogLevel::Warning, "CaptureScreenFromFile"));
        EXPECT_EQ(ToolUtils::GetLastScreenshotTexture2D(), nullptr)
            << "the old capture is released";
        EXPECT_EQ(ToolUtils::SaveLastScreenshot(false), "");
        EXPECT_FALSE(fs::exists(Data() / "screenshot.png"));
    }
}

// An address is fetched like every web read of the game: plain http only, and a server that
// never answers is given up at the time limit.
TEST_F(CaptureFileTest, AddressesAreFetchedWithinTheTimeLimit) {
    // The socket listens but nothing ever accepts. The kernel still completes the connection from
    // its backlog, so the client connects and then waits for a reply that never comes. No port is
    // set, so the system picks a free one and getsockname reads it back.
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(listen(fd, 1), 0);
    ASSERT_EQ(getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len), 0);
    const std::string silent =
        "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/p.png";
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(ToolUtils::CaptureScreenFromFile(silent), nullptr);
    const double took =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The lower bound shows that the call really waited for an answer, the upper one that it gave
    // up. steady_clock is used because the engine's Clock is pinned in these tests.
    EXPECT_GE(took, 2.5);
    EXPECT_LT(took, 4.5);
    close(fd);
    LogCapture log;
    EXPECT_EQ(ToolUtils::CaptureScreenFromFile("https://127.0.0.1:1/p.png"), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "CaptureScreenFromFile"));
}

TEST_F(CaptureFileTest, WritesStayInsideTheDataAndAlbumFolders) {
    ASSERT_NE(ToolUtils::CaptureScreenFromFile(mPicture.string()), nullptr);
    fs::create_directories(PhotoAlbum::Folder());
    fs::create_directories(mDir / "data" / "taken");
    // A path through this link looks as if it stayed under the data folder but leads to the
    // picture folder, so checking the text of the path alone would let it pass.
    fs::create_directory_symlink(mDir / "in", mDir / "data" / "out");
    struct Case {
        std::string path;
        fs::path written;  // empty: refused
    };
    // The photos folder does not exist yet, so the second row also needs the save to create it.
    // The refused rows cover climbing out with dots, absolute paths outside, the link, a folder as
    // target and an empty path.
    const Case cases[] = {
        {"shot.png", Data() / "shot.png"},
        {"photos/shot.png", Data() / "photos" / "shot.png"},
        {(mDir / "data" / "abs.png").string(), Data() / "abs.png"},
        {(PhotoAlbum::Folder() / "pup.png").string(),
         fs::weakly_canonical(PhotoAlbum::Folder()) / "pup.png"},
        {"../escape.png", {}},
        {"photos/../../escape.png", {}},
        {(mDir / "escape.png").string(), {}},
        {(mDir / "data" / ".." / "escape.png").string(), {}},
        {"out/through-link.png", {}},
        {"taken", {}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        LogCapture log;
        const bool ok = ToolUtils::SaveLastScreenshot(c.path, false);
        EXPECT_EQ(ok, !c.written.empty());
        if (ok) {
            EXPECT_EQ(Bytes(c.written), Bytes(mPicture));
        } else {
            EXPECT_TRUE(log.Contains(LogLevel::Error, "SaveLastScreenshot"));
        }
    }
    // Return values alone would not reveal a stray write. The refused rows with dots all resolve
    // to escape.png directly under mDir, so that one place is checked for them.
    EXPECT_FALSE(fs::exists(mDir / "escape.png"));
    EXPECT_FALSE(fs::exists(mDir / "in" / "through-link.png"));
    EXPECT_TRUE(fs::is_directory(mDir / "data" / "taken"));
}

// The first half needs no display and runs before the skip: with no capture the callback is still
// called once, with an empty path, so a caller waiting for it gets an answer.
TEST_F(CaptureFileTest, ScreenCaptureSavesAsPngNamedByTheClock) {
    std::vector<std::string> called;
    ToolUtils::SaveScreenshotToApplication([&](const std::string& p) { called.push_back(p); });
    EXPECT_EQ(called, std::vector<std::string>{""}) << "no capture, nothing written";
    EXPECT_EQ(ToolUtils::SaveLastScreenshot(true), "");

    if (Display::IsNull()) GTEST_SKIP() << "no OpenGL on this machine";
    GameObject* camGo = GameObject::Create("Main Camera");
    camGo->SetTag("MainCamera");
    auto* cam = camGo->AddComponent<Camera>();
    cam->ClearFlags = CameraClearFlags::SolidColor;
    cam->BackgroundColor = Color(0, 0, 1, 1);
    ASSERT_NE(ToolUtils::CaptureScreen(false, -1), nullptr);
    called.clear();
    ToolUtils::SaveScreenshotToApplication([&](const std::string& p) { called.push_back(p); });
    ASSERT_EQ(called.size(), 1u);
    // Here the date parts run from year to second and are padded with zeros, unlike the album
    // name: hour 2 is written 02.
    EXPECT_EQ(fs::path(called[0]), Data() / "20261218021015.png");
    const auto img = Image::LoadFile(called[0]);
    ASSERT_TRUE(img.has_value());
    EXPECT_EQ(img->width, 160);
    EXPECT_EQ(img->height, 120);
    EXPECT_GT(img->GetPixel(80, 60).b, 0.8f);
}

}  // namespace
}  // namespace fwtest
