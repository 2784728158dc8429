// The yard played headless: from the first scene through the title page into the yard, a
// puppy selected and brought close, back out, the camera marks and the fly view; the road
// of one won activity with its rewards; a fresh install.
#include <gtest/gtest.h>

#include "engine/physics/Physics.h"
#include "engine/tween/Tween.h"
#include "engine/ui/UI.h"
#include "framework/util/ToolUtils.h"
#include "game_model/Animal.h"
#include "home/hud/AniInfoBox.h"
#include "home/puppy/MainAniAI.h"
#include "home/ui/GameGetPopup.h"
#include "home/ui/LevelUpPopup.h"
#include "home/ui/MainGameBox.h"
#include "home/world/MainTouch.h"
#include "tests/e2e/home/YardHost.h"

ENGINE_REGISTER(TestActivityPage)

namespace {

using game_model::GameManager;
using game_model::PageNumber;

constexpr const char* kGoback = "UI Root/Screen_Right/NearViewGoBack(Clone)/Goback";
constexpr const char* kSwitch = "UI Root/Screen_BottomLeft/StageViewSwitch(Clone)/Pos/Operate";

MainAniAI* Puppy(const MainScene& yard, int key) {
    for (const auto& a : yard.Animals())
        if (a && a->Key() == key) return a.Get();
    return nullptr;
}

float Dist(const engine::Vec3& a, const engine::Vec3& b) {
    return glm::length(a - b);
}

engine::Vec3 CameraPos() {
    return engine::Camera::Main()->GetTransform().Position();
}

class YardRun : public YardHost {
protected:
    // The called puppy's bubble, tapped where the player sees it.
    void TapBubble(MainAniAI& ani) {
        ASSERT_NE(ani.Bubble(), nullptr);
        engine::GameObject* bubble = ani.Bubble();
        ASSERT_TRUE(bubble->ActiveInHierarchy());
        TapWorld(bubble->GetTransform().Position());
    }
    static engine::Vec3 Body(const MainAniAI& ani) {
        return ani.GetTransform().Position() +
               engine::Vec3(0, 0.2f * ani.GetTransform().LocalScale().y, 0);
    }
    // An unselected puppy that nothing hides from the camera right now.
    static MainAniAI* InView(const MainScene& yard) {
        engine::Camera* cam = engine::Camera::Main();
        for (const auto& a : yard.Animals()) {
            if (!a || a->Selected()) continue;
            const engine::Vec3 eye = cam->GetTransform().Position();
            engine::RaycastHit hit;
            const engine::Vec3 v = cam->WorldToViewportPoint(Body(*a));
            if (v.x < 0.15f || v.x > 0.85f || v.y < 0.15f || v.y > 0.85f) continue;
            if (engine::Physics::Raycast({eye, glm::normalize(Body(*a) - eye)}, hit) &&
                hit.collider != nullptr &&
                (&hit.collider->GetTransform() == &a->GetTransform() ||
                 hit.collider->GetTransform().IsChildOf(a->GetTransform())))
                return a.Get();
        }
        return nullptr;
    }
    void TapPuppy(MainAniAI& ani) { TapWorld(Body(ani)); }
    void CloseUp(MainScene& yard, MainAniAI& ani) {
        ASSERT_TRUE(
            RunUntil([&] { return ani.Bubble()->GetTransform().LocalScale().x > 0.99f; }, 1));
        TapBubble(ani);
        ASSERT_TRUE(RunUntil([&] { return yard.CameraMachine()->GetCurStage() == "NearView"; }, 6))
            << "the puppy reaches the camera: " << ani.CurStage();
    }
};

TEST_F(YardRun, FromTheFirstSceneIntoTheYardCloseUpArrowsAndFlyView) {
    auto& host = Start("Launch");
    ASSERT_TRUE(RunUntil([&] { return ActiveScene() == "Home"; }, 5));
    host.Seconds(3.8f);  // the puppy runs in and play pops up
    host.Tap("@UI Root/Screen_Center/BtnPlay");
    ASSERT_TRUE(RunUntil([&] { return LoadingScene::Current() != nullptr; }, 1))
        << "play goes through the overlay";
    MainScene* yard = RunToYard();
    ASSERT_NE(yard, nullptr);
    ASSERT_EQ(yard->Animals().size(), 12u);
    EXPECT_EQ(yard->ViewMachine()->GetCurStage(), "NearView");
    EXPECT_EQ(yard->CameraMachine()->GetCurStage(), "FarView");
    EXPECT_NE(yard->PData.AniInfo, nullptr);

    // The saved puppy is selected again when play begins; a tap selects another.
    MainAniAI* first = Puppy(*yard, 1001);
    MainAniAI* other = InView(*yard);
    ASSERT_TRUE(first && other);
    EXPECT_TRUE(first->Selected());
    const int barks = Count("Common:Dogbark");
    TapPuppy(*other);
    host.Frames(2);
    EXPECT_TRUE(other->Selected());
    EXPECT_FALSE(first->Selected());
    EXPECT_TRUE(other->IsCallObjShowed());
    EXPECT_EQ(Count("Common:Dogbark"), barks + 1);
    EXPECT_EQ(GameManager::Instance().SelectAniKey(), other->Key());
    EXPECT_TRUE(other->SelectedFx()->ActiveSelf());

    // Its bubble calls it in: it lies down facing the camera, which comes close, and the
    // bar opens with its opened games.
    CloseUp(*yard, *other);
    host.Seconds(1.5f);
    EXPECT_TRUE(other->CurStage().starts_with("LyingOnScreen")) << other->CurStage();
    const engine::Vec3 p = other->GetTransform().Position();
    // Straight in front of it (-z), still turned as at its mark; how near it comes is the
    // framing that the close-up layout test checks.
    const engine::Transform& eye = engine::Camera::Main()->GetTransform();
    EXPECT_LT(Dist(eye.Forward(), yard->CamMark(1)->GetTransform().Forward()), 1e-3f);
    EXPECT_NEAR(eye.Position().x, p.x, 0.05f);
    EXPECT_LT(eye.Position().z, p.z - 0.5f);
    MainGameBox* bar = yard->GameBox();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->GetGameObject().ActiveSelf());
    EXPECT_TRUE(bar->SwapShowed());
    ASSERT_EQ(bar->HLightIcons().size(), 7u);
    EXPECT_FLOAT_EQ(bar->HLightIcons()[0]->FillAmount(), 1) << "P001 is open for every puppy";
    EXPECT_FLOAT_EQ(bar->HLightIcons()[1]->FillAmount(), 0);
    EXPECT_EQ(yard->ViewMachine()->GetCurStage(), "NearView");

