// Deferred refresh, check box groups and lock overlays.
#include "engine/ui/UIButton.h"
#include "engine/ui/UICamera.h"
#include "engine/ui/UIPanel.h"
#include "framework/components/CheckBox.h"
#include "framework/components/LockObject.h"
#include "framework/ui/DragObject.h"
#include "framework/util/ToolUtils.h"
#include "tests/framework/components/ComponentsFixture.h"

using namespace engine;

namespace comptest {
namespace {

// Counts how often Refresh runs, which tells marks folded into one refresh from repeated work.
// With markInside set, Refresh marks its own object again, the case that could loop.
class CountingRefresh : public DirtyObject {
    ENGINE_COMPONENT(CountingRefresh, DirtyObject)
public:
    static void Describe(TypeBuilder<CountingRefresh>&) {}
    int refreshes = 0;
    bool markInside = false;

protected:
    void Refresh() override {
        ++refreshes;
        if (markInside) Dirty();
    }
};

ENGINE_REGISTER(CountingRefresh)

using DirtyObjectTest = ComponentsTest;

TEST_F(DirtyObjectTest, RefreshesOnceOnTheFirstFrameAndOncePerMarkedFrame) {
    auto* d = GameObject::Create("Tile")->AddComponent<CountingRefresh>();
    // Adding the component does not refresh it. The first frame does, although nobody has called
    // Dirty.
    EXPECT_EQ(d->refreshes, 0);
    Frames(1);
    EXPECT_EQ(d->refreshes, 1);
    Frames(3);
    EXPECT_EQ(d->refreshes, 1);

    // Three marks before one frame fold into a single refresh, so the count goes from 1 to 2.
    d->Dirty();
    d->Dirty();
    d->Dirty();
    EXPECT_EQ(d->refreshes, 1);  // only marked so far
    Frames(1);
    EXPECT_EQ(d->refreshes, 2);
    Frames(1);
    EXPECT_EQ(d->refreshes, 2);

    // A mark made while refreshing belongs to that refresh.
    d->markInside = true;
    // The count stands at 2 here. If the inner mark survived, each of the three frames would
    // refresh and the count would reach 5; 3 means it was dropped.
    d->Dirty();
    Frames(3);
    EXPECT_EQ(d->refreshes, 3);
    EXPECT_FALSE(d->IsDirty());
}

// Puts the boxes side by side under one parent, since a box's group is made up of its siblings.
class CheckBoxTest : public ComponentsTest {
protected:
    struct Box {
        CheckBox* box;
        UIButton* selected;
        UIButton* unselected;
    };
    // Builds a box with its two buttons as children. Selecting a box deselects its active
    // siblings, so the order of MakeBox calls matters when more than one is made with true.
    Box MakeBox(const std::string& name, bool selected) {
        GameObject* go = GameObject::Create(name, &mTabs->GetTransform());
        auto* sel = GameObject::Create("Sel", &go->GetTransform())->AddComponent<UIButton>();
        auto* unsel = GameObject::Create("Unsel", &go->GetTransform())->AddComponent<UIButton>();
        auto* box = go->AddComponent<CheckBox>();
        box->SelectedButton = sel;
        box->UnSelectedButton = unsel;
        box->SetIsSelected(selected);
        return {box, sel, unsel};
    }
    // Runs the click list directly, without any pointer input, so the test decides which button is
    // clicked.
    static void Click(UIButton* b) { EventDelegate::Execute(b->OnClickList); }
    void SetUp() override {
        ComponentsTest::SetUp();
        mTabs = GameObject::Create("Tabs");
    }
    GameObject* mTabs = nullptr;
};

TEST_F(CheckBoxTest, OneSelectedAtATimeAmongActiveSiblings) {
    Box a = MakeBox("A", false);
    Box c = MakeBox("C", true);  // inactive: out of the group's reach
    c.box->GetGameObject().SetActive(false);
    // Selected after C went inactive; with C still active, this would have deselected it.
    Box b = MakeBox("B", true);
    EXPECT_TRUE(c.box->IsSelected());
    Frames(1);
    EXPECT_FALSE(a.selected->GetGameObject().ActiveSelf());
    EXPECT_TRUE(a.unselected->GetGameObject().ActiveSelf());
    EXPECT_TRUE(b.selected->GetGameObject().ActiveSelf());

    std::vector<std::pair<CheckBox*, bool>> seen;
    // Copies the state at the moment of the call, because the selection changes once the handlers
    // are done.
    a.box->OnClick.Add([&](CheckBox* s) { seen.emplace_back(s, s->IsSelected()); });
    Click(a.unselected);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].first, a.box);
    EXPECT_FALSE(seen[0].second);  // handlers see the old state
    EXPECT_TRUE(a.box->IsSelected());
    EXPECT_FALSE(b.box->IsSelected());
    EXPECT_TRUE(c.box->IsSelected());
    // The flags above changed within the click itself; the buttons are swapped by the refresh on
    // the next frame.
    Frames(1);
    EXPECT_TRUE(a.selected->GetGameObject().ActiveSelf());
    EXPECT_FALSE(a.unselected->GetGameObject().ActiveSelf());
    EXPECT_FALSE(b.selected->GetGameObject().ActiveSelf());
    EXPECT_TRUE(b.unselected->GetGameObject().ActiveSelf());

