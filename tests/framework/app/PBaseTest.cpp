/*
 * Runs a minimal page in a small scene and checks what PBase does around it: the start poll, the
 * touch block, the music choice, clean-up, photo taking, moves and the hint bubble. Pages are
 * configured while inactive and do their work on waking and in later ticks of 0.02 s. Some of the
 * state is static or belongs to singletons, such as IsLoading, the last capture and the registered
 * dialog, so the fixture and the tests reset it by hand. The timed checks sit just before and just
 * after a deadline.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/audio/Audio.h"
#include "engine/core/Core.h"
#include "engine/render/Camera.h"
#include "engine/scene/Assets.h"
#include "engine/tween/Tween.h"
#include "engine/ui/UI.h"
#include "framework/app/BaseApplication.h"
#include "framework/app/PBase.h"
#include "framework/media/Sound2D.h"
#include "framework/ui/DialogBox.h"
#include "framework/util/ToolUtils.h"
#include "game_model/GameManager.h"
#include "game_model/tables/SoundTemplate.h"

namespace {

class TestPage : public PBase {
    ENGINE_COMPONENT(TestPage, PBase)
public:
    // Must be set before the page wakes, because the page number decides the music.
    PageNumber Page = PageNumber::None;
    int inits = 0, destroys = 0;
    PageNumber GetPageNum() const override { return Page; }
    void InitGame() override { ++inits; }
    void SuperDestroy() override { ++destroys; }
};

// A page scene as the pages have it: "UI Root" with its UI camera and bottom-left anchor,
// and the audio manager the application object leaves on its library object.
struct PageFixture : testing::Test {
    engine::World w;
    engine::GameObject* uiRoot = nullptr;
    engine::Camera* uiCam = nullptr;
    Sound2D* sound = nullptr;
    std::set<uint64_t> shutters;  // the camera sounds heard, by voice

    void SetUp() override {
        // The flag is static and survives a test, so it is cleared at both ends: a page made while
        // it is true never starts its game.
        PBase::IsLoading = false;
        engine::Assets::SetRoot(PUPPY_ASSET_DIR);
        engine::Tweens::Init();
        sound = engine::GameObject::Create("_LibraryVantor_")->AddComponent<Sound2D>();
        uiRoot = engine::GameObject::Create("UI Root");
        uiRoot->AddComponent<engine::UIRoot>();
        auto* cam = engine::GameObject::Create("Camera", &uiRoot->GetTransform());
        uiCam = cam->AddComponent<engine::Camera>();
        cam->AddComponent<engine::UICamera>();
        // The hint bubble is attached under this object, which the page finds by its path.
        engine::GameObject::Create("Screen_BottomLeft", &uiRoot->GetTransform());
    }
    void TearDown() override {
        // The capture is held outside the world, so it is released here, before the fixture's
        // members are destroyed.
        ToolUtils::ReleaseLastScreenshot();
        PBase::IsLoading = false;
    }
    TestPage* MakePage(PBase::PageNumber page = PBase::PageNumber::None) {
        auto* go = engine::GameObject::Create("Page");
        // Keeps the page asleep until its number is set. Activating it below is what runs its
        // start-up.
        go->SetActive(false);
        auto* p = go->AddComponent<TestPage>();
        p->Page = page;
        go->SetActive(true);
        return p;
    }
    void Run(float seconds) {
        // The half rounds to whole frames, so 0.28 s is 14 ticks and not 13 after a float error.
        for (int i = 0; i < int(seconds / 0.02f + 0.5f); ++i) {
            w.Tick(0.02f);
            // Voices are looked at after each tick because a short sound could begin and end
            // within one Run. The id makes a sound heard over many ticks count once.
            sound->MusicSource()->ForEachVoice(
                [this](uint64_t id, uint32_t, const std::shared_ptr<engine::AudioClip>& clip,
                       double, float, bool) {
                    if (clip && clip->Name() == "camera") shutters.insert(id);
                });
        }
    }
    // A looping effect, as a page leaves them running.
    static int StartEffect() { return Sound2D::PlayEffect("Audio/button", true, 1, 0); }
    bool Blocked(const TestPage* p) const {
        // A missing mask counts as not blocked, so tests that rely on blocking also need the mask
        // to exist.
        return p->mEventMask && p->mEventMask->GetGameObject().ActiveSelf();
    }
};

TEST_F(PageFixture, GameStartsAtTheFirstPollOnceNoSwitchRuns) {
    TestPage* page = MakePage();
    ASSERT_TRUE(page->mEventMask);
    EXPECT_EQ(page->mEventMask->GetGameObject().Name(), "Event Mask");
    EXPECT_EQ(page->mEventMask->Depth(), 999);
    EXPECT_TRUE(Blocked(page));
    // The poll falls between 14 and 16 ticks, that is after 0.28 s and by 0.32 s.
    Run(0.28f);
    EXPECT_EQ(page->inits, 0);
    Run(0.04f);
    EXPECT_EQ(page->inits, 1);
    EXPECT_FALSE(Blocked(page));
    Run(2);
    EXPECT_EQ(page->inits, 1) << "InitGame runs once";
}

TEST_F(PageFixture, AHangingSwitchKeepsThePageWaitingAndBlocked) {
    PBase::IsLoading = true;
    TestPage* page = MakePage();
    // 3 s is about ten poll periods, so the page is seen to keep asking instead of giving up or
    // starting late.
    Run(3);
    EXPECT_EQ(page->inits, 0);
    EXPECT_TRUE(Blocked(page));
    PBase::IsLoading = false;
    // The page needs no new trigger once the flag clears; its next poll comes within 0.3 s.
    Run(0.3f);
    EXPECT_EQ(page->inits, 1);
    EXPECT_FALSE(Blocked(page));
}

TEST_F(PageFixture, FirstFramePlacesTheUIAndItsCamera) {
    // Switched on beforehand so that the check after MakePage shows the page turning it off. That
    // happens on waking, before the first frame.
    for (auto* cam : engine::UICamera::List()) cam->AllowMultiTouch = true;
    MakePage();
    for (auto* cam : engine::UICamera::List()) EXPECT_FALSE(cam->AllowMultiTouch);
    // The position and the clip planes are set in the first frame, so they cannot be checked
    // before this tick.
    w.Tick(0.02f);
    EXPECT_EQ(uiRoot->GetTransform().LocalPosition(), engine::Vec3(90, 90, 0));
    EXPECT_FLOAT_EQ(uiCam->NearClipPlane, -10);
    EXPECT_FLOAT_EQ(uiCam->FarClipPlane, 10);
}

TEST_F(PageFixture, BackgroundMusicByPage) {
    using P = PBase::PageNumber;
    // A null key marks a page that leaves the music alone. Those rows come last, when an earlier
    // page has certainly started a tune that can go on.
    const std::pair<P, const char*> cases[] = {
        {P::Main, "Common:Bg001"}, {P::P004, "Common:Bg001"}, {P::P007, "Common:Bg001"},
        {P::None, "Common:Bg001"}, {P::P001, "Common:Bg002"}, {P::P002, "Common:Bg003"},
        {P::P003, "Common:Bg003"}, {P::P008, nullptr},        {P::DressUp, nullptr},
    };
    for (const auto& [page, key] : cases) {
        SCOPED_TRACE(std::string(game_model::PageName(page)));
        // Taken before the page exists, since waking it may already change the music.
        const std::string before = Sound2D::LastPlayingBgMusicName();
        const int effect = StartEffect();
        ASSERT_TRUE(Sound2D::IsPlaying(effect));
        auto* p = MakePage(page);
        w.Tick(0.02f);
        EXPECT_FALSE(Sound2D::IsPlaying(effect)) << "effects stop on every page";
        if (key == nullptr) {
            EXPECT_EQ(Sound2D::LastPlayingBgMusicName(), before) << "the previous music goes on";
        } else {
            const auto* row = game_model::SoundTemplate::Tem(key);
            ASSERT_NE(row, nullptr);
            // The table key is not the clip name: the row's Name gives the path, and the same name
            // is expected on the clip in the source.
            EXPECT_EQ(Sound2D::LastPlayingBgMusicName(), "Audio/" + row->Name);
            ASSERT_NE(sound->MusicSource()->Clip(), nullptr);
            EXPECT_EQ(sound->MusicSource()->Clip()->Name(), row->Name);
        }
        // Removes this round's page at once, so that it cannot act during the next one.
        engine::Object::DestroyImmediate(&p->GetGameObject());
    }
}

TEST_F(PageFixture, DestructionStopsTweensAndEffectsThenCallsTheHook) {
    TestPage* page = MakePage();
    w.Tick(0.02f);
    auto* spinner = engine::GameObject::Create("Spinner");
    // The tween moves an object that has nothing to do with the page and would run for 5 s, so its
    // end shows that the page stops tweens beyond its own.
    const auto tween = engine::Tweens::LocalMove(spinner->GetTransform(), engine::Vec3(100), 5);
    Run(0.1f);
    const int effect = StartEffect();
    engine::Object::DestroyImmediate(&page->GetGameObject());
    EXPECT_EQ(page->destroys, 1);
    EXPECT_FALSE(Sound2D::IsPlaying(effect));
    EXPECT_FALSE(tween.IsActive());
}

TEST_F(PageFixture, PhotoClicksWithinTheDelayGiveOneCapture) {
    auto* main = engine::GameObject::Create("Main Camera");
    main->SetTag("MainCamera");
    main->AddComponent<engine::Camera>();
    // A value different from the -10 used during the watermark pass, so the restore can be seen.
    uiCam->Depth = 1;
    TestPage* page = MakePage();
    auto* ads = engine::GameObject::Create("AdsMask", &uiRoot->GetTransform());
    // Gets past the start poll. Before it the mask blocks touches anyway, and the later checks of
    // the mask would prove nothing.
    Run(0.4f);
    ASSERT_FALSE(Blocked(page));
    page->OnClickTakePhoto();
    Run(0.1f);
    page->OnClickTakePhoto();
    EXPECT_TRUE(Blocked(page));
    // This is 0.2 s after the first click but only 0.1 s after the second. A delay still counted
    // from the first click would have fired by now.
    Run(0.1f);
    EXPECT_TRUE(shutters.empty()) << "the second click restarted the delay";
    EXPECT_EQ(ToolUtils::LastCaptureRender(), nullptr);
    // 0.16 s after the second click the delay is over, and both clicks together give one shutter
    // sound.
    Run(0.06f);
    EXPECT_EQ(shutters.size(), 1u);
    ASSERT_NE(ToolUtils::LastCaptureRender(), nullptr);
    EXPECT_FALSE(ads->ActiveSelf()) << "the ad cover is out of the picture";
    EXPECT_TRUE(Blocked(page)) << "no touches until the photo is shown";
    EXPECT_EQ(uiCam->Depth, -10) << "the UI waits under the yard for the watermark pass";
    // Long enough for the watermark pass to end. It must then restore the camera depth, the ad
    // cover and the touches without taking a second picture.
    Run(0.2f);
    EXPECT_EQ(shutters.size(), 1u);
    EXPECT_EQ(uiCam->Depth, 1);
    EXPECT_TRUE(ads->ActiveSelf());
    EXPECT_FALSE(Blocked(page));
}

// The watermark pass must count its wait once per frame whether or not the application
// object (which has its own after-frame step) is there.
TEST_F(PageFixture, TheWatermarkWaitIsTheSameWithTheApplicationObject) {
    auto* main = engine::GameObject::Create("Main Camera");
    main->SetTag("MainCamera");
    main->AddComponent<engine::Camera>();
    uiCam->Depth = 1;
    for (const bool withApp : {false, true}) {
        SCOPED_TRACE(withApp ? "with the application object" : "alone");
        BaseApplication* app = nullptr;
        if (withApp) {
            // The object stays inactive until its sound option is set, since waking it would
            // otherwise add a second audio manager.
            auto* go = engine::GameObject::Create("Application");
            go->SetActive(false);
            app = go->AddComponent<BaseApplication>();
            app->Sound2dEnabled = false;  // the fixture has its audio manager
            go->SetActive(true);
            ASSERT_EQ(BaseApplication::AppInstance(), app);
        }
        TestPage* page = MakePage();
        Run(0.4f);
        page->OnClickTakePhoto();
        int underFrames = 0;
        // Ends when the depth has been seen at -10 and is back at 1. The limit of 50 frames, 1 s,
        // keeps a pass that never ends from hanging the test.
        for (int i = 0; i < 50 && !(underFrames > 0 && uiCam->Depth == 1); ++i) {
            Run(0.02f);
            underFrames += uiCam->Depth == -10;
        }
        EXPECT_EQ(uiCam->Depth, 1) << "the pass ended";
        // 0.1 s at 0.02 s a frame; a second pump would halve it.
        EXPECT_GE(underFrames, 5);
        // The wait is 5 frames, with up to two more allowed at its edges. A halved wait would give
        // 2 or 3 and fail the lower bound.
        EXPECT_LE(underFrames, 7);
        EXPECT_FALSE(Blocked(page));
        engine::Object::DestroyImmediate(&page->GetGameObject());
        if (app) {
            // The library object is separate from the application object and would otherwise stay
            // behind after it.
            engine::Object::DestroyImmediate(app->Library());
            engine::Object::DestroyImmediate(&app->GetGameObject());
        }
        // The capture is static, so it is dropped before the next round takes its own.
        ToolUtils::ReleaseLastScreenshot();
    }
}

TEST_F(PageFixture, APhotoWithoutAMainCameraGivesTheTouchesBack) {
    TestPage* page = MakePage();
    Run(0.4f);
    engine::LogCapture log;
    page->OnClickTakePhoto();
    // The click is accepted and blocks touches first. The missing camera is noticed only when the
    // delay ends, so that path has to lift the block itself.
    Run(0.2f);
    EXPECT_TRUE(log.Contains("no main camera"));
    EXPECT_FALSE(Blocked(page));
    // A request left standing here would let a later frame run the watermark pass without a
    // picture.
    EXPECT_FALSE(ToolUtils::WatermarkInfo().NeedAppendWatermark);
}

// Local and world targets differ once the object has a moved parent.
TEST_F(PageFixture, MoveToDestinationWaitsItsDelayThenLandsOnce) {
    TestPage* page = MakePage();
    for (const bool isLocal : {true, false}) {
        SCOPED_TRACE(isLocal ? "local" : "world");
        auto* parent = engine::GameObject::Create("Parent");
        // With the parent at x = 10, the target (0, 5, 0) taken as local lies at world (10, 5, 0),
        // so mixing up the two modes misses by 10 units.
        parent->GetTransform().SetPosition(engine::Vec3(10, 0, 0));
        auto* target = engine::GameObject::Create("Target", &parent->GetTransform());
        int done = 0;
        page->MoveToDestination(&target->GetTransform(), 0.5f, isLocal, engine::Vec3(0, 5, 0),
                                engine::Vec3(0, 90, 0), 0.3f, engine::Ease::Linear,
                                [&] { ++done; });
        // The object must not have moved yet at 0.26 s. At 0.86 s it is past the wait and the move
        // together, 0.5 + 0.3 = 0.8 s.
        Run(0.26f);
        EXPECT_EQ(target->GetTransform().LocalPosition(), engine::Vec3(0)) << "still waiting";
        Run(0.6f);
        EXPECT_EQ(done, 1);
        const engine::Vec3 at =
            isLocal ? target->GetTransform().LocalPosition() : target->GetTransform().Position();
        EXPECT_NEAR(glm::distance(at, engine::Vec3(0, 5, 0)), 0, 1e-3);
        // The parent is not rotated, so one angle check serves both modes.
        EXPECT_NEAR(target->GetTransform().EulerAngles().y, 90, 1e-2);
        engine::Object::DestroyImmediate(parent);
    }
}

TEST_F(PageFixture, HintBubbleHangsUnderTheBottomLeftCornerAndIsRegistered) {
    auto& gm = game_model::GameManager::Instance();
    // The manager is a singleton and may still hold a dialog from before. Clearing it means the
    // later match can only come from this page.
    gm.mDialogBox = nullptr;
    TestPage* page = MakePage();
    ASSERT_TRUE(page->mDialogBox);
    engine::GameObject& box = page->mDialogBox->GetGameObject();
    EXPECT_EQ(box.Name(), "DialogBox");
    EXPECT_EQ(box.GetTransform().Parent(),
              &engine::GameObject::Find("UI Root/Screen_BottomLeft")->GetTransform());
    EXPECT_FALSE(box.ActiveSelf()) << "hidden until a hint is shown";
    EXPECT_EQ(gm.mDialogBox.Get(), page->mDialogBox->HintFace());
    engine::Object::DestroyImmediate(&page->GetGameObject());
    // Cleared again so that the null check below shows that the second page registered nothing.
    gm.mDialogBox = nullptr;

    // A page without the corner has no bubble, and says nothing about it.
    engine::Object::DestroyImmediate(engine::GameObject::Find("UI Root/Screen_BottomLeft"));
    engine::LogCapture log;
    page = MakePage();
    EXPECT_FALSE(page->mDialogBox);
    EXPECT_EQ(gm.mDialogBox.Get(), nullptr);
    EXPECT_FALSE(log.Contains("DialogBox"));
}

TEST_F(PageFixture, PageWithoutUIRootStillStarts) {
    // This takes the UI camera and the corner object with it, so the fixture's pointers to them
    // must not be used after this line.
    engine::Object::DestroyImmediate(uiRoot);
    engine::LogCapture log;
    TestPage* page = MakePage();
    EXPECT_TRUE(log.Contains("no UI Root"));
    // The start poll does not depend on the UI: the game still starts within the usual 0.32 s,
    // after the log line about the missing root.
    Run(0.32f);
    EXPECT_EQ(page->inits, 1);
}

}  // namespace

ENGINE_REGISTER(TestPage)