    // Back out: the camera returns to its mark, the others roam, the bubble comes back.
    host.Tap(std::string("@") + kGoback);
    ASSERT_TRUE(RunUntil([&] { return yard->CameraMachine()->GetCurStage() == "FarView"; }, 2));
    EXPECT_LT(Dist(CameraPos(), yard->CamMark(1)->GetTransform().Position()), 0.01f);
    EXPECT_TRUE(other->IsCallObjShowed());
    host.Seconds(0.6f);  // the arrows come back

    // The arrows walk the camera marks and stop at the ends.
    host.Tap("@UI Root/ArrowPanel/RightSide/ArrowRight");
    host.Seconds(1.2f);
    EXPECT_EQ(yard->SelectCamPos(), 2);
    EXPECT_LT(Dist(CameraPos(), yard->CamMark(2)->GetTransform().Position()), 0.01f);
    host.Tap("@UI Root/ArrowPanel/RightSide/ArrowRight");
    host.Seconds(1.2f);
    host.Tap("@UI Root/ArrowPanel/RightSide/ArrowRight");
    host.Seconds(1.2f);
    EXPECT_EQ(yard->SelectCamPos(), 3);
    host.Tap("@UI Root/ArrowPanel/LeftSide/ArrowLeft");
    host.Seconds(1.2f);
    EXPECT_EQ(yard->SelectCamPos(), 2);

