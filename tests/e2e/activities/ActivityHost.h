#pragma once
// Runs the activity pages in a headless host over a copy of the assets whose "Main" is a
// stand-in yard, with a data folder of the test's own.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>

#include "engine/core/Core.h"
#include "engine/platform/Platform.h"
#include "engine/scene/SceneModule.h"
#include "engine/store/PrefStore.h"
#include "framework/app/LoadingScene.h"
#include "framework/app/PBase.h"
#include "game_model/GameManager.h"

namespace activity_test {

class ActivityHost : public ::testing::Test {
protected:
    void SetUp() override {
        // The software rasteriser starts a thread per core in every test process; on a
        // shared machine that many spinning threads stall the runs. Two are plenty here.
        ::setenv("LP_NUM_THREADS", "2", 0);
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        mRoot = std::filesystem::temp_directory_path() /
                (std::string("puppy-act-") + info->name() + "-" + std::to_string(::getpid()));
        std::filesystem::remove_all(mRoot);
        const std::filesystem::path assets = PUPPY_ASSET_DIR;
        std::filesystem::create_directories(mRoot / "assets" / "scenes");
        std::filesystem::create_directory_symlink(assets / "resources",
                                                  mRoot / "assets" / "resources");
        // The test's own scenes first, so its "Main" stands in for the yard's.
        for (const auto& dir : {std::filesystem::path(ACTIVITY_TEST_SCENES), assets / "scenes"})
            for (const auto& f : std::filesystem::directory_iterator(dir)) {
                const auto link = mRoot / "assets" / "scenes" / f.path().filename();
                if (!std::filesystem::exists(link)) std::filesystem::create_symlink(f.path(), link);
            }
        PBase::IsLoading = false;
        auto& gm = Gm();
        gm.LastExpRewardsCount = 0;
        gm.LastGemRewardsCount = 0;
        gm.mLastOpenedGames.clear();
        gm.LastNeedShowIcons.clear();
    }
    void TearDown() override {
        mHost.reset();
        engine::PrefStore::ResetDefault();
        std::filesystem::remove_all(mRoot);
    }
    static game_model::GameManager& Gm() { return game_model::GameManager::Instance(); }

    engine::TestHost& Start(const std::string& scene, uint64_t seed = 1, int width = 1280,
                            int height = 720) {
        mHost.reset();
        engine::PrefStore::ResetDefault();
        engine::HostOptions o;
        o.dataDir = (mRoot / "data").string();
        o.assets = (mRoot / "assets").string();
        o.seed = seed;
        // Screenshots of scripted runs stay in the build folder, to be looked at.
        o.shotsDir =
            (std::filesystem::path(PUPPY_TEST_BIN_DIR).parent_path() / "activity-shots").string();
        o.width = width;
        o.height = height;
        mHost = std::make_unique<engine::TestHost>(o, scene);
        EXPECT_TRUE(mHost->Ok()) << mHost->Error();
        return *mHost;
    }
    // From the yard into a page, as the mini-game bar does, until the page has begun.
    void Enter(const std::string& page, int puppy) {
        Gm().SelectedAniKey = puppy;
        Gm().SaveSelectAniKey(puppy);
        Gm().EnterGame(puppy, Gm().ToPage(page));
        ASSERT_TRUE(LoadingScene::GotoScene(page));
        RunUntilIdle();
        ASSERT_EQ(ActiveScene(), page);
        // The page's poll sees the overlay gone and begins the game.
        ASSERT_TRUE(RunUntil(
            [] {
                auto* root = engine::GameObject::FindObjectOfType<PBase>();
                return root && root->GameInited();
            },
            2));
    }
    std::string ActiveScene() const {
        const engine::Scene* s = engine::SceneManager::GetActiveScene();
        return s ? s->Name() : "";
    }
    bool Switching() const { return PBase::IsLoading || LoadingScene::Current(); }
    void RunUntilIdle(float seconds = 8) {
        mHost->Frames(2);
        for (int i = 0; Switching() && i < int(seconds * 60); ++i) mHost->Frames(1);
    }
    // Frames until done() holds, at most `seconds`; false when it never did.
    bool RunUntil(const std::function<bool()>& done, float seconds) {
        for (int i = 0; i < int(seconds * 60); ++i) {
            if (done()) return true;
            mHost->Frames(1);
        }
        return done();
    }
    engine::GameObject* Find(const std::string& path) const { return mHost->Find(path); }

    // Random taps, drags, swipes and held presses over the whole screen of w x h pixels, a
    // frame or a few apart; the page is entered again whenever the input has left it (the
    // corner menu, the back key). Returns how often it was entered again.
    int Monkey(const std::string& page, int puppy, int events, uint64_t seed, float w, float h) {
        std::mt19937_64 rng(seed);
        std::uniform_real_distribution<float> x(0, w), y(0, h), u(0, 1);
        auto pt = [](float px, float py) {
            return std::to_string(int(px)) + "," + std::to_string(int(py));
        };
        int reentries = 0;
        for (int i = 0; i < events; ++i) {
            if (!Switching() && ActiveScene() != page) {
                ++reentries;
                Enter(page, puppy);
            }
            const float r = u(rng);
            const float ax = x(rng), ay = y(rng);
            if (r < 0.5f) {
                mHost->Tap(ax, ay);
            } else if (r < 0.7f) {
                mHost->Drag(pt(ax, ay), pt(x(rng), y(rng)), 0.02f + 0.08f * u(rng));
            } else if (r < 0.9f) {
                // A swipe from the point, mostly upward or sideways.
                const float dx = (u(rng) - 0.5f) * w * 0.3f, dy = -u(rng) * h * 0.4f;
                mHost->Drag(pt(ax, ay), pt(ax + dx, ay + dy), 0.05f);
            } else if (r < 0.999f) {
                mHost->Press(ax, ay);
                mHost->Frames(1 + int(u(rng) * 4));
                mHost->Move(x(rng), y(rng));
                mHost->Frames(1);
                mHost->Release(x(rng), y(rng));
            } else {
                mHost->Key("back");
            }
            mHost->Frames(1 + int(u(rng) * 2));
        }
        return reentries;
    }

    std::filesystem::path mRoot;
    std::unique_ptr<engine::TestHost> mHost;
};

}  // namespace activity_test