    // A click on the shown selected button never deselects.
    Click(a.selected);
    // The second click still reaches the handlers, though it leaves the selection as it was.
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_TRUE(a.box->IsSelected());
}

TEST_F(CheckBoxTest, TargetPagesFollowTheSelection) {
    Box a = MakeBox("A", true);
    Box b = MakeBox("B", false);
    GameObject* plain = GameObject::Create("PlainPage");
    GameObject* faded = GameObject::Create("FadedPage");
    // A page with a panel is shown and hidden by fading its alpha; PlainPage has none and is
    // switched on and off at once.
    auto* panel = faded->AddComponent<UIPanel>();
    panel->SetAlpha(0);
    a.box->TargetPage = plain;
    b.box->TargetPage = faded;
    Frames(1);
    EXPECT_TRUE(plain->ActiveSelf());
    // Deselected with its panel already invisible: only invisible, still active.
    EXPECT_TRUE(faded->ActiveSelf());

    b.box->SetIsSelected(true);
    Frames(1);
    EXPECT_FALSE(plain->ActiveSelf());
    Seconds(0.35f);
    EXPECT_FLOAT_EQ(panel->Alpha(), 1.0f);

    a.box->SetIsSelected(true);
    // Partway through the fade-out the page has to stay active, or it would vanish instead of
    // fading. It is switched off once the fade is over, here within 0.15 + 0.25 = 0.4 s.
    Seconds(0.15f);
    EXPECT_TRUE(faded->ActiveSelf());
    EXPECT_GT(panel->Alpha(), 0.0f);
    EXPECT_LT(panel->Alpha(), 1.0f);
    Seconds(0.25f);
    EXPECT_FALSE(faded->ActiveSelf());
}

class LockObjectTest : public ComponentsTest {
protected:
    // Both child objects are assigned before the first frame, whose refresh shows one and hides
    // the other.
    LockObject* MakeLock() {
        GameObject* badge = GameObject::Create("Lock");
        auto* lock = badge->AddComponent<LockObject>();
        lock->GetFreeObj = GameObject::Create("GetFree", &badge->GetTransform());
        lock->LockObj = GameObject::Create("Locked", &badge->GetTransform());
        return lock;
    }
    void SetUp() override {
        ComponentsTest::SetUp();
        UICamera::Reset();
        // The lock reads the pointer position through this static, so tests steer a gesture by
        // writing mTouch.
        UICamera::CurrentTouch = &mTouch;
    }
    void TearDown() override {
        // The static points into this fixture and must not outlive it.
        UICamera::CurrentTouch = nullptr;
        ToolUtils::ClearGetFreeUnlocked();
        ComponentsTest::TearDown();
    }
    MouseOrTouch mTouch;
};

