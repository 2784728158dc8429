// All sixteen puppies in a row, each in its own clip, rendered headless.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>

#include "PuppyFixture.h"
#include "engine/core/Core.h"
#include "engine/render/Render.h"
#include "game_model/Animal.h"

namespace game_model::testing {
namespace {

class PuppyLineup : public PuppyTest {};

TEST_F(PuppyLineup, SixteenPuppiesInDifferentClipsFillThePicture) {
    // IsNull is asked only after Open has succeeded. A machine that cannot draw skips the test
    // instead of failing it.
    if (!engine::Display::Open({.width = 1280, .height = 360, .headless = true}) ||
        engine::Display::IsNull())
        GTEST_SKIP() << "no OpenGL here";

    const engine::Color sky(0.2f, 0.25f, 0.3f, 1.0f);
    engine::GameObject* cam = engine::GameObject::Create("Main Camera");
    cam->SetTag("MainCamera");
    cam->GetTransform().SetPosition({0, 0.5f, -9});
    auto* camera = cam->AddComponent<engine::Camera>();
    // At distance 9, a vertical angle of 30 degrees shows about 2.4 units up and down. At 1280 by
    // 360 that is about 8.6 to each side, enough for a row that ends at 7.5.
    camera->FieldOfView = 30;
    camera->ClearFlags = engine::CameraClearFlags::SolidColor;
    camera->BackgroundColor = sky;
    engine::GameObject* sun = engine::GameObject::Create("Sun");
    sun->GetTransform().SetEulerAngles({40, 30, 0});
    sun->AddComponent<engine::Light>();

    static constexpr std::array<const char*, 16> kClips = {
        "A_idle", "B_idle", "C_idle", "A_walk", "A_run",   "A_sleep", "A_cry", "A_eat",
        "A_jump", "AtoB",   "BtoA",   "A_play", "Bark_01", "B_paw",   "A_wag", "B_sit_high"};
    engine::GameObject* row = engine::GameObject::Create("Row");
    std::vector<Animal*> puppies;
    for (int i = 0; i < 16; ++i) {
        // Ids and places both follow i: puppy 1001 stands at x -7.5 and puppy 1016 at 7.5, so the
        // row is centred on the camera.
        Animal* a = Animal::Generate(1001 + i, &row->GetTransform(),
                                     engine::Vec3(-7.5f + static_cast<float>(i), 0, 0));
        ASSERT_NE(a, nullptr) << "puppy " << 1001 + i;
        a->GetTransform().SetEulerAngles({0, 180, 0});  // facing the camera
        // Without shadows, the pixels counted below come from the puppies themselves.
        a->CurShadowType = Animal::ShadowType::None;
        puppies.push_back(a);
    }
    // One tick runs before the clips are chosen, so first-frame work cannot come after and replace
    // them.
    w.Tick(1.0f / 60);
    for (int i = 0; i < 16; ++i)
        puppies[static_cast<size_t>(i)]->PlayAnimation(kClips[static_cast<size_t>(i)],
                                                       engine::WrapMode::Loop, 0.0f, 1.0f);
    // Twenty ticks are a third of a second, which takes the clips past their first frame before
    // the picture is read.
    for (int f = 0; f < 20; ++f) w.Tick(1.0f / 60);

    const engine::Image shot = engine::Display::ReadPixels();
    shot.SavePng((std::filesystem::path(PUPPY_TEST_BIN_DIR) / "puppy-lineup.png").string());
    // Each puppy's slot of the picture must show something other than the sky.
    const int slot = shot.width / 16;
    for (int i = 0; i < 16; ++i) {
        int covered = 0;
        // Every second pixel both ways is enough: an 80 by 360 slot gives 7200 samples, of which
        // more than 50 must differ.
        for (int y = 0; y < shot.height; y += 2)
            for (int x = i * slot; x < (i + 1) * slot; x += 2) {
                const engine::Color c = shot.GetPixel(x, y);
                // The differences of the three channels are added up, and the 0.1 margin absorbs
                // the rounding of the stored sky colour.
                if (std::abs(c.r - sky.r) + std::abs(c.g - sky.g) + std::abs(c.b - sky.b) > 0.1f)
                    ++covered;
            }
        EXPECT_GT(covered, 50) << "puppy " << 1001 + i << " (" << kClips[static_cast<size_t>(i)]
                               << ") is not in the picture";
    }
    engine::Display::Close();
}

}  // namespace
}  // namespace game_model::testing
