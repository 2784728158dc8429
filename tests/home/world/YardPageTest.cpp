// The yard page's own rules on the real scene: the sideways pan and its spring-back, the
// ground tap, and taps that arrive while the close-up is on its way.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "engine/platform/Platform.h"
#include "engine/render/Render.h"
#include "engine/store/PrefStore.h"
#include "framework/app/PBase.h"
#include "game_model/GameManager.h"
#include "home/puppy/MainAniAI.h"
#include "home/world/MainScene.h"

namespace {

// Runs the scene "Main" in a test host and calls the yard's touch and click handlers directly,
// with positions already in UI or world units. SetUp selects a puppy, loads the scene and steps
// frames until the yard reports that it is ready, the state from which the tests start. They then
// alternate handler calls with frames, because camera moves and stage changes need time, and read
// the outcome from the main camera, the selected puppy or the camera's stage machine.
struct YardPage : testing::Test {
    std::unique_ptr<engine::TestHost> host;
    std::filesystem::path data;
    MainScene* yard = nullptr;

    void SetUp() override {
        data = std::filesystem::temp_directory_path() /
               ("yard-page-" + std::to_string(::getpid()) + "-" +
                testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(data);
        engine::PrefStore::ResetDefault();
        // Set before the host exists, so the scene loads with this puppy already chosen.
        game_model::GameManager::Instance().SelectedAniKey = 1001;
        engine::HostOptions o;
        o.dataDir = data.string();
        o.assets = PUPPY_ASSET_DIR;
        o.width = 640;
        o.height = 360;
        host = std::make_unique<engine::TestHost>(o, "Main");
        ASSERT_TRUE(host->Ok()) << host->Error();
        // The yard object is looked up again after each frame, since it may not be there at first.
        // After 300 frames the loop gives up, and the two checks below tell a missing yard from
        // one that never got ready.
        for (int i = 0; i < 300 && (yard == nullptr || !yard->GameInited()); ++i) {
            host->Frames(1);
            engine::GameObject* go = host->Find("MainScene");
            yard = go ? go->GetComponent<MainScene>() : nullptr;
        }
        ASSERT_NE(yard, nullptr);
        ASSERT_TRUE(yard->GameInited());
        host->Seconds(1);
    }
    void TearDown() override {
        host.reset();
        engine::PrefStore::ResetDefault();
        std::filesystem::remove_all(data);
    }
    float CamX() const { return engine::Camera::Main()->GetTransform().Position().x; }
};

TEST_F(YardPage, ThePanOvershootsWhileTheFingerIsDownAndSpringsBackOnRelease) {
    // Drags in UI units; leftward drags move the camera right. Past both ends, and inside.
    for (const float drag : {-2000.0f, 2000.0f, -300.0f}) {
        yard->OnMainTouchTouchBegin();
        // The drags share one yard, so each starts where the one before came to rest; the expected
        // position is worked out from there, not from the scene's opening view.
        const float start = engine::Camera::Main()->GetTransform().Position().x;
        yard->OnMainTouchMoving({drag, 0});
        host->Seconds(0.3f);
        // Two ranges apply: the pan limits while the finger is down, the rest limits after
        // release. A drag far past an end first stops at the pan limit and then springs back to
        // the rest limit on that side.
        const float expectDown = std::clamp(start + drag * MainScene::kPanFactor,
                                            MainScene::kPanMin, MainScene::kPanMax);
        EXPECT_NEAR(CamX(), expectDown, 1e-3) << drag;
        yard->OnMainTouchTouchEnd();
        host->Seconds(0.4f);
        EXPECT_NEAR(CamX(), std::clamp(expectDown, MainScene::kRestMin, MainScene::kRestMax), 1e-3)
            << drag;
    }
}

TEST_F(YardPage, AGroundTapSendsTheSelectedPuppyThereAndMarksTheSpot) {
    MainAniAI* sel = yard->SelectDog();
    ASSERT_NE(sel, nullptr);
    yard->OnMainTouchClickGround({1.5f, 0.2f, 2.5f});
    // The tap's height of 0.2 is dropped: the goal lies on the ground, at y = 0.
    EXPECT_EQ(sel->DestPos, engine::Vec3(1.5f, 0, 2.5f));
    host->Frames(2);
    EXPECT_EQ(sel->CurStage(), "FreeRoam");
    EXPECT_NE(host->Find("Art/move_tip(Clone)"), nullptr);
    // A second tap at once only moves the goal.
    yard->OnMainTouchClickGround({0.5f, 0, 2.0f});
    // No frame has passed since the second tap, so the new goal must be taken within the call
    // itself, with the puppy still in the same stage.
    EXPECT_EQ(sel->DestPos, engine::Vec3(0.5f, 0, 2.0f));
    EXPECT_EQ(sel->CurStage(), "FreeRoam");
}

TEST_F(YardPage, BackAndArrowTapsDuringTheCallDoNotStrandTheCloseUp) {
    MainAniAI* sel = yard->SelectDog();
    ASSERT_NE(sel, nullptr);
    // The bubble has to be up before the call, so that finding it at the end means it came back.
    ASSERT_TRUE(sel->IsCallObjShowed());
    yard->OnTouchDogTips(sel);
    host->Frames(2);
    ASSERT_EQ(yard->CameraMachine()->GetCurStage(), "FarToNear");
    // Taps on the way in change nothing.
    yard->OnClickGoBack();
    yard->OnArrowRightTouchEnd(nullptr);
    host->Frames(2);
    EXPECT_EQ(yard->CameraMachine()->GetCurStage(), "FarToNear");
    // The stage alone would not show an arrow tap that got through, so the camera position is
    // checked as well.
    EXPECT_EQ(yard->SelectCamPos(), 1);
    // Stops on the first frame in NearView, so the back taps come as soon as the close-up is
    // reached; 360 frames is the limit if it never is.
    for (int i = 0; i < 360 && yard->CameraMachine()->GetCurStage() != "NearView"; ++i)
        host->Frames(1);
    ASSERT_EQ(yard->CameraMachine()->GetCurStage(), "NearView");
    // Two quick back taps leave once, and the yard comes back with its bubble.
    yard->OnClickGoBack();
    // Comes with no frame after the first tap, while leaving has only just begun, and must not
    // start a second leave.
    yard->OnClickGoBack();
    host->Seconds(1);
    EXPECT_EQ(yard->CameraMachine()->GetCurStage(), "FarView");
    EXPECT_TRUE(sel->IsCallObjShowed());
}

}  // namespace
