#pragma once
// A headless game over the real scenes plus this folder's test activity page "P001", with
// its own data folder, and the steps the yard runs share: waiting for play to begin,
// tapping a point of the 3D yard, reading the page.
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Core.h"
#include "engine/platform/Platform.h"
#include "engine/render/Render.h"
#include "engine/scene/SceneModule.h"
#include "engine/store/PrefStore.h"
#include "framework/app/LoadingScene.h"
#include "framework/app/PBase.h"
#include "framework/ui/UiServices.h"
#include "game_model/GameManager.h"
#include "home/world/MainScene.h"
#include "home/world/PendingRewards.h"

// A won activity: it leaves the reward pair the way an activity does, records the finished
// game and goes back to the yard.
class TestActivityPage : public PBase {
    ENGINE_COMPONENT(TestActivityPage, PBase)
public:
    int Exp = 0;
    int Gems = 0;
    PageNumber GetPageNum() const override { return PageNumber::P001; }
    void InitGame() override {
        auto& gm = game_model::GameManager::Instance();
        PendingRewards::Store(Exp, Gems);
        gm.CompleteGame(gm.SelectedAniKey, PageNumber::P001);
        GotoScene("Main");
    }
    static void Describe(engine::TypeBuilder<TestActivityPage>& t) {
        t.Setting("Exp", &TestActivityPage::Exp).Setting("Gems", &TestActivityPage::Gems);
    }
};

class YardHost : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        mRoot = std::filesystem::temp_directory_path() /
                (std::string("puppy-yard-") + info->name() + "-" + std::to_string(::getpid()));
        std::filesystem::remove_all(mRoot);
        const std::filesystem::path assets = PUPPY_ASSET_DIR;
        std::filesystem::create_directories(mRoot / "assets" / "scenes");
        std::filesystem::create_directory_symlink(assets / "resources",
                                                  mRoot / "assets" / "resources");
        // The test's own scenes first: its "P001" stands in for the real page.
        for (const auto& dir : {std::filesystem::path(YARD_TEST_SCENES), assets / "scenes"})
            for (const auto& f : std::filesystem::directory_iterator(dir)) {
                const auto link = mRoot / "assets" / "scenes" / f.path().filename();
                if (!std::filesystem::exists(link)) std::filesystem::create_symlink(f.path(), link);
            }
        PBase::IsLoading = false;
        UiServices::SoundEffectHook = [this](const std::string& key) { sounds.push_back(key); };
    }
    void TearDown() override {
        UiServices::SoundEffectHook = nullptr;
        mHost.reset();
        engine::PrefStore::ResetDefault();
        std::filesystem::remove_all(mRoot);
    }
    engine::TestHost& Start(const std::string& scene, int width = 1280, int height = 720) {
        mHost.reset();
        engine::PrefStore::ResetDefault();
        auto& gm = game_model::GameManager::Instance();
        gm.LastExpRewardsCount = gm.LastGemRewardsCount = 0;
        gm.LastNeedShowIcons.clear();
        gm.mLastOpenedGames.clear();
        gm.CurSelectAni = nullptr;
        gm.SelectedAniKey = 1001;
        engine::HostOptions o;
        o.dataDir = (mRoot / "data").string();
        o.assets = (mRoot / "assets").string();
        o.width = width;
        o.height = height;
        mHost = std::make_unique<engine::TestHost>(o, scene);
        EXPECT_TRUE(mHost->Ok()) << mHost->Error();
        return *mHost;
    }
    std::string ActiveScene() const {
        const engine::Scene* s = engine::SceneManager::GetActiveScene();
        return s ? s->Name() : "";
    }
    MainScene* Yard() const {
        engine::GameObject* go = mHost->Find("MainScene");
        return go ? go->GetComponent<MainScene>() : nullptr;
    }
    // Frames until the yard's play has begun and no switch runs.
    MainScene* RunToYard(float seconds = 12) {
        for (int i = 0; i < int(seconds * 60); ++i) {
            MainScene* y = ActiveScene() == "Main" ? Yard() : nullptr;
            if (y != nullptr && y->GameInited() && !PBase::IsLoading && !LoadingScene::Current())
                return y;
            mHost->Frames(1);
        }
        return nullptr;
    }
    template <class Pred>
    bool RunUntil(Pred pred, float seconds) {
        for (int i = 0; i < int(seconds * 60); ++i) {
            if (pred()) return true;
            mHost->Frames(1);
        }
        return pred();
    }
    // A tap on a point of the 3D yard as the main camera shows it.
    void TapWorld(const engine::Vec3& p) {
        engine::Camera* cam = engine::Camera::Main();
        ASSERT_NE(cam, nullptr);
        const engine::Vec3 s = cam->WorldToScreenPoint(p);
        mHost->Tap(s.x, float(engine::Screen::Height()) - s.y);
    }
    int Count(const std::string& key) const {
        return int(std::count(sounds.begin(), sounds.end(), key));
    }

    std::filesystem::path mRoot;
    std::unique_ptr<engine::TestHost> mHost;
    std::vector<std::string> sounds;
};
