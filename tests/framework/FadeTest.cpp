/*
 * Drives ToolUtils::ShowScene frame by frame and checks that scenes change only under an opaque
 * cover, that refused or repeated requests change nothing, and that the cover really fills and
 * hides the screen. SetUp writes a small asset folder, loads scene A and then listens for loaded
 * scenes, noting the cover's alpha at each load in mLoads. A test starts a switch, ticks until
 * ToolUtils no longer holds a cover, and compares mLoads with the scenes left open. A non-null
 * Fade() is the sign that a switch is still running.
 */
#include <chrono>
#include <fstream>
#include <thread>

#include "FrameworkFixture.h"
#include "engine/render/Display.h"
#include "engine/render/Render.h"
#include "engine/scene/SceneModule.h"
#include "framework/media/ScreenFade.h"
#include "framework/util/ToolUtils.h"

using namespace engine;

namespace fwtest {
namespace {

// Each test runs over its own small game folder: three plain scenes, the blank scene the
// switch may pass through, and the real cover template.
class FadeTest : public FrameworkTest {
protected:
    // The base points Assets at the real asset folder, so the root is changed only after it has
    // run. Scene A is loaded before the listener is added and so never appears in mLoads.
    void SetUp() override {
        FrameworkTest::SetUp();
        mAssets = mDir / "assets";
        std::filesystem::create_directories(mAssets / "scenes");
        std::filesystem::create_directories(mAssets / "resources" / "Prefabs");
        // The raw string pieces close around the name: A.json holds a single object called RootA.
        for (const char* name : {"A", "B", "C", "LoadingBlankScene"})
            std::ofstream(mAssets / "scenes" / (std::string(name) + ".json"))
                << R"({"objects": [{"name": "Root)" << name << R"("}]})";
        std::filesystem::copy_file(std::filesystem::path(PUPPY_ASSET_DIR) / "resources" /
                                       "Prefabs" / "_CameraScreenFade.json",
                                   mAssets / "resources" / "Prefabs" / "_CameraScreenFade.json");
        Assets::SetRoot(mAssets);
        // Kept for TearDown, because the screen size is not part of the world and one test changes
        // it.
        mWidth = Screen::Width();
        mHeight = Screen::Height();
        ASSERT_NE(SceneManager::LoadSceneNow("A"), nullptr);
        mLoadedToken = SceneManager::SceneLoaded().Add([this](Scene& s, LoadSceneMode) {
            ScreenFade* cover = ToolUtils::SharedInstance().Fade();
            mLoads.push_back({s.Name(), cover ? cover->CoverColor().a : -1});
        });
    }
    // The listener captures this fixture, so it must be removed before the fixture goes. The asset
    // root is set back last, as the base has by then deleted the folder it pointed to.
    void TearDown() override {
        SceneManager::SceneLoaded().Remove(mLoadedToken);
        Screen::SetSize(mWidth, mHeight);
        FrameworkTest::TearDown();
        Assets::SetRoot(PUPPY_ASSET_DIR);
    }
    // Scene files are read on a worker thread, so frames wait a little for them.
    void RunUntilIdle(int maxFrames = 600) {
        // The default of 600 frames is 10 s of game time at 1/60 s each, so a switch that hangs
        // ends in a failure and not in an endless loop. The assertion below leaves only this
        // helper, not the calling test.
        for (int i = 0; i < maxFrames && ToolUtils::SharedInstance().Fade(); ++i) {
            Frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_EQ(ToolUtils::SharedInstance().Fade(), nullptr) << "the switch never ended";
        Frames(1);  // the released cover goes at the end of its frame
    }
    static std::vector<std::string> LoadedScenes() {
        std::vector<std::string> out;
        for (int i = 0; i < SceneManager::SceneCount(); ++i)
            out.push_back(SceneManager::GetSceneAt(i)->Name());
        return out;
    }
    // Looks at the root objects of every scene in the world, not just the active one, and skips
    // those already destroyed. A cover placed below another object would not be counted.
    static int Covers() {
        int n = 0;
        for (Scene* s : World::Current().Scenes())
            for (GameObject* root : s->RootObjects())
                if (root->Alive() && root->GetComponent<ScreenFade>()) ++n;
        return n;
    }

    // The defaulted comparison lets whole lists be checked at once. It compares the alpha exactly,
    // so a load under a cover of 0.99 would fail against 1.
    struct Load {
        std::string scene;
        float coverAlpha;  // -1: no cover
        bool operator==(const Load&) const = default;
    };
    std::filesystem::path mAssets;
    std::vector<Load> mLoads;
    Event<void(Scene&, LoadSceneMode)>::Token mLoadedToken{};
    int mWidth = 0, mHeight = 0;
};

TEST_F(FadeTest, SwitchCoversLoadsUnderTheCoverThenUncoversAndReleases) {
    ToolUtils::ShowScene("B", 0, 0, false);
    // Held as a Ref because it is read again after the cover has been destroyed, when it must test
    // false.
    Ref<ScreenFade> cover(ToolUtils::SharedInstance().Fade());
    ASSERT_TRUE(cover);
    Frames(1);
    EXPECT_EQ(cover->CoverColor(), Color(0, 0, 0, 1)) << "opaque black before anything loads";
    EXPECT_EQ(LoadedScenes(), std::vector<std::string>{"A"});

    RunUntilIdle();
    EXPECT_EQ(mLoads, (std::vector<Load>{{"B", 1.0f}})) << "B came in under the whole cover";
    EXPECT_EQ(LoadedScenes(), std::vector<std::string>{"B"});
    EXPECT_FALSE(cover) << "the cover outlived the load and was released afterwards";
    EXPECT_EQ(Covers(), 0);

    // Idle again: the next switch runs, here added on top and in a colour of its own.
    ToolUtils::ShowScene("C", 0, 0, Color(1, 0, 0, 1), nullptr, 0, true, false);
    ASSERT_NE(ToolUtils::SharedInstance().Fade(), nullptr);
    Frames(1);
    EXPECT_EQ(ToolUtils::SharedInstance().Fade()->CoverColor(), Color(1, 0, 0, 1));
    RunUntilIdle();
    // B stays open beside C, unlike the first switch, which left B alone.
    EXPECT_EQ(LoadedScenes(), (std::vector<std::string>{"B", "C"}));
}

// Both later calls arrive while B is under way. They add no second cover, and C is dropped for
// good rather than queued, since mLoads ends with B alone.
TEST_F(FadeTest, SecondSwitchWhileTheFirstCoversTheScreenDoesNothing) {
    ToolUtils::ShowScene("B", 0, 0, false);
    Frames(1);
    ToolUtils::ShowScene("C", 0, 0, false);
    ToolUtils::ShowScene("C", Color(1, 1, 1, 1), 0, 0, false);
    EXPECT_EQ(Covers(), 1);
    RunUntilIdle();
    EXPECT_EQ(mLoads, (std::vector<Load>{{"B", 1.0f}}));
    EXPECT_EQ(LoadedScenes(), std::vector<std::string>{"B"});
}

// Scenes A and B exist, so the rows with path parts show that such a name is refused and not cut
// down to its last part. In the last row the scene is good and the missing picture alone stops the
// switch.
TEST_F(FadeTest, RefusedSwitchesLeaveNoCoverAndChangeNothing) {
    const struct {
        const char* scene;
        const char* picture;  // "" for none
        const char* logged;
    } cases[] = {
        {"", "", "is no scene"},
        {"../A", "", "is no scene"},
        {"/tmp/B", "", "is no scene"},
        {"Nope", "", "is no scene"},
        {"B", "Textures/NoSuchPicture", "no picture"},
    };
    for (const auto& c : cases) {
        LogCapture log;
        if (*c.picture)
            ToolUtils::ShowScene(c.scene, std::string(c.picture), 0, 0, false);
        else
            ToolUtils::ShowScene(c.scene, 0, 0, false);
        EXPECT_EQ(ToolUtils::SharedInstance().Fade(), nullptr) << c.scene;
        EXPECT_TRUE(log.Contains(c.logged)) << c.scene;
        // A few frames give a late cover or load the chance to show up before the checks.
        Frames(3);
        EXPECT_EQ(Covers(), 0) << c.scene;
        EXPECT_EQ(LoadedScenes(), std::vector<std::string>{"A"}) << c.scene;
    }
    // None of them left the switch busy.
    ToolUtils::ShowScene("B", 0, 0, false);
    RunUntilIdle();
    EXPECT_EQ(LoadedScenes(), std::vector<std::string>{"B"});
}

// Two loads are recorded, the blank scene and then B, both under a cover of alpha 1. B replaces
// the blank scene, so it is the only one left at the end.
TEST_F(FadeTest, ReleasingSwitchPassesThroughTheBlankSceneUnderTheCover) {
    ToolUtils::ShowScene("B", 0, 0, true);
    RunUntilIdle();
    EXPECT_EQ(mLoads, (std::vector<Load>{{ToolUtils::kReleaseScene, 1.0f}, {"B", 1.0f}}));
    EXPECT_EQ(LoadedScenes(), std::vector<std::string>{"B"});
    EXPECT_EQ(Covers(), 0);
}

TEST_F(FadeTest, WaitTimeHoldsEachHalfOfTheSwitch) {
    // A positive time shows each half's starting alpha at once; the wait holds both halves.
    ToolUtils::ShowScene("B", 1.0f, 0.5f, false);
    // 20 frames make 0.33 s, less than the 0.5 s wait, so the alpha must still be exactly 0 and
    // nothing may have loaded.
    Frames(20, 1.0f / 60);  // 0.33 s
    EXPECT_TRUE(mLoads.empty()) << "the fade-in half still waits";
    EXPECT_EQ(ToolUtils::SharedInstance().Fade()->CoverColor().a, 0.0f);
    RunUntilIdle();
    ASSERT_EQ(mLoads.size(), 1u);
    EXPECT_EQ(LoadedScenes(), std::vector<std::string>{"B"});
}

// The width to height ratios run from 1.78 over 3 to 4. The wider the screen, the further its
// corners move sideways, so the widest row is the hardest for the cover's width.
TEST_F(FadeTest, PlainCoverFillsScreensUpToFourToOne) {
    const struct {
        int w, h;
        bool fromTemplate;
    } cases[] = {{1920, 1080, true}, {3000, 1000, true}, {3000, 1000, false}, {4000, 1000, true}};
    for (const auto& c : cases) {
        Screen::SetSize(c.w, c.h);
        // With the file gone and the cached copy dropped by SetRoot, ShowScreenFade has to produce
        // a working cover without the template.
        if (!c.fromTemplate)
            std::filesystem::remove(mAssets / "resources" / "Prefabs" / "_CameraScreenFade.json");
        Assets::SetRoot(mAssets);  // drops the cached template
        ScreenFade* fade = ScreenFade::ShowScreenFade(ScreenFade::FadeMode::FadeIn, Color::Black(),
                                                      0, nullptr, 100);
        ASSERT_NE(fade, nullptr);
        Frames(1);
        auto* cam = fade->GetGameObject().GetComponent<Camera>();
        ASSERT_NE(cam, nullptr);
        const Transform& root = fade->GetTransform();
        const Vec3 half = fade->CoverScale() * 0.5f;
        // Each screen corner is turned into a world point and then into the cover's own space,
        // where it must lie within half the cover's scale. For a scale of 20 that means between
        // -10 and 10, with a little room for rounding.
        for (const Vec3 corner : {Vec3(0, 0, 1), Vec3(1, 1, 1), Vec3(0, 1, 1), Vec3(1, 0, 1)}) {
            const Vec3 p = root.InverseTransformPoint(cam->ViewportToWorldPoint(corner));
            EXPECT_LE(std::abs(p.x), half.x + 1e-3f) << c.w << "x" << c.h;
            EXPECT_LE(std::abs(p.y), half.y + 1e-3f) << c.w << "x" << c.h;
        }
        fade->Release();
        Frames(1);
    }
}

TEST_F(FadeTest, AFullCoverHidesEvenWhatLiesRightAtTheCameraBelow) {
    DisplayOptions o;
    o.width = 64;
    o.height = 48;
    o.headless = true;
    ASSERT_TRUE(Display::Open(o));
    if (Display::IsNull()) GTEST_SKIP() << "no OpenGL on this machine";
    Display::Resize(64, 48);
    auto* camGo = GameObject::Create("Main Camera");
    auto* cam = camGo->AddComponent<Camera>();
    cam->ClearFlags = CameraClearFlags::SolidColor;
    cam->BackgroundColor = Color(0, 0, 1, 1);
    cam->Orthographic = true;
    cam->OrthographicSize = 5;
    cam->NearClipPlane = 0.01f;
    cam->FarClipPlane = 100;
    // A wall just past the near plane: its depths are below any the cover's quad could have.
    auto* wall = GameObject::Create("Wall");
    // Seen from the camera at the origin, the wall's depth is (0.5 - 0.01) / (100 - 0.01), about
    // 0.005 on a scale from 0 to 1. A cover drawn with an ordinary depth test would lose against
    // it.
    wall->GetTransform().SetPosition({0, 0, 0.5f});
    wall->GetTransform().SetLocalScale({20, 20, 1});
    wall->AddComponent<MeshFilter>()->SetMesh(Mesh::Primitive(PrimitiveType::Quad));
    wall->AddComponent<MeshRenderer>()->SetSharedMaterial(
        Material::Create(Shader::Find("Unlit/Color")));
    // Fading out over 100 s keeps the cover practically opaque: two frames take away only about
    // 0.0003 of its alpha.
    ScreenFade* fade = ScreenFade::ShowScreenFade(ScreenFade::FadeMode::FadeOut, Color::Black(),
                                                  100, nullptr, 100);
    ASSERT_NE(fade, nullptr);
    Frames(2);
    const Image frame = Display::ReadPixels();
    const Color c = frame.GetPixel(32, 24);
    // The blue background by itself would give a sum of 1, so a value this low means that the
    // black cover was drawn last.
    EXPECT_LT(c.r + c.g + c.b, 0.05f) << "the cover lets the scene show through";
    fade->Release();
    Frames(1);
}

}  // namespace
}  // namespace fwtest