TEST_F(LockObjectTest, TouchModesAndSwipes) {
    using Mode = LockObject::TriggerMode;
    using Dir = LockObject::TriggerDirection;
    // One input event; triggersAfter is the running total for the case, not the number added by
    // this step.
    struct Step {
        char kind;  // p press, m move to x/y, r release
        Vec2 pos;
        int triggersAfter;
    };
    struct Case {
        const char* name;
        Mode mode;
        Dir dir;
        std::vector<Step> steps;
    };
    // The swipes bracket the needed force. From x = 10, a move to 100 covers 90 and does nothing,
    // while 130 covers 120 and triggers; 101 upwards is enough too. Distance counts from the
    // press, not from the last move: the step from 60 to 130 is just 70. A release after a swipe
    // adds no second trigger.
    const Case cases[] = {
        {"touch triggers on the press", Mode::Touch, Dir::None, {{'p', {0, 0}, 1}}},
        {"tap up triggers on release",
         Mode::TouchUp,
         Dir::None,
         {{'p', {0, 0}, 0}, {'r', {0, 0}, 1}}},
        {"a drag cancels the release",
         Mode::TouchUp,
         Dir::None,
         {{'p', {0, 0}, 0}, {'m', {5, 0}, 0}, {'r', {5, 0}, 0}}},
        {"swipe right past the force",
         Mode::TouchUp,
         Dir::Right,
         {{'p', {10, 10}, 0}, {'m', {60, 10}, 0}, {'m', {130, 10}, 1}, {'r', {130, 10}, 1}}},
        {"swipe right too short",
         Mode::TouchUp,
         Dir::Right,
         {{'p', {10, 10}, 0}, {'m', {100, 10}, 0}, {'r', {100, 10}, 0}}},
        {"swipe left", Mode::TouchUp, Dir::Left, {{'p', {200, 0}, 0}, {'m', {50, 0}, 1}}},
        {"swipe the wrong way", Mode::TouchUp, Dir::Left, {{'p', {0, 0}, 0}, {'m', {150, 0}, 0}}},
        {"swipe up", Mode::TouchUp, Dir::Up, {{'p', {0, 0}, 0}, {'m', {0, 101}, 1}}},
    };
    for (const Case& c : cases) {
        // A new lock for each case, so no press or swipe state carries over from the one before.
        LockObject* lock = MakeLock();
        lock->TMode = c.mode;
        lock->TDirection = c.dir;
        int triggers = 0;
        lock->OnTrigger = [&] { ++triggers; };
        Frames(1);
        DragObject* drag = lock->GetDragObject();
        ASSERT_NE(drag, nullptr) << c.name;
        EXPECT_FALSE(drag->CanDragMove);
        for (const Step& s : c.steps) {
            // Set before the event is raised. The moves below pass a zero delta, so the lock can
            // judge the gesture by this position alone.
            mTouch.pos = s.pos;
            if (s.kind == 'p') {
                // The press counts as handled in Touch mode, where it triggers at once; in TouchUp
                // mode it is left unhandled.
                const auto handled = drag->OnTouchBegin.Raise(drag);
                EXPECT_EQ(handled.value_or(false), c.mode == Mode::Touch) << c.name;
            } else if (s.kind == 'm') {
                drag->OnMoving.Raise(drag, Vec2(0));
            } else {
                // With value_or(true) a missing answer fails the check: a handler must be attached
                // and must return false.
                EXPECT_FALSE(drag->OnTouchEnd.Raise(drag).value_or(true)) << c.name;
            }
            EXPECT_EQ(triggers, s.triggersAfter) << c.name << " step " << s.kind;
        }
        // OnTrigger holds a reference to this iteration's counter, so the lock has to go before
        // the counter does.
        Object::DestroyImmediate(&lock->GetGameObject());
    }
}

