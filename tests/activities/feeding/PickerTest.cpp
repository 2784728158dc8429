// The food picker on its template, and the feeding page's small rules.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "activities/feeding/P003AniAI.h"
#include "activities/feeding/P003GameBox.h"
#include "activities/feeding/P003Scene.h"
#include "engine/core/Core.h"
#include "engine/physics/Physics.h"
#include "engine/render/Render.h"
#include "engine/scene/Assets.h"
#include "engine/store/PrefStore.h"
#include "engine/tween/Tween.h"
#include "engine/ui/UI.h"
#include "framework/ui/DragObject.h"
#include "framework/ui/UiServices.h"
#include "tests/support/UiScene.h"

namespace {

// Drives a real food picker, generated under a bottom-left screen anchor, through its drawer and
// button states, then checks two stand-alone feeding rules without a scene. The picker tests call
// its methods directly and let time pass with Run, because the slides are spread over frames and
// the state halfway through matters as much as the end. The fixture starts with the drawer closed,
// which the no-op swap and the plain hide rely on.
struct Picker : test_support::UiScene {
    P003GameBox* box = nullptr;

    void SetUp() override {
        UiScene::SetUp();
        Child("Screen_BottomLeft");
        box = P003GameBox::Generate();
        ASSERT_NE(box, nullptr);
        w.Tick(0.01f);
    }
    // One disabled collider is enough for false, so this reads true only when the whole drawer
    // takes touches. An empty list would also give true.
    bool ItemsTouchable() const {
        for (const auto& item : box->mGameItems)
            if (!item->GetGameObject().GetComponent<engine::Collider>()->Enabled()) return false;
        return true;
    }
    engine::Vec3 SwapPos() const { return box->mSwapBtn->GetTransform().LocalPosition(); }
};

// Tags count from 1 while the list counts from 0, so item 0 carries tag 1 and shows "X  5".
// Numbers just outside 1 to 5 have a threshold of 0.
TEST_F(Picker, EachFoodShowsItsThresholdAndCarriesItsNumber) {
    ASSERT_EQ(box->mGameItems.size(), 5u);
    const char* texts[] = {"X  5", "X  2", "X  3", "X  4", "X  6"};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i + 1);
        DragObject* item = box->mGameItems[size_t(i)].Get();
        EXPECT_EQ(item->Tag, i + 1);
        EXPECT_FALSE(item->CanDragMove);
        auto* num = item->GetGameObject().GetTransform().FindInAllChildren("Num");
        ASSERT_NE(num, nullptr);
        EXPECT_EQ(num->GetGameObject().GetComponent<engine::UILabel>()->Text(), texts[i]);
    }
    EXPECT_EQ(box->ThresholdOf(0), 0);
    EXPECT_EQ(box->ThresholdOf(6), 0);
}

TEST_F(Picker, ShowSlidesTheButtonInThenOpensTheDrawer) {
    int shown = 0;
    box->Show([&shown] { ++shown; });
    EXPECT_FALSE(box->mSwapBtn->IsEnabled());
    EXPECT_EQ(SwapPos(), P003GameBox::kSwapParked);
    // The two waits split the sequence: by 0.32 s the button has arrived and takes taps, but the
    // foods stay untouchable until the drawer has opened, checked at 1.02 s.
    Run(0.32f);
    EXPECT_EQ(shown, 1);  // at once, while the drawer still opens
    EXPECT_TRUE(box->mSwapBtn->IsEnabled());
    EXPECT_FALSE(ItemsTouchable());
    Run(0.7f);
    EXPECT_TRUE(box->mSwapShowed);
    EXPECT_TRUE(ItemsTouchable());
    EXPECT_EQ(box->mBackground->GetTransform().LocalPosition(), P003GameBox::kBackOpen);
    EXPECT_EQ(SwapPos(), P003GameBox::kSwapOpen);
    // The absolute value accepts a half turn read back as either 180 or -180 degrees.
    EXPECT_NEAR(std::abs(box->mSwapBtn->GetTransform().LocalEulerAngles().z), 180, 0.5);
}

TEST_F(Picker, ASwapToTheCurrentStateOnlyRunsItsCallback) {
    int called = 0;
    const engine::Vec3 back = box->mBackground->GetTransform().LocalPosition();
    box->Swap(false, [&called] { ++called; });
    EXPECT_EQ(called, 1);
    // With no tween started, the callback has to come from the Swap call itself; no time is run
    // here.
    EXPECT_FALSE(engine::Tweens::IsTweening(&box->mBackground->GetTransform()));
    EXPECT_EQ(box->mBackground->GetTransform().LocalPosition(), back);
}

// No Show comes first, so there is no drawer to close and the button's own slide is the whole
// wait.
TEST_F(Picker, HideOnAClosedDrawerParksTheButtonAtOnce) {
    box->Hide();
    EXPECT_FALSE(box->mSwapBtn->IsEnabled());
    Run(0.32f);
    EXPECT_EQ(SwapPos(), P003GameBox::kSwapParked);
    EXPECT_TRUE(box->mSwapBtn->IsEnabled());
}

TEST(FeedingRules, ThePuppyStopsShortOfTheFoodOnItsOwnSide) {
    struct Case {
        engine::Vec3 food, puppy, stop;
    };
    // The stop lies 0.3 from the food towards the puppy: food at z -0.9 with the puppy at 0 gives
    // -0.6.
    const Case cases[] = {{{0, 0, 0}, {1, 0, 0}, {0.3f, 0, 0}},
                          {{0, 0, -0.9f}, {0, 0, 0}, {0, 0, -0.6f}},
                          {{2, 0, 2}, {2, 0, 2}, {2, 0, 2}}};  // on the food: no direction
    for (const Case& c : cases) {
        const engine::Vec3 s = P003AniAI::StopShortOf(c.food, c.puppy);
        EXPECT_NEAR(s.x, c.stop.x, 1e-5);
        EXPECT_NEAR(s.z, c.stop.z, 1e-5);
    }
}

TEST(FeedingRules, EveryMealPaysItsFoodsGemsAndTwiceThatInExperience) {
    const int gems[] = {10, 5, 6, 8, 12};
    for (int food = 1; food <= 5; ++food) {
        EXPECT_EQ(P003Scene::MealOf(food).gems, gems[food - 1]);
        EXPECT_EQ(P003Scene::MealOf(food).exp, 2 * gems[food - 1]);
    }
    // Numbers outside the five foods pay nothing.
    EXPECT_EQ(P003Scene::MealOf(0).gems, 0);
    EXPECT_EQ(P003Scene::MealOf(9).gems, 0);
}

}  // namespace