    // The fly view behind the curtain, and back.
    host.Tap(std::string("@") + kSwitch + "/Fly");
    ASSERT_TRUE(RunUntil([&] { return yard->ViewMachine()->GetCurStage() == "Fly"; }, 2));
    EXPECT_LT(Dist(CameraPos(), yard->PData.FlyCameraPosSign->GetTransform().Position()), 0.01f);
    EXPECT_FALSE(yard->PData.mMainTouch->GetGameObject().ActiveSelf());
    host.Seconds(1.5f);
    EXPECT_LT(host.Find("UI Root/ArrowPanel")->GetTransform().LocalPosition().y, -100)
        << "the arrows are put away";
    host.Tap(std::string("@") + kSwitch);  // open the folded buttons
    host.Seconds(0.4f);
    host.Tap(std::string("@") + kSwitch + "/NearView");
    ASSERT_TRUE(RunUntil([&] { return yard->ViewMachine()->GetCurStage() == "NearView"; }, 2));
    host.Seconds(0.8f);
    EXPECT_LT(Dist(CameraPos(), yard->CamMark(2)->GetTransform().Position()), 0.01f);
    EXPECT_TRUE(yard->PData.mMainTouch->GetGameObject().ActiveSelf());
}

TEST_F(YardRun, AWonActivityPaysItsRewardsOpensTheNextGameAndKeepsThemAfterARestart) {
    auto& host = Start("Main");
    MainScene* yard = RunToYard();
    ASSERT_NE(yard, nullptr);
    MainAniAI* ani = Puppy(*yard, 1001);
    ASSERT_NE(ani, nullptr);
    CloseUp(*yard, *ani);
    host.Seconds(0.8f);
    // The open game's icon leads to its page, here the test activity.
    host.Tap("@UI Root/Screen_BottomLeft/MainGameBox(Clone)/Background/ScrollView/P001");
    ASSERT_TRUE(RunUntil([&] { return ActiveScene() == "P001"; }, 6));
    yard = RunToYard();
    ASSERT_NE(yard, nullptr);
    ani = Puppy(*yard, 1001);
    EXPECT_TRUE(yard->RewardsRunning()) << "gems fly first";
    EXPECT_NE(host.Find("UI Root/GetGem(Clone)"), nullptr);
    ASSERT_TRUE(RunUntil([&] { return !yard->RewardsRunning(); }, 4));
    auto& gm = GameManager::Instance();
    EXPECT_EQ(gm.QueryGemCount(), 30);
    EXPECT_EQ(ani->Exp(), 15);
    EXPECT_EQ(ani->Level(), 2);
    EXPECT_EQ(gm.LastGemRewardsCount, 0);
    EXPECT_EQ(gm.LastExpRewardsCount, 0);
    host.Frames(2);
    engine::GameObject* popup = host.Find("UI Root/LevelUpPopup(Clone)");
    ASSERT_NE(popup, nullptr) << "a new level shows the level-up popup";
    host.Seconds(0.5f);
    EXPECT_EQ(ToolUtils::FindComponent<engine::UILabel>(popup, "LevelNum")->Text(), "Lv.2");
    EXPECT_EQ(ToolUtils::FindComponent<engine::UILabel>(popup, "CoinNum")->Text(), "30");
    EXPECT_TRUE(gm.IsGameOpened(1001, PageNumber::P002));
    ASSERT_EQ(gm.LastNeedShowIcons, std::vector<std::string>{"main_game02"});

    // Close the popup, then the puppy icon (the achievement entry) announces the new game.
    host.Tap("@UI Root/LevelUpPopup(Clone)/content/BtnClose");
    host.Seconds(0.8f);
    host.Tap("@UI Root/Screen_TopRight/AniInfoBox(Clone)/content/PonyIcon");
    host.Frames(2);
    EXPECT_TRUE(GameGetPopup::IsRunning());
    EXPECT_TRUE(gm.LastNeedShowIcons.empty());
    ASSERT_TRUE(RunUntil([] { return !GameGetPopup::IsRunning(); }, 5));

    // A restart finds everything saved.
    Start("Main");
    yard = RunToYard();
    ASSERT_NE(yard, nullptr);
    EXPECT_EQ(GameManager::Instance().QueryGemCount(), 30);
    EXPECT_EQ(Puppy(*yard, 1001)->Level(), 2);
    EXPECT_TRUE(GameManager::Instance().IsGameOpened(1001, PageNumber::P002));
    EXPECT_FALSE(yard->RewardsRunning()) << "nothing is paid twice";
}