TEST_F(LockObjectTest, RefreshStatesAndTheFreeUnlock) {
    LockObject* locked = MakeLock();
    // Without the free unlock the badge waits in WaitUnLock and shows LockObj; the other lock
    // keeps the default and shows GetFreeObj.
    locked->NeedGetFree = false;
    LockObject* free = MakeLock();
    free->GetFreeKey = "Hat:1001";
    int triggers = 0;
    free->OnTrigger = [&] { ++triggers; };
    Frames(1);
    EXPECT_EQ(locked->CurState(), LockObject::State::WaitUnLock);
    EXPECT_TRUE(locked->LockObj->ActiveSelf());
    EXPECT_FALSE(locked->GetFreeObj->ActiveSelf());
    EXPECT_EQ(free->CurState(), LockObject::State::WaitGetFree);
    EXPECT_TRUE(free->GetFreeObj->ActiveSelf());
    EXPECT_FALSE(free->LockObj->ActiveSelf());

    // With its own trigger set, the badge never asks for the unlock itself.
    free->Trigger();
    EXPECT_EQ(triggers, 1);

    // Unlocked elsewhere: the every-2-seconds refresh notices and removes the badge.
    const Ref<GameObject> freeObj(&free->GetGameObject());
    ToolUtils::SetGetFreeUnlocked("Hat:1001", true);
    // One frame plus 1.5 s is about 1.52 s, short of the 2 second refresh; 0.6 s more makes about
    // 2.12 s and passes it.
    Seconds(1.5f);
    EXPECT_TRUE(freeObj);
    Seconds(0.6f);
    EXPECT_FALSE(freeObj);
    EXPECT_EQ(locked->CurState(), LockObject::State::WaitUnLock);
}

TEST_F(LockObjectTest, UnlockedOnItsFirstRefreshGoesWithoutTheBurst) {
    GameObject* bar = GameObject::Create("Bar");
    LockObject* lock = MakeLock();
    lock->GetTransform().SetParent(&bar->GetTransform());
    lock->GetFreeKey = "Glass:3001";
    // Set before the first frame, so the first refresh already finds the key unlocked. An empty
    // bar afterwards proves both that the badge went and that no burst was left in its place.
    ToolUtils::SetGetFreeUnlocked("Glass:3001", true);
    Frames(2);
    EXPECT_TRUE(bar->Children().empty());
}

TEST_F(LockObjectTest, RewardedCloseForItsKeyUnlocksOthersDoNot) {
    GameObject* bar = GameObject::Create("Bar");
    LockObject* lock = MakeLock();
    lock->GetTransform().SetParent(&bar->GetTransform());
    lock->GetFreeKey = "Collar:2001";
    const Ref<GameObject> obj(&lock->GetGameObject());
    Frames(1);
    // Neither call may unlock: the first carries another key, the second the right key with result
    // 0.
    ToolUtils::OnGetFreeRewardVideoClose.Raise("Hat:9", 1);
    ToolUtils::OnGetFreeRewardVideoClose.Raise("Collar:2001", 0);
    Frames(1);
    ASSERT_TRUE(obj);
    EXPECT_EQ(lock->CurState(), LockObject::State::WaitGetFree);
    // The right key with result 1 unlocks. From here on the badge is checked through the Ref,
    // since the raw lock pointer dies with its object.
    ToolUtils::OnGetFreeRewardVideoClose.Raise("Collar:2001", 1);
    Frames(2);
    EXPECT_FALSE(obj);
    // The burst stays with the badge's parent for its 2 seconds.
    ASSERT_EQ(bar->Children().size(), 1u);
    const Ref<GameObject> burst(bar->Children()[0].get());
    EXPECT_EQ(burst->Name(), "Unlock(Clone)");
    Seconds(2.1f);
    EXPECT_FALSE(burst);
}

}  // namespace
}  // namespace comptest
