// Photos from a page, played headless with the real snapshot and watermark templates: the
// capture page "TestCapture" shoots itself once loaded; its corner menu shoots on demand.
#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "engine/audio/Audio.h"
#include "engine/render/Render.h"
#include "engine/scene/SceneModule.h"
#include "engine/ui/UI.h"
#include "framework/media/BaseSnapshot.h"
#include "framework/media/PhotoAlbum.h"
#include "framework/media/Sound2D.h"
#include "framework/util/ToolUtils.h"
#include "game_model/GameManager.h"
#include "tests/e2e/framework/SwitchPages.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kFrame = "UI Root/Snapshot/SnapshotBg";
constexpr const char* kMask = "UI Root/Snapshot/MaskTexture";
constexpr const char* kPicture = "UI Root/Snapshot/SnapshotBg/SnapshotTexture";
constexpr int kScreenW = 1280, kScreenH = 720;
// The scene's yard colour, and the badge's paw and plate (UI/Base/Atlas/Snapshot): the badge
// sits 20 px in from the bottom-right corner, 300 x 84 px.
const engine::Color kYard = engine::Color(0x2e / 255.0f, 0x7d / 255.0f, 0x32 / 255.0f);
const engine::Color kPaw = engine::Color(0x6d / 255.0f, 0x4c / 255.0f, 0x41 / 255.0f);
const engine::Color kPlate = engine::Color(0xff / 255.0f, 0xfa / 255.0f, 0xf0 / 255.0f);
constexpr int kBadgeLeft = kScreenW - 20 - 300, kBadgeBottom = 20;

