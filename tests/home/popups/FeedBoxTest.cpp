// The food bar: a food is reported only with enough gems; too few bring the free-video popup
// and the hint; the bar never spends a gem.
#include <gtest/gtest.h>

#include "PopupsFixture.h"
#include "framework/ui/DragObject.h"
#include "home/hud/UIGetFreeVideo.h"
#include "home/popups/FeedGameBox.h"

namespace {

using popups_test::PopupsFixture;

// Collects what the bar reports: picked holds the tags of the reported foods, slides the show and
// hide notices in order.
struct FeedBar : PopupsFixture {
    FeedGameBox* bar = nullptr;
    std::vector<int> picked;
    std::vector<bool> slides;

    // Both handlers are attached before Show, so the first slide-in is recorded too and every test
    // starts with slides holding one true. The one-second run lets that slide finish before a test
    // touches the bar.
    void SetUp() override {
        PopupsFixture::SetUp();
        bar = FeedGameBox::Generate();
        ASSERT_NE(bar, nullptr);
        ASSERT_EQ(bar->Items().size(), 5u);
        bar->OnItemSelected.Add([this](DragObject* d) { picked.push_back(d->Tag); }, this);
        bar->OnEventIsShow = [this](bool b) { slides.push_back(b); };
        bar->Show(nullptr);
        Run(1.0f);
        ASSERT_TRUE(bar->SwapShowed());
    }
    // Foods are numbered from 1 like their tags, while Items counts from 0.
    engine::Vec2 FoodAt(int k) { return ScreenOf(&bar->Items()[size_t(k - 1)]->GetGameObject()); }
    // Long enough for a free-video popup to finish popping in and let touches through.
    void TapFood(int k) {
        Tap(FoodAt(k));
        Run(0.8f);
    }
    int FreeVideoPopups() const {
        return int(engine::GameObject::FindObjectsOfType<UIGetFreeVideo>().size());
    }
};

// The foods cost 5, 2, 3, 4 and 6 gems. With 4 gems, food 4 is the edge case: a price equal to the
// balance is still reported, while foods 1 and 5 fall short.
TEST_F(FeedBar, TapsReportOnlyWhatTheGemsPayFor) {
    Gm().SetGemCount(4);
    EXPECT_EQ(slides, std::vector<bool>{true});
    struct Case {
        int food;
        bool reported;
    };
    // The affordable foods come first because nothing closes the popup that food 1 brings up; a
    // later affordable case would still find it and fail its check for zero.
    for (const Case& c :
         {Case{2, true}, Case{3, true}, Case{4, true}, Case{1, false}, Case{5, false}}) {
        SCOPED_TRACE(c.food);
        picked.clear();
        hint->shown.clear();
        // Sounds pile up over the cases, so each press is measured against the count just before
        // it.
        const int clicks = Count("Common:Click001");
        TapFood(c.food);
        EXPECT_EQ(Count("Common:Click001"), clicks + 1) << "every press sounds";
        EXPECT_EQ(picked, c.reported ? std::vector<int>{c.food} : std::vector<int>{});
        EXPECT_EQ(Hints("Insufficient diamonds"), c.reported ? 0 : 1);
        // Foods 1 and 5 both fall short: still the one popup.
        EXPECT_EQ(FreeVideoPopups(), c.reported ? 0 : 1);
        EXPECT_EQ(Gm().QueryGemCount(), 4) << "the bar spends nothing";
    }
}

TEST_F(FeedBar, ADragUpPicksWithGemsAndWaitsForTheReleaseWithout) {
    // Enough for food 5, which costs 6, so only the length of the drag decides here.
    Gm().SetGemCount(10);
    DragUp(FoodAt(5), 60);  // 60 px is less than 100 UI units
    Run(0.4f);
    EXPECT_TRUE(picked.empty()) << "a short drag reports nothing, moving or released";
    DragUp(FoodAt(5), 200);
    Run(0.4f);
    EXPECT_EQ(picked, std::vector<int>{5});

    picked.clear();
    Gm().SetGemCount(1);
    // The touch is sent step by step instead of through DragUp, which would release it before the
    // checks made while the finger is still down.
    engine::UICamera::ProcessTouch(0, engine::UITouchPhase::Began, FoodAt(1));
    w.Tick(0.01f);
    for (float y = 10; y <= 200; y += 10) {
        engine::UICamera::ProcessTouch(0, engine::UITouchPhase::Moved,
                                       FoodAt(1) + engine::Vec2(0, y));
        w.Tick(0.01f);
    }
    EXPECT_TRUE(picked.empty());
    EXPECT_EQ(FreeVideoPopups(), 0) << "nothing while the finger moves";
    // The release ends the same 200 px drag, and only now do the popup and the hint appear, once
    // each.
    engine::UICamera::ProcessTouch(0, engine::UITouchPhase::Ended,
                                   FoodAt(1) + engine::Vec2(0, 200));
    Run(0.4f);
    EXPECT_TRUE(picked.empty());
    EXPECT_EQ(FreeVideoPopups(), 1);
    EXPECT_EQ(Hints("Insufficient diamonds"), 1);
    EXPECT_EQ(Gm().QueryGemCount(), 1);
}

TEST_F(FeedBar, TheSwapSlidesTheBarAndTellsThePage) {
    const engine::Vec3 in = Below(bar, "Background")->GetTransform().LocalPosition();
    EXPECT_NEAR(in.y, 0, 0.5f);
    Tap(ScreenOf(bar->SwapButton() ? &bar->SwapButton()->GetGameObject() : nullptr));
    Run(0.7f);
    EXPECT_FALSE(bar->SwapShowed());
    EXPECT_NEAR(Below(bar, "Background")->GetTransform().LocalPosition().y, FeedGameBox::kSlidOutY,
                0.5f);
    // The true comes from Show in SetUp, the false from this tap.
    EXPECT_EQ(slides, (std::vector<bool>{true, false}));
    // While it slides the foods take no touch.
    bar->Swap(true, nullptr);
    // Checked without a tick in between: Swap turns the colliders off at once, and they are back
    // on when the slide has ended.
    EXPECT_FALSE(bar->Items()[0]->GetGameObject().GetComponent<engine::Collider>()->Enabled());
    Run(0.5f);
    EXPECT_TRUE(bar->Items()[0]->GetGameObject().GetComponent<engine::Collider>()->Enabled());
    // The far view hides and shows the swap button.
    bar->ShowSwap(false);
    EXPECT_FALSE(bar->SwapButton()->GetGameObject().ActiveSelf());
    bar->ShowSwap(true);
    EXPECT_TRUE(bar->SwapButton()->GetGameObject().ActiveSelf());
}

// The labels stand in bar order, not price order, and the tag is the index plus one. The
// affordability tests rely on these prices.
TEST_F(FeedBar, EveryFoodShowsItsPrice) {
    const char* labels[] = {"X  5", "X  2", "X  3", "X  4", "X  6"};
    for (int k = 1; k <= 5; ++k) {
        auto* num = ToolUtils::FindComponent<engine::UILabel>(
            &bar->Items()[size_t(k - 1)]->GetGameObject(), "Num");
        ASSERT_NE(num, nullptr);
        EXPECT_EQ(num->Text(), labels[k - 1]);
        EXPECT_EQ(bar->Items()[size_t(k - 1)]->Tag, k);
    }
}

}  // namespace
