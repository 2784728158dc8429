// The dress-up page from the stand-in yard: dressed and recoloured with real taps, "Ok"
// pays its small reward once, and the dress survives a restart.
#include <cstdlib>

#include "ActivityHost.h"
#include "activities/dressup/DressChest.h"
#include "activities/dressup/DressChestItem.h"
#include "activities/dressup/DressUpScene.h"
#include "engine/render/Render.h"
#include "engine/tween/Tween.h"
#include "game_model/Animal.h"
#include "game_model/UserData.h"

namespace {

using activity_test::ActivityHost;
using Location = game_model::Animal::DressLocation;

struct DressUp : ActivityHost {
    DressUpScene* Page() const {
        engine::GameObject* go = Find("DressUp");
        return go ? go->GetComponent<DressUpScene>() : nullptr;
    }
    std::string SavedHat(int dog) const {
        return game_model::UserData::Instance()
            .FindValue(game_model::Animal::ToDogDressKey(Location::Hat, dog))
            .value_or("");
    }
};

TEST_F(DressUp, DressRecolourOkPaysOnceAndTheDressIsKept) {
    Start("Main");
    Enter("DressUp", 1004);
    ASSERT_NE(Page(), nullptr);
    ASSERT_TRUE(Page()->mDressChest);
    mHost->Seconds(2);
    DressChest& chest = *Page()->mDressChest;
    EXPECT_EQ(chest.mCurDressLocation, Location::Hat);
    ASSERT_FALSE(Page()->mBtnOk->ActiveSelf());
    const auto& hats = chest.mDressElements[Location::Hat].Items;
    ASSERT_GE(hats.size(), 2u);
    const std::string hat = hats[1]->DressKey();
    // Tap the second hat on screen.
    auto* cam = Find("UI Root/Camera")->GetComponent<engine::Camera>();
    const engine::Vec3 s = cam->WorldToScreenPoint(hats[1]->GetTransform().Position());
    ASSERT_TRUE(mHost->Tap(s.x, 720 - s.y).Ok());
    mHost->Frames(3);
    EXPECT_EQ(Page()->mDog->GetDress(Location::Hat), hat);
    EXPECT_EQ(SavedHat(1004), hat);
    EXPECT_TRUE(Page()->mBtnOk->ActiveSelf());
    // The first showing rolls the wheel once and ends on the dress's own colours.
    mHost->Seconds(2);
    EXPECT_EQ(Page()->mDog->GetDressHue(Location::Hat, hat), -1);
    ASSERT_TRUE(mHost->Tap("@//3").Ok());
    mHost->Seconds(0.5f);
    EXPECT_EQ(Page()->mDog->GetDressHue(Location::Hat, hat), DressChest::kHueValue[2]);

    ASSERT_TRUE(mHost->Tap("@UI Root/Screen_Bottom/Ok").Ok());
    mHost->Frames(2);
    ASSERT_TRUE(mHost->Tap("@UI Root/Screen_Bottom/Ok").Ok());
    const int exp = Gm().LastExpRewardsCount, gems = Gm().LastGemRewardsCount;
    EXPECT_GE(exp, 1);
    EXPECT_LE(exp, 5);
    EXPECT_GE(gems, 1);
    EXPECT_LE(gems, 2);
    ASSERT_TRUE(RunUntil([this] { return !Switching() && ActiveScene() == "Main"; }, 8));
    EXPECT_EQ(Gm().LastExpRewardsCount, exp);

    // A fresh process over the same data: the hat and its colour are still on.
    Start("Main");
    Enter("DressUp", 1004);
    mHost->Seconds(1);
    EXPECT_EQ(Page()->mDog->GetDress(Location::Hat), hat);
    EXPECT_EQ(Page()->mDog->GetDressHue(Location::Hat, hat), DressChest::kHueValue[2]);
}

TEST_F(DressUp, RandomInputNeitherCrashesNorStrandsThePage) {
    // Frames, not pixels, are what random input tests: drawing off keeps thousands of
    // events within a test's time, in the sanitizer build too. Each test is its own process.
    setenv("PUPPY_NO_DRAWING", "1", 1);
    for (uint64_t seed : {11u, 12u, 13u}) {
        SCOPED_TRACE(seed);
        Start("Main", seed);
        Enter("DressUp", 1002);
        Monkey("DressUp", 1002, 400, seed, 1280, 720);
        RunUntilIdle();
        if (ActiveScene() != "DressUp") Enter("DressUp", 1002);
        ASSERT_TRUE(mHost->Key("back").Ok());
        EXPECT_TRUE(RunUntil([this] { return !Switching() && ActiveScene() == "Main"; }, 8));
    }
}

}  // namespace
