// Achievements: the counts and badges of the popup, the first-seen animation, the gift given
// once, the entry's state and the photo button's countdown.
#include <gtest/gtest.h>

#include "PopupsFixture.h"
#include "engine/fx/Fx.h"
#include "engine/tween/Tween.h"
#include "framework/ui/DragObject.h"
#include "game_model/tables/GameTemplate.h"
#include "home/popups/AchievementEnter.h"
#include "home/popups/AchievementPopup.h"

namespace {

using game_model::GameTemplate;
using popups_test::PopupsFixture;

// The order is a rule: index i here is also index i in the popup's icon, label and badge arrays.
// P002 is item 0 and P004 is item 2.
const char* const kGames[] = {"P002", "P003", "P004", "P005", "P006", "P007"};

// Each test gets a fresh entry that has run one frame. The helpers change progress through the
// GameManager and then open the popup on it, so the popup and the entry are checked against the
// same saved state.
struct Achievements : PopupsFixture {
    AchievementEnter* enter = nullptr;
    void SetUp() override {
        PopupsFixture::SetUp();
        enter = AchievementEnter::Generate();
        ASSERT_NE(enter, nullptr);
        w.Tick(0.01f);
    }
    // Completions are added to what the puppy already has; 0 times leaves the game untouched.
    void Finish(int dog, const char* page, int times) {
        for (int i = 0; i < times; ++i)
            Gm().CompleteGameToAchievement(dog, game_model::ToPage(page));
    }
    // Adds the full number each game needs on top of earlier completions. A game may end above its
    // need, which still counts as reached.
    void FinishAll(int dog) {
        for (const char* g : kGames) Finish(dog, g, GameTemplate::Tem(g)->AchievementTimes);
    }
    // The state is queried at the moment of opening, so progress has to be made before this call.
    // The entry is handed over because the popup refreshes it when items are seen or the gift is
    // taken.
    AchievementPopup* Open(int dog, std::function<void()> onHidden = nullptr) {
        AchievementPopup* p = AchievementPopup::Generate();
        EXPECT_NE(p, nullptr);
        p->PopupPanel(dog, AchievementEnter::QueryState(dog), enter, std::move(onHidden), 0);
        return p;
    }
    // Calls the close handler directly and runs a second, so the hide has ended before a test
    // opens the next popup.
    void Close(AchievementPopup* p) {
        p->OnClickClose();
        Run(1.0f);
    }
};

TEST_F(Achievements, CountsBadgesAndTheReachedTotal) {
    struct Case {
        std::vector<int> finished;  // per game, in table order
        std::string total;
    };
    // In the middle row P002 with 2 and P005 with 3 are reached while P003 with 1 falls short,
    // giving 2/6. The total counts reached games, not completions.
    const Case cases[] = {
        {{0, 0, 0, 0, 0, 0}, "0/6"},
        {{2, 1, 0, 3, 0, 0}, "2/6"},
        {{2, 3, 3, 3, 3, 3}, "6/6"},
    };
    // Each case has its own puppy, 1001 to 1003, because completions add up and would carry over
    // into the next case.
    int dog = 1001;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.total);
        for (size_t i = 0; i < 6; ++i) Finish(dog, kGames[i], c.finished[i]);
        AchievementPopup* p = Open(dog);
        Run(2.2f);  // six first-time fills end 0.15 + 5 x 0.3 + 0.3 s in
        EXPECT_EQ(p->mAchComplTimes->Text(), c.total);
        for (size_t i = 0; i < 6; ++i) {
            const int need = GameTemplate::Tem(kGames[i])->AchievementTimes;
            // Reaching the need exactly is enough. The counter box and the badge exclude each
            // other, so one of the two shows for each item.
            const bool reached = c.finished[i] >= need;
            EXPECT_EQ(p->mTimeBoxes[i]->GetGameObject().ActiveSelf(), !reached) << i;
            EXPECT_EQ(p->mGetIcons[i]->GetGameObject().ActiveSelf(), reached) << i;
            if (!reached) {
                EXPECT_EQ(p->mTimeLabels[i]->Text(),
                          std::to_string(c.finished[i]) + "/" + std::to_string(need));
                EXPECT_FLOAT_EQ(p->mGameIcons[i]->Alpha(), 0) << "the grey icon shows";
            } else {
                EXPECT_FLOAT_EQ(p->mGameIcons[i]->FillAmount(), 1);
                EXPECT_NEAR(p->mGameGrayIcons[i]->Alpha(), 0, 1e-3);
            }
        }
        Close(p);
        ++dog;
    }
}

