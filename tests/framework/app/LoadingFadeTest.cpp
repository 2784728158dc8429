/*
 * Steps two loading fades in ticks of 0.02 s and checks when the completion callback comes and
 * what scale or opacity is left. Each check just before the expected end is paired with one just
 * after it, so a fade that is too short or too long fails.
 */
#include <gtest/gtest.h>

#include "engine/core/Core.h"
#include "engine/render/Material.h"
#include "engine/tween/Tween.h"
#include "framework/app/LoadingFade.h"

namespace {

struct FadeFixture : testing::Test {
    engine::World w;
    void SetUp() override { engine::Tweens::Init(); }
    void Run(float seconds) {
        // Adding a half rounds to the nearest frame: 0.52 s gives 26 ticks even if the division
        // lands slightly below 26.
        for (int i = 0; i < int(seconds / 0.02f + 0.5f); ++i) w.Tick(0.02f);
    }
};

// The scale fade takes 1 s whatever it is asked for, in and out.
TEST_F(FadeFixture, ScaleFadeIgnoresTheDuration) {
    for (const bool in : {true, false}) {
        SCOPED_TRACE(in ? "in" : "out");
        auto* root = engine::GameObject::Create("Loading Root");
        // The page sits two levels down, so Create must search deeper than the direct children of
        // the root.
        auto* page = engine::GameObject::Create(
            "Loading", &engine::GameObject::Create("Frame", &root->GetTransform())->GetTransform());
        page->GetTransform().SetLocalScale(engine::Vec3(0.2f));
        LoadingFade01* fade = LoadingFade01::Create(root);
        ASSERT_EQ(fade->mLoadingPage.Get(), page);
        int done = 0;
        // The requests lie on both sides of the real second: obeying 0.1 would finish before the
        // first check, obeying 5 would miss the second.
        if (in)
            fade->FadeIn(5, [&] { ++done; });
        else
            fade->FadeOut(0.1f, [&] { ++done; });
        Run(0.5f);
        EXPECT_EQ(done, 0);
        Run(0.52f);
        EXPECT_EQ(done, 1);
        EXPECT_EQ(page->GetTransform().LocalScale(), engine::Vec3(1));
        engine::Object::DestroyImmediate(root);
    }
}

TEST_F(FadeFixture, CameraFadeCoversInTwiceTheTimeItUncovers) {
    auto* root = engine::GameObject::Create("Loading Root");
    engine::GameObject::Create("Camera", &root->GetTransform());
    LoadingCameraFade* fade = LoadingCameraFade::Create(root);
    ASSERT_NE(fade, nullptr);
    if (!fade->mMat) GTEST_SKIP() << "no shader CustomShader/Color in this build";
    EXPECT_FLOAT_EQ(fade->mMat->Color().a, 0);
    int done = 0;
    fade->FadeIn(0.5f, [&] { ++done; });
    // A request of 0.5 covers in 1 s: nothing is done at 0.6 s, and it is done at 1.02 s.
    Run(0.6f);
    EXPECT_EQ(done, 0);
    Run(0.42f);
    EXPECT_EQ(done, 1);
    EXPECT_FLOAT_EQ(fade->mMat->Color().a, 1);
    fade->FadeOut(0.5f, [&] { ++done; });
    Run(0.52f);
    EXPECT_EQ(done, 2);
    EXPECT_FLOAT_EQ(fade->mMat->Color().a, 0);
    // Without a camera below the root there is nothing to fade, and Create returns null.
    EXPECT_EQ(LoadingCameraFade::Create(engine::GameObject::Create("Bare")), nullptr);
}

}  // namespace
