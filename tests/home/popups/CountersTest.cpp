// The scene counters of "DiamondCount" and "Gold" and the gold-pack panel.
#include <gtest/gtest.h>

#include "PopupsFixture.h"
#include "framework/components/SceneComponents.h"
#include "framework/ui/DragObject.h"
#include "game_model/UserData.h"
#include "home/popups/Diamond.h"
#include "home/popups/Gold.h"
#include "home/popups/GoldItem.h"
#include "home/popups/UIGoldPanel.h"

namespace {

using popups_test::PopupsFixture;

// Builds bare widgets by hand instead of loading prefabs, so each test controls which label, icon
// or counter a component is wired to. Saved reads the store rather than the component, which lets
// a test tell the saved amount from the number still rolling on screen.
struct Counters : PopupsFixture {
    engine::GameObject* Widget(const std::string& name) {
        auto* go = engine::GameObject::Create(name, &uiRoot->GetTransform());
        go->SetLayer(5);
        return go;
    }
    // A missing key also reads as 0, so a test that expects 0 first saves something else.
    static int Saved(const char* key) { return game_model::UserData::Instance().GetInt(key, 0); }
};

// Starts from 3: taking 5 would give -2 but is saved as 0, so the following 7 gives 7 and not 5.
TEST_F(Counters, DiamondsNeverSaveADebt) {
    game_model::UserData::Instance().SetInt("DiamondCount", 3);
    engine::GameObject* go = Widget("Diamond");
    auto* label = Widget("Count")->AddComponent<engine::UILabel>();
    auto* d = go->AddComponent<Diamond>();
    d->mDiamondCountLabel = label;
    d->Content = go;
    // The label and Content are wired before this first tick, after which the label already shows
    // the saved 3.
    w.Tick(0.01f);
    EXPECT_EQ(label->Text(), "3");
    d->Minus(5);
    EXPECT_EQ(Saved("DiamondCount"), 0) << "held at zero, not -2";
    d->Plus(7);
    // The saved amount is right as soon as Plus returns, with no tick in between; only the label
    // lags behind.
    EXPECT_EQ(Saved("DiamondCount"), 7);
    // The counter catches up once the labels have flown off.
    Run(2.0f);
    EXPECT_EQ(d->mJumpNumber->ResultValue, 7);
    EXPECT_EQ(label->Text(), "7");
}

// The base SetUp runs first because Widget hangs everything under its uiRoot. Number and GoldIcon
// are set before the first tick, so Gold never runs a frame without them.
struct GoldCounter : Counters {
    Gold* gold = nullptr;
    engine::UILabel* number = nullptr;
    void SetUp() override {
        Counters::SetUp();
        engine::GameObject* go = Widget("Gold");
        number = Widget("Number")->AddComponent<engine::UILabel>();
        auto* jumpy = number->GetGameObject().AddComponent<JumpyNumber>();
        engine::GameObject* icon = Widget("GoldIcon");
        auto* sprite = icon->AddComponent<engine::UISprite>();
        sprite->SetDimensions(40, 40);
        gold = go->AddComponent<Gold>();
        gold->Number = jumpy;
        gold->GoldIcon = sprite;
        w.Tick(0.01f);
    }
};

TEST_F(GoldCounter, AddsOnceAtTheRightMoment) {
    struct Case {
        float delay;
        bool atOnce;
    };
    // The two delays sit on either side of the switch: 0.01 adds the 50 inside the call, 0.02
    // holds it back until some time between 0.1 and 0.3 s. The last check, at 0.8 s, would read
    // 200 if both paths added.
    for (const Case& c : {Case{0.01f, true}, Case{0.02f, false}}) {
        SCOPED_TRACE(c.delay);
        gold->SetGold(100);
        gold->PlusGold(50, engine::Color(1, 1, 1, 1), "+", 1, c.delay, false);
        EXPECT_EQ(Gold::GetGold(), c.atOnce ? 150 : 100);
        Run(0.1f);
        EXPECT_EQ(Gold::GetGold(), c.atOnce ? 150 : 100) << "not yet faded in";
        Run(0.2f);
        EXPECT_EQ(Gold::GetGold(), 150);
        Run(0.5f);
        EXPECT_EQ(Gold::GetGold(), 150) << "added once";
    }
}

TEST_F(GoldCounter, NothingToAddOnlySoundsAndASpendNeverGoesBelowZero) {
    gold->SetGold(10);
    // Taken before the call, so a label added directly under uiRoot would raise the count.
    const size_t children = uiRoot->GetTransform().ChildCount();
    gold->PlusGold(0, engine::Color(1, 1, 1, 1), "+", 1, 0, true);
    EXPECT_EQ(Count("Common:button"), 1);
    EXPECT_EQ(uiRoot->GetTransform().ChildCount(), int(children)) << "no label";
    EXPECT_EQ(Gold::GetGold(), 10);
    // 10 less 25 would be -15; the saved value stops at 0.
    gold->MinusGold(25, engine::Color(1, 0, 0, 1));
    EXPECT_EQ(Saved("Gold"), 0);
}

TEST_F(GoldCounter, AShowerAddsEachIconAsItArrives) {
    gold->SetGold(0);
    auto* start = Widget("Start");
    start->GetTransform().SetLocalPosition(engine::Vec3(-300, -200, 0));
    gold->PlusGold(start, 5, 20, 1, false);
    // Keeps a total only when it differs from the last one. Five icons of 20 must therefore land
    // in different ticks: two in the same tick would skip a step, such as 20 to 60, and fail the
    // comparison. The 100 ticks give them one second.
    std::vector<int> seen;
    for (int i = 0; i < 100; ++i) {
        w.Tick(0.01f);
        if (seen.empty() || seen.back() != Gold::GetGold()) seen.push_back(Gold::GetGold());
    }
    EXPECT_EQ(seen, (std::vector<int>{0, 20, 40, 60, 80, 100}));
}

TEST_F(Counters, TheGoldPanelListsThePacksAndATapNotADragReports) {
    auto* go = ToolUtils::InstantiatePrefab(UIGoldPanel::kTemplate, center, true);
    ASSERT_NE(go, nullptr);
    auto* panel = go->GetComponent<UIGoldPanel>();
    ASSERT_NE(panel, nullptr);
    std::vector<std::pair<int, int>> chosen;
    panel->OnGoldExchangeCallback.Add(
        [&](int count, int price) { chosen.emplace_back(count, price); }, this);
    panel->Show(0);
    Run(1.5f);
    ASSERT_EQ(panel->Items().size(), 5u);
    // Lower than any real position, so the first pack passes and each later one must lie strictly
    // to the right.
    float lastX = -1e9f;
    for (const auto& item : panel->Items()) {
        const float x = item->GetTransform().LocalPosition().x;
        EXPECT_GT(x, lastX) << "side by side in table order";
        lastX = x;
    }
    auto* count =
        ToolUtils::FindComponent<engine::UILabel>(&panel->Items()[0]->GetGameObject(), "count");
    EXPECT_EQ(count->Text(), "4000");
    GoldItem* first = panel->Items()[0].Get();
    Tap(ScreenOf(ToolUtils::FindGameObjectByNameInAllChildren(&first->GetGameObject(), "Content")));
    Run(0.3f);
    EXPECT_EQ(chosen, (std::vector<std::pair<int, int>>{{4000, 1}}));
    // A drag scrolls the list and picks nothing.
    DragUp(ScreenOf(&first->GetGameObject()), 40);
    Run(0.3f);
    // Still the single entry from the tap, so the drag added none.
    EXPECT_EQ(chosen.size(), 1u);
    panel->CloseGoldPanel();
    Run(1.0f);
    EXPECT_FALSE(go->ActiveSelf()) << "hidden, kept";
}

}  // namespace