TEST_F(Achievements, ANewlyReachedItemAnimatesOnceAndTwoAnimateApart) {
    Finish(1002, "P002", 2);
    Finish(1002, "P004", 3);
    EXPECT_EQ(AchievementEnter::QueryState(1002), AchievementState::UnCompletedNew);
    AchievementPopup* p = Open(1002);
    // Marked as seen while the items fill, so a kill during the animation does not replay it.
    EXPECT_TRUE(Gm().IsAchievementEffectShowed(1002, "P002"));
    EXPECT_TRUE(Gm().IsAchievementEffectShowed(1002, "P004"));
    // No frame has run since opening, so a new item must start empty rather than flash full first.
    EXPECT_FLOAT_EQ(p->mGameIcons[0]->FillAmount(), 0);
    // The first fill runs from 0.15 to 0.45 s and the second from 0.45 to 0.75 s. At 0.3 s the
    // first is under way and item 2 is still empty; at 1.0 s both have their badge.
    Run(0.3f);  // 0.15 s in plus most of a fill: the first fills, the second waits
    EXPECT_GT(p->mGameIcons[0]->FillAmount(), 0.3f);
    EXPECT_FLOAT_EQ(p->mGameIcons[2]->FillAmount(), 0);
    EXPECT_FALSE(p->mGetIcons[0]->GetGameObject().ActiveSelf());
    Run(0.7f);
    EXPECT_TRUE(p->mGetIcons[0]->GetGameObject().ActiveSelf());
    EXPECT_TRUE(p->mGetIcons[2]->GetGameObject().ActiveSelf());
    EXPECT_EQ(Count("Main:008"), 2);
    EXPECT_EQ(Count("Main:006"), 1) << "opened in state UnCompletedNew";
    EXPECT_EQ(enter->CurAchievementState(), AchievementState::UnCompleted)
        << "the entry was refreshed: nothing new left";
    Close(p);

    AchievementPopup* again = Open(1002);
    // Read before any frame runs: a seen item is set full straight away. The sound count staying
    // at 2 confirms that nothing replays later.
    EXPECT_FLOAT_EQ(again->mGameIcons[0]->FillAmount(), 1) << "no second animation";
    EXPECT_TRUE(again->mGetIcons[0]->GetGameObject().ActiveSelf());
    Run(1.0f);
    EXPECT_EQ(Count("Main:008"), 2);
    Close(again);
}

TEST_F(Achievements, TheGiftIsGivenOnceAndOnlyWhenEveryItemIsReached) {
    // Not all reached: the box shows but takes no touch.
    Finish(1003, "P002", 2);
    AchievementPopup* early = Open(1003);
    Run(1.0f);
    EXPECT_FALSE(early->mGiftBoxRoot->GetComponent<DragObject>()->Enabled());
    EXPECT_FALSE(early->mGiftIdleFx->GetGameObject().ActiveSelf());
    Close(early);

    // P002 already stands at 2 and now goes past its need; the state must still become Completed.
    FinishAll(1003);
    ASSERT_EQ(AchievementEnter::QueryState(1003), AchievementState::Completed);
    bool hidden = false;
    AchievementPopup* p = Open(1003, [&] { hidden = true; });
    ASSERT_NE(p->mGiftBox, nullptr) << "the gift box model took the placeholder's place";
    Run(1.0f);
    EXPECT_TRUE(p->mGiftIdleFx->GetGameObject().ActiveSelf());
    // Emptied first, so that the icons counted below come from this gift alone.
    Gm().LastNeedShowIcons.clear();
    TapChild(p, "GiftBox");
    Run(0.1f);
    EXPECT_TRUE(Gm().IsTakeAchievementGift(1003));
    EXPECT_TRUE(Gm().HasNewDressUp);
    for (const char* dress : {"Hat:1003", "Glass:1003"}) {
        EXPECT_TRUE(Gm().IsDressOpen(dress)) << dress;
        EXPECT_TRUE(Gm().IsNewDress(dress)) << dress;
    }
    // A copy, kept to compare with later: a gift given again would change the live list.
    const std::vector<std::string> icons = Gm().LastNeedShowIcons;
    EXPECT_EQ(icons.size(), 2u);
    EXPECT_EQ(enter->CurAchievementState(), AchievementState::CompleteAndTakeGift);
    // A second tap, or a popup that still holds the old state, gives nothing more.
    TapChild(p, "GiftBox");
    // Putting the old state back by hand gets past the popup's own state, so the refusal has to
    // rest on something other than mState.
    p->mState = AchievementState::Completed;
    p->TakeGift();
    EXPECT_EQ(Gm().LastNeedShowIcons, icons);
    Close(p);
    EXPECT_TRUE(hidden);

    // Opened again: the dresses show and the box stays shut.
    AchievementPopup* after = Open(1003);
    Run(1.0f);
    // This puppy's gift holds two dresses, so the third slot stays hidden.
    EXPECT_TRUE(after->mGiftDresses[0]->GetGameObject().ActiveSelf());
    EXPECT_TRUE(after->mGiftDresses[1]->GetGameObject().ActiveSelf());
    EXPECT_FALSE(after->mGiftDresses[2]->GetGameObject().ActiveSelf());
    EXPECT_FALSE(after->mGiftBoxRoot->GetComponent<DragObject>()->Enabled());
    EXPECT_EQ(Gm().LastNeedShowIcons, icons);
    Close(after);
}