bool Near(const engine::Color& a, const engine::Color& b, float tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

// Where a photo must show what: (x, y) from the bottom-left of the screen.
struct Probe {
    const char* what;
    int x, y;
    engine::Color color;
};
const Probe kProbes[] = {
    {"the yard in the middle", kScreenW / 2, kScreenH / 2, kYard},
    {"the yard in the top-left corner", 10, kScreenH - 10, kYard},
    {"the yard beside the badge", kBadgeLeft - 10, kBadgeBottom + 40, kYard},
    {"the paw's pad", kBadgeLeft + 39, kBadgeBottom + 30, kPaw},
    {"the plate between paw and name", kBadgeLeft + 71, kBadgeBottom + 42, kPlate},
};

class PhotoRun : public SwitchHost {
protected:
    void SetUp() override {
        SwitchHost::SetUp();
        PhotoAlbum::SetFolder(mRoot / "pictures" / "PuppyYard");
    }
    void TearDown() override {
        ToolUtils::ReleaseLastScreenshot();
        PhotoAlbum::SetFolder({});
        SwitchHost::TearDown();
    }
    engine::TestHost& StartCapturePage() {
        engine::HostOptions o;
        o.clock = "2026-12-18 02:10:15";
        mHost.reset();
        engine::PrefStore::ResetDefault();
        o.dataDir = (mRoot / "data").string();
        o.assets = (mRoot / "assets").string();
        mHost = std::make_unique<engine::TestHost>(o, "TestCapture");
        EXPECT_TRUE(mHost->Ok()) << mHost->Error();
        return *mHost;
    }
    bool Active(const char* path) const {
        engine::GameObject* go = mHost->Find(path);
        return go != nullptr && go->ActiveInHierarchy();
    }
    // Frames until the frame shows a photo; records the cover and the shutter sounds.
    bool RunUntilShown(float seconds = 3) {
        for (int i = 0; i < int(seconds * 60); ++i) {
            mHost->Frames(1);
            if (mHost->Find("_CameraScreenFade(Clone)")) {
                sawCover = true;
                maskUnderCover = Active(kMask);
                frameUnderCover = Active(kFrame);
            }
            if (Sound2D* s = Sound2D::Instance())
                s->MusicSource()->ForEachVoice(
                    [this](uint64_t id, uint32_t, const std::shared_ptr<engine::AudioClip>& clip,
                           double, float, bool) {
                        if (clip && clip->Name() == "camera") shutters.insert(id);
                    });
            if (Active(kFrame)) return true;
        }
        return false;
    }
    std::shared_ptr<engine::Texture> Photo() const {
        auto* pic = mHost->Find(kPicture)->GetComponent<engine::UITexture>();
        return pic->GetTexture();
    }
    PBase* CapturePage() const { return mHost->Find("Page")->GetComponent<PBase>(); }

    bool sawCover = false, maskUnderCover = false, frameUnderCover = true;
    std::set<uint64_t> shutters;
};

TEST_F(PhotoRun, TheCapturePageShowsAWatermarkedPhotoAndSavesItToTheAlbum) {
    auto& host = StartCapturePage();
    EXPECT_FALSE(Active(kFrame)) << "the frame starts hidden";
    EXPECT_FALSE(Active(kMask));
    ASSERT_TRUE(RunUntilShown());
    EXPECT_TRUE(sawCover) << "a black cover comes first";
    EXPECT_TRUE(maskUnderCover);
    EXPECT_FALSE(frameUnderCover);
    EXPECT_EQ(shutters.size(), 1u);
    EXPECT_FLOAT_EQ(host.Find(kMask)->GetComponent<engine::UITexture>()->Alpha(), 1);
    EXPECT_FALSE(CapturePage()->mEventMask->GetGameObject().ActiveSelf())
        << "the page takes touches again";

    // The picture is the screen-sized capture; the frame takes its aspect, the buttons not.
    const auto photo = Photo();
    ASSERT_NE(photo, nullptr);
    EXPECT_EQ(photo, ToolUtils::GetLastScreenshotTexture2D());
    EXPECT_EQ(photo->Width(), kScreenW);
    EXPECT_EQ(photo->Height(), kScreenH);
    EXPECT_EQ(photo->Format(), engine::TextureFormat::RGB24);
    BaseSnapshot* frame = BaseSnapshot::Current();
    ASSERT_NE(frame, nullptr);
    const float ratio = (float(kScreenW) / kScreenH) /
                        (float(frame->TextureMaxWidth()) / frame->TextureMaxHeight());
    EXPECT_GT(ratio, 1.2f) << "a wide photo in a 4:3 picture widget";
    EXPECT_NEAR(host.Find(kFrame)->GetTransform().LocalScale().x, ratio, 1e-4);
    EXPECT_NEAR(host.Find(std::string(kFrame) + "/ButtonPhotos")->GetTransform().LocalScale().x,
                1 / ratio, 1e-4);
    for (const Probe& p : kProbes)
        EXPECT_TRUE(Near(photo->GetPixel(p.x, p.y), p.color, 0.02f)) << p.what;

    // Share and the second social button leave the frame and the photo as they are; every
    // frame button plays the frame's click.
    struct Stay {
        const char* button;
        const char* logged;
    };
    for (const Stay& c : {Stay{"ButtonTwitter", nullptr}, Stay{"ButtonFaceBook", "NativeShare"}}) {
        SCOPED_TRACE(c.button);
        engine::LogCapture log;
        ASSERT_TRUE(host.Tap(std::string("@") + kFrame + "/" + c.button).Ok());
        host.Frames(2);
        EXPECT_TRUE(Active(kFrame));
        EXPECT_EQ(ToolUtils::GetLastScreenshotTexture2D(), photo);
        bool clicked = false;
        for (const auto& [id, effect] : Sound2D::Instance()->Effects())
            clicked |= effect.Source && effect.Source->Clip() &&
                       effect.Source->Clip()->Name() == "button" && effect.Source->IsPlaying();
        EXPECT_TRUE(clicked);
        if (c.logged) {
            EXPECT_TRUE(log.Contains(c.logged));
        }
    }

    // Saving: a JPEG named by date and time, the hint, and the frame closes.
    engine::LogCapture log;
    ASSERT_TRUE(host.Tap(std::string("@") + kFrame + "/ButtonPhotos").Ok());
    // The host's clock started at 2026-12-18 02:10:15 and runs with the game.
    std::vector<fs::path> files;
    if (fs::is_directory(PhotoAlbum::Folder()))
        for (const auto& entry : fs::directory_iterator(PhotoAlbum::Folder()))
            files.push_back(entry.path());
    ASSERT_EQ(files.size(), 1u);
    const fs::path file = files[0];
    const std::string name = file.filename().string();
    EXPECT_TRUE(name.starts_with("12-18-2026-2-10-1") && name.ends_with("-AM.jpg")) << name;
    EXPECT_EQ(name.find_first_of("/ :"), std::string::npos) << name;
    const auto saved = engine::Image::LoadFile(file.string());
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(saved->width, kScreenW);
    EXPECT_EQ(saved->height, kScreenH);
    for (const Probe& p : kProbes)  // the file's rows run top-down
        EXPECT_TRUE(Near(saved->GetPixel(p.x, kScreenH - 1 - p.y), p.color, 0.08f)) << p.what;
    EXPECT_TRUE(Active("UI Root/Screen_BottomLeft/DialogBox"));
    auto* hint = host.Find("UI Root/Screen_BottomLeft/DialogBox/content/Label");
    EXPECT_EQ(hint->GetComponent<engine::UILabel>()->Text(),
              game_model::GameManager::Instance().GetString(1011));
    EXPECT_FALSE(Active(kFrame));
    EXPECT_FALSE(Active(kMask));
    EXPECT_EQ(ToolUtils::LastCaptureRender(), nullptr) << "closing releases the capture";
    EXPECT_EQ(ToolUtils::GetLastScreenshotTexture2D(), nullptr);
}

TEST_F(PhotoRun, TheCornerMenuCameraShootsOnceForTwoQuickTaps) {
    auto& host = StartCapturePage();
    ASSERT_TRUE(RunUntilShown());
    const std::weak_ptr<engine::RenderTexture> firstTarget = ToolUtils::LastCaptureRender();
    ASSERT_TRUE(host.Tap(std::string("@") + kFrame + "/ButtonClose").Ok());
    EXPECT_FALSE(Active(kFrame));
    EXPECT_TRUE(firstTarget.expired()) << "closing releases the capture";

    shutters.clear();
    sawCover = false;
    ASSERT_TRUE(host.Tap("@UI Root/GameMenu/Menu").Ok());
    host.Seconds(0.5f);
    ASSERT_TRUE(Active("UI Root/GameMenu/Btn_Camera"));
    // A real tap: the open menu's mask must not take the button's touches.
    ASSERT_TRUE(host.Tap("@UI Root/GameMenu/Btn_Camera").Ok());
    host.Frames(2);
    ASSERT_TRUE(CapturePage()->IsInvoking("DoSnapshot"));
    // The menu has closed and the page blocks touches by now, so a second tap within 0.15 s
    // can only be a click already on its way: the wait starts again, still one photo.
    host.Find("UI Root/GameMenu/Btn_Camera")->GetComponent<engine::UIButton>()->OnClick();
    ASSERT_TRUE(RunUntilShown());
    EXPECT_EQ(shutters.size(), 1u);
    EXPECT_TRUE(sawCover);
    EXPECT_NE(ToolUtils::LastCaptureRender(), nullptr) << "a fresh capture";
    for (const Probe& p : kProbes)
        EXPECT_TRUE(Near(Photo()->GetPixel(p.x, p.y), p.color, 0.02f)) << p.what;
    host.Seconds(1);
    EXPECT_EQ(shutters.size(), 1u);

    ASSERT_TRUE(host.Tap(std::string("@") + kFrame + "/ButtonClose").Ok());
    EXPECT_FALSE(Active(kFrame));
    EXPECT_EQ(ToolUtils::LastCaptureRender(), nullptr);
    EXPECT_FALSE(CapturePage()->mEventMask->GetGameObject().ActiveSelf());
}

}  // namespace