TEST_F(YardRun, APairLeftWhenTheProcessEndedIsPaidOnTheNextStart) {
    Start("Main");
    ASSERT_NE(RunToYard(), nullptr);
    PendingRewards::Store(5, 12);
    // The process ends before the yard opens again: only the saved copy is left.
    Start("Main");
    MainScene* yard = RunToYard();
    ASSERT_NE(yard, nullptr);
    ASSERT_TRUE(RunUntil([&] { return !yard->RewardsRunning(); }, 4));
    EXPECT_EQ(GameManager::Instance().QueryGemCount(), 12);
    EXPECT_EQ(Puppy(*yard, 1001)->Exp(), 5);
    Start("Main");
    yard = RunToYard();
    ASSERT_TRUE(RunUntil([&] { return !yard->RewardsRunning(); }, 4));
    EXPECT_EQ(GameManager::Instance().QueryGemCount(), 12) << "paid once";
}

TEST_F(YardRun, AFreshInstallOpensEveryPuppysFirstGameAndTheTwelveRoamUnlocked) {
    auto& host = Start("Main");
    MainScene* yard = RunToYard();
    ASSERT_NE(yard, nullptr);
    auto& gm = GameManager::Instance();
    for (int key = 1001; key <= 1012; ++key) {
        EXPECT_TRUE(gm.IsGameOpened(key, PageNumber::P001)) << key;
        EXPECT_FALSE(gm.IsGameOpened(key, PageNumber::P002)) << key;
        MainAniAI* ani = Puppy(*yard, key);
        ASSERT_NE(ani, nullptr);
        EXPECT_FALSE(ani->IsLocked());
        EXPECT_EQ(ani->LockObject(), nullptr);
    }
    EXPECT_EQ(gm.QueryGemCount(), 0);
    // They keep to their parts of the yard while roaming.
    host.Seconds(20);
    for (const auto& a : yard->Animals()) {
        const engine::Vec3 p = a->GetTransform().Position();
        EXPECT_GT(p.x, -3.6f);
        EXPECT_LT(p.x, 9.6f);
        EXPECT_GT(p.z, -1.2f);
        EXPECT_LT(p.z, 6.4f);
    }
}

TEST_F(YardRun, TheCornerMenuSlidesOutForTheCloseUpAndBack) {
    auto& host = Start("Main");
    MainScene* yard = RunToYard();
    ASSERT_NE(yard, nullptr);
    engine::GameObject* menu = host.Find("UI Root/GameMenu");
    ASSERT_NE(menu, nullptr);
    auto* anchor = menu->GetComponent<engine::UIAnchor>();
    ASSERT_NE(anchor, nullptr);
    const float rest = anchor->PixelOffset.x;
    const float restX = menu->GetTransform().LocalPosition().x;
    const float out = -ToolUtils::Wudge2Pixel(120.0f);
    auto offset = [&] { return anchor->PixelOffset.x; };

    // Out in 0.3 s with back-in easing (it first leans into the screen), back with back-out;
    // a turn half way starts from where it is.
    yard->HideMainUi();
    host.Frames(9);
    const float half = rest + engine::Evaluate(engine::Ease::InBack, 0.5f) * (out - rest);
    EXPECT_NEAR(offset(), half, 0.5f);
    yard->ShowMainUi();
    host.Frames(9);
    EXPECT_NEAR(offset(), half + engine::Evaluate(engine::Ease::OutBack, 0.5f) * (rest - half),
                0.5f);
    host.Frames(12);
    EXPECT_NEAR(offset(), rest, 1e-3f);
    host.Frames(2);
    EXPECT_NEAR(menu->GetTransform().LocalPosition().x, restX, 1e-3f) << "placed at home";
    EXPECT_TRUE(anchor->RunOnlyOnce) << "anchoring once again when home";

    // The real close-up: the menu is out of sight while the puppy is close, back after.
    MainAniAI* ani = InView(*yard);
    ASSERT_NE(ani, nullptr);
    TapPuppy(*ani);
    host.Frames(2);
    CloseUp(*yard, *ani);
    host.Seconds(1.5f);  // the back button comes in
    EXPECT_NEAR(offset(), out, 1e-3f);
    EXPECT_LT(menu->GetTransform().LocalPosition().x, restX - 100) << "off the left edge";
    host.Tap(std::string("@") + kGoback);
    ASSERT_TRUE(RunUntil([&] { return yard->CameraMachine()->GetCurStage() == "FarView"; }, 2));
    host.Seconds(0.5f);
    EXPECT_NEAR(offset(), rest, 1e-3f);
    EXPECT_NEAR(menu->GetTransform().LocalPosition().x, restX, 1e-3f);
    EXPECT_TRUE(menu->ActiveSelf());
}

}  // namespace