TEST_F(Achievements, ACloseTappedTwiceHidesAndCallsBackOnce) {
    int hidden = 0;
    AchievementPopup* p = Open(1004, [&] { ++hidden; });
    Run(1.0f);
    // Read while the popup is open, so a correct close lowers it by exactly one, even after two
    // calls.
    const int shown = PopupBoxBase::ShownCount();
    p->OnClickClose();
    // Comes before any frame has run, while the first close is still hiding the popup.
    p->OnClickClose();
    Run(1.0f);
    EXPECT_EQ(hidden, 1);
    EXPECT_EQ(PopupBoxBase::ShownCount(), shown - 1);
}

TEST_F(Achievements, TheEntryShowsTheStateOfItsPuppy) {
    struct Case {
        int dog;
        std::function<void(Achievements&)> make;
        AchievementState state;
        bool newBadge, giftBadge;
    };
    // Puppy 1007 has six reached items nobody has seen, yet its state is Completed and not
    // UnCompletedNew: a waiting gift goes before the new badge. After the gift is taken, neither
    // badge shows.
    const Case cases[] = {
        {1005, [](Achievements&) {}, AchievementState::UnCompleted, false, false},
        {1006, [](Achievements& t) { t.Finish(1006, "P003", 3); }, AchievementState::UnCompletedNew,
         true, false},
        {1007, [](Achievements& t) { t.FinishAll(1007); }, AchievementState::Completed, false,
         true},
        {1008,
         [](Achievements& t) {
             t.FinishAll(1008);
             t.Gm().TakeAchievementGift(1008);
         },
         AchievementState::CompleteAndTakeGift, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dog);
        // Progress comes before Show, which has to pick up the state of the puppy it is given.
        c.make(*this);
        enter->Show(c.dog);
        // Gives the badges time to finish fading before their alpha is read.
        Run(0.5f);
        EXPECT_EQ(enter->CurAchievementState(), c.state);
        EXPECT_NEAR(enter->mAchievementNew->Alpha(), c.newBadge ? 1 : 0, 1e-3);
        EXPECT_NEAR(enter->mAchievementGift->Alpha(), c.giftBadge ? 1 : 0, 1e-3);
        // The same entry goes from puppy to puppy, so moving from 1006 to 1007 must also cancel
        // the repeating tip.
        EXPECT_EQ(enter->IsInvoking("OnShowNewTip"), c.newBadge);
    }
    EXPECT_LT(std::abs(enter->GetTransform().LocalPosition().x), 0.01f) << "slid in";
}

TEST_F(Achievements, ThePhotoCountdownRunsDownAndStopsOnce) {
    struct Fmt {
        int s;
        const char* text;
    };
    // Minutes are not carried into hours: 299 s is 4 x 60 + 59, and 6000 s reads 100:00.
    for (const Fmt& f : {Fmt{299, "04:59"}, Fmt{59, "00:59"}, Fmt{6000, "100:00"}})
        EXPECT_EQ(AchievementEnter::FormatCountdown(f.s), f.text);

    // The entry from SetUp was built without a cooldown. It is removed so that a new one can be
    // generated after the cooldown is set.
    engine::Object::DestroyImmediate(&enter->GetGameObject());
    // A set clock runs with game time, so the countdown follows the frames.
    std::tm now{};
    ASSERT_TRUE(engine::Clock::Parse("2026-06-01 10:00:00", now));
    engine::Clock::Set(now);
    // The destructor puts the real clock back however the test ends, so later tests don't run on
    // the set time.
    struct ClockBack {
        ~ClockBack() { engine::Clock::Reset(); }
    } clockBack;
    // Follows Clock::Set, so the three seconds are measured on the set clock.
    Gm().ResetTakePhotoCD(3);
    enter = AchievementEnter::Generate();
    w.Tick(0.01f);
    EXPECT_EQ(enter->mTimeOver->Text(), "00:03");
    EXPECT_TRUE(enter->IsInvoking("OnTickPreSecond"));
    Run(1.05f);  // the next tick, a little past the second
    EXPECT_EQ(enter->mTimeOver->Text(), "00:02");
    EXPECT_FALSE(enter->CanTakePhoto());
    // About 4.06 s have now passed against a cooldown of 3, so the photo is allowed and the
    // ticking has stopped.
    Run(3.0f);
    EXPECT_TRUE(enter->CanTakePhoto());
    EXPECT_FALSE(enter->IsInvoking("OnTickPreSecond"));
    // Time for the countdown box to fade and shrink away; both must end at 0.
    Run(0.5f);
    EXPECT_NEAR(enter->mTimeBox->Alpha(), 0, 1e-3);
    EXPECT_NEAR(enter->mTimeBox->GetTransform().LocalScale().x, 0, 1e-3);
    EXPECT_NE(Below(enter, "Lock(Clone)"), nullptr) << "the lock effect plays on the button";
}

TEST_F(Achievements, ACooldownAlreadyOverEndsOnTheFirstTick) {
    // No cooldown was set, and the single frame run in SetUp is enough to allow the photo and
    // leave no tick pending.
    EXPECT_TRUE(enter->CanTakePhoto());
    EXPECT_FALSE(enter->IsInvoking("OnTickPreSecond"));
}

}  // namespace
