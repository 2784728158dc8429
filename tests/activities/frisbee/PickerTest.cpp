// The frisbee picker on its template: choosing, confirming, and sliding away.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "activities/frisbee/P005GameBox.h"
#include "engine/core/Core.h"
#include "engine/physics/Physics.h"
#include "engine/render/Render.h"
#include "engine/scene/Assets.h"
#include "engine/store/PrefStore.h"
#include "engine/ui/UI.h"
#include "framework/ui/DragObject.h"
#include "framework/ui/UiServices.h"
#include "tests/support/UiScene.h"

namespace {

// Runs a generated frisbee picker through its life: the items rise into view, a tap raises one, a
// further tap confirms it, and Hide ends with the picker gone. Two counters fed by the picker's
// events tell choosing from confirming. Taps are made by calling the touch handler directly, which
// bypasses the colliders, so the handler's own guards are tested apart from Touchable. Much of the
// state changes at the end of a move, so the waits between taps decide what a tap means.
struct Picker : test_support::UiScene {
    engine::Ref<P005GameBox> box;
    int selected = 0, completed = 0;

    void SetUp() override {
        UiScene::SetUp();
        Child("Screen_Bottom");
        box = P005GameBox::Generate();
        ASSERT_TRUE(box);
        box->OnItemSelected.Add([this](DragObject*) { ++selected; }, this);
        box->OnItemCompleted.Add([this](DragObject*) { ++completed; }, this);
        Run(1.5f);  // the items come up one after another
    }
    // Takes the frisbee's number, 1 to 4, which is also its tag, and shifts it to the list's
    // zero-based index.
    DragObject& Item(int i) const { return *box->mGameItems[size_t(i - 1)]; }
    float Y(int i) const { return Item(i).GetTransform().LocalPosition().y; }
    bool Touchable(int i) const {
        return Item(i).GetGameObject().GetComponent<engine::Collider>()->Enabled();
    }
};

TEST_F(Picker, FourFrisbeesComeUpTaggedOneToFour) {
    ASSERT_EQ(box->mGameItems.size(), 4u);
    for (int i = 1; i <= 4; ++i) {
        EXPECT_EQ(Item(i).Tag, i);
        EXPECT_FALSE(Item(i).CanDragMove);
        EXPECT_NEAR(Y(i), P005GameBox::kShownY, 1e-3);
        EXPECT_TRUE(box->mGameItemShowers[size_t(i - 1)]);
    }
}

TEST_F(Picker, ATapChoosesASecondTapAfterTheRaiseConfirms) {
    box->OnTouchItemBegin(&Item(2));
    EXPECT_EQ(selected, 1);
    EXPECT_FALSE(Touchable(2));  // while it rises
    // Again before the raise has ended: no confirm, the first raise of this picker is due.
    box->OnTouchItemBegin(&Item(2));
    EXPECT_EQ(completed, 0);
    Run(0.35f);
    EXPECT_TRUE(box->bMovedUp);
    EXPECT_TRUE(Touchable(2));
    EXPECT_NEAR(Y(2), P005GameBox::kRaisedY, 1e-3);
    box->OnTouchItemBegin(&Item(2));
    EXPECT_EQ(completed, 1);
    // The confirming tap doesn't count as a second choice.
    EXPECT_EQ(selected, 1);
}

TEST_F(Picker, ChoosingAnotherLowersTheFirst) {
    box->OnTouchItemBegin(&Item(1));
    Run(0.4f);
    box->OnTouchItemBegin(&Item(3));
    EXPECT_EQ(selected, 2);
    Run(1.2f);
    // The first frisbee must be fully reset, with height and rotation back at zero and its
    // collider on again, or it could not be chosen later.
    EXPECT_NEAR(Y(1), 0, 1e-3);
    EXPECT_NEAR(glm::length(Item(1).GetTransform().LocalEulerAngles()), 0, 0.1);
    EXPECT_TRUE(Touchable(1));
    EXPECT_NEAR(Y(3), P005GameBox::kRaisedY, 1e-3);
    // Once a raise has ended in this picker, the next chosen one confirms at once.
    box->OnTouchItemBegin(&Item(3));
    EXPECT_EQ(completed, 1);
}

TEST_F(Picker, HideTakesNoMoreTapsAndCallsBackOnceAfterASecond) {
    int called = 0;
    box->Hide([&called] { ++called; });
    EXPECT_TRUE(box->IsHiding());
    for (int i = 1; i <= 4; ++i) EXPECT_FALSE(Touchable(i));
    // Sent past the disabled colliders, this tap shows that the handler itself ignores input while
    // hiding.
    box->OnTouchItemBegin(&Item(1));
    EXPECT_EQ(selected, 0);
    Run(0.9f);
    EXPECT_EQ(called, 0);
    Run(0.2f);
    EXPECT_EQ(called, 1);
    Run(0.5f);
    // Nothing here clears the reference; it turns false because the picker is gone by 1.6 s, and
    // the callback has not run again.
    EXPECT_FALSE(box);
    EXPECT_EQ(called, 1);
}

}  // namespace
