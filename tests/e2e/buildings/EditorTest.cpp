// The editor end to end: in through the view switch and the curtain, a fence bought by
// dragging its icon out of the shop, dragged, turned and placed; found again after a
// restart; lifted, copied and sold back. A blocking building turns the puppies' paths.
#include <algorithm>

#include "EditorHost.h"
#include "engine/nav/Nav.h"
#include "game_model/Entity.h"
#include "home/building/BuildOperateBox.h"

// Records the hint bubble's texts.
class RecordingHint : public game_model::HintBubble {
    ENGINE_COMPONENT(RecordingHint, game_model::HintBubble)
public:
    std::vector<std::string> shown;
    void Show(const std::string& text, float, bool) override { shown.push_back(text); }
    static void Describe(engine::TypeBuilder<RecordingHint>&) {}
};
ENGINE_REGISTER(RecordingHint)

namespace {

constexpr int kStartGems = 500;
constexpr int kFence = 5001;

class BuildingEditor : public EditorHost {
protected:
    int Price(int key) const {
        return game_model::BuildingTemplate::Tem(std::to_string(key))->GemPrice;
    }
    // Drags the shop row's icon out to the right and on to the yard point `to`.
    void BuyByDrag(int key, const engine::Vec3& to) {
        engine::GameObject* item = mHost->Find("//Item_" + std::to_string(key));
        ASSERT_NE(item, nullptr);
        engine::GameObject* icon = ToolUtils::FindGameObjectByName(item, "BuildingIcon");
        ASSERT_NE(icon, nullptr);
        const engine::Vec2 from = WidgetScreen(icon);
        mHost->Press(from.x, from.y);
        mHost->Frames(2);
        for (int i = 1; i <= 12; ++i) {
            mHost->Move(from.x + 25.0f * float(i), from.y);
            mHost->Frames(1);
        }
        // The camera glides after the drag-out: follow the target's screen point.
        engine::Vec2 p;
        for (int i = 0; i < 40; ++i) {
            p = ScreenOf(to);
            mHost->Move(p.x, p.y);
            mHost->Frames(2);
        }
        mHost->Release(p.x, p.y);
        mHost->Frames(3);
    }
    // The open box of the selected building.
    BuildOperateBox* Box() const {
        MainScene_Editor* e = Editor();
        return e != nullptr ? BuildOperateBox::Find(e->mSelectBuildUnit.Get()) : nullptr;
    }
    void Operate(const char* button) {
        ASSERT_TRUE(RunUntil([this] { return Box() != nullptr && Box()->IsPlaying(); }, 2));
        mHost->Seconds(0.4f);  // the box has popped in
        BuildOperateBox* box = Box();
        ASSERT_NE(box, nullptr);
        engine::GameObject* b =
            ToolUtils::FindGameObjectByNameInAllChildren(&box->GetGameObject(), button);
        ASSERT_NE(b, nullptr);
        const engine::Vec2 p = WidgetScreen(b);
        mHost->Tap(p.x, p.y);
        mHost->Seconds(0.2f);
    }
    void TapUnit(const BuildingUnit* u) {
        const engine::Vec2 p = ScreenOf(UnitCentre(u));
        mHost->Tap(p.x, p.y);
        mHost->Frames(2);
    }
    std::vector<BuildingUnit*> Placed() const {
        std::vector<BuildingUnit*> out;
        for (auto& r : Map()->mBuildingUnits)
            if (r) out.push_back(r.Get());
        return out;
    }
};

TEST_F(BuildingEditor, BuyDragTurnPlaceRestartLiftCopySell) {
    Start("Main");
    ASSERT_NE(RunToYard(), nullptr);
    game_model::GameManager::Instance().SetGemCount(kStartGems);
    ASSERT_TRUE(EnterEditor());
    ASSERT_NE(Map(), nullptr);
    EXPECT_TRUE(Map()->GetGameObject().ActiveSelf());

    // Open the first tab, whose first row is the fence, and drag it out into the yard.
    mHost->Tap(std::string("@") + kShop + "/Pos/Tabs/Type_1/Off");
    mHost->Seconds(0.5f);
    ASSERT_TRUE(Editor()->mBuildingShop->IsOpened());
    BuyByDrag(kFence, CellCentre({10, 4}));
    EXPECT_EQ(Gems(), kStartGems - Price(kFence));
    BuildingUnit* fence = Editor()->mSelectBuildUnit.Get();
    ASSERT_NE(fence, nullptr);
    EXPECT_EQ(fence->Key, kFence);
    EXPECT_EQ(fence->State(), BuildingUnit::CurState::PickUp);
    EXPECT_EQ(Layout(), "");  // not placed yet: not in the layout
    // It followed the finger onto the yard, near the target cell.
    EXPECT_LE(std::abs(fence->GetPos().X - 10), 2);

    Operate("Rotate");
    EXPECT_EQ(fence->RotateValue(), 1);
    Operate("Place");
    EXPECT_EQ(fence->State(), BuildingUnit::CurState::Placed);
    const BuildingUnit::BuildingPos at = fence->GetPos();
    const std::string record = fence->GetArchivesStr();
    EXPECT_EQ(Layout(), record + ";");
    EXPECT_EQ(record.substr(record.size() - 2), "_1");

    // Restart: the fence stands where it was, turned as it was.
    Start("Main");
    ASSERT_NE(RunToYard(), nullptr);
    ASSERT_EQ(Placed().size(), 1u);
    EXPECT_EQ(Placed()[0]->GetPos(), at);
    EXPECT_EQ(Placed()[0]->RotateValue(), 1);
    EXPECT_EQ(Gems(), kStartGems - Price(kFence));

    // Lift it with a tap, copy it one step away, put the copy down with a tap.
    ASSERT_TRUE(EnterEditor());
    fence = Placed()[0];
    TapUnit(fence);
    ASSERT_EQ(Editor()->mSelectBuildUnit.Get(), fence);
    EXPECT_EQ(fence->State(), BuildingUnit::CurState::PickUp);
    Operate("Copy");
    DragObject* arrow = nullptr;
    for (auto& a : fence->CopyArrows())
        if (a && a->GetGameObject().ActiveSelf()) arrow = a.Get();
    ASSERT_NE(arrow, nullptr);
    mHost->Seconds(0.4f);
    const engine::Vec2 ap = ScreenOf(arrow->GetTransform().Position());
    mHost->Tap(ap.x, ap.y);
    mHost->Seconds(0.3f);
    BuildingUnit* copy = Editor()->mSelectBuildUnit.Get();
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, fence);
    EXPECT_EQ(fence->State(), BuildingUnit::CurState::Placed);
    EXPECT_EQ(Gems(), kStartGems - 2 * Price(kFence));
    EXPECT_EQ(copy->RotateValue(), 1);
    // A touch on the grid puts the lifted copy down where it stands.
    mHost->Seconds(0.4f);
    const engine::Vec2 free = ScreenOf(CellCentre({3, 9}));
    mHost->Tap(free.x, free.y);
    mHost->Seconds(0.2f);
    EXPECT_EQ(copy->State(), BuildingUnit::CurState::Placed);
    EXPECT_EQ(Placed().size(), 2u);
    const std::string two = Layout();
    EXPECT_EQ(std::count(two.begin(), two.end(), ';'), 2);

    // Sell the copy: lifted with a tap, then Remove gives its price back.
    mHost->Seconds(0.6f);
    TapUnit(copy);
    ASSERT_EQ(Editor()->mSelectBuildUnit.Get(), copy);
    Operate("Remove");
    EXPECT_EQ(Gems(), kStartGems - Price(kFence));
    EXPECT_EQ(Layout(), fence->GetArchivesStr() + ";");
    mHost->Seconds(1.2f);
    EXPECT_EQ(Placed().size(), 1u);

    // The back button leaves through the curtain to the near view.
    mHost->Tap("@UI Root/Screen_BottomRight/EditGoback(Clone)");
    EXPECT_TRUE(RunUntil([this] { return View() == "NearView" && CurtainGone(); }, 6));
}

TEST_F(BuildingEditor, TheShopPricesEveryRowAndSellsOnlyWhatTheGemsPay) {
    Start("Main");
    ASSERT_NE(RunToYard(), nullptr);
    ASSERT_TRUE(EnterEditor());
    auto& gm = game_model::GameManager::Instance();
    auto* hint = engine::GameObject::Create("Hint")->AddComponent<RecordingHint>();
    gm.mDialogBox = hint;
    // One row per table row, under its tab, each with its price.
    const auto items = Editor()->mBuildingShop->Items();
    EXPECT_EQ(items.size(), game_model::BuildingTemplate::Lis().size());
    for (BuildingShopItem* item : items) {
        ASSERT_NE(item->Template, nullptr);
        auto* price = ToolUtils::FindComponent<engine::UILabel>(&item->GetGameObject(), "GemNum");
        ASSERT_NE(price, nullptr);
        EXPECT_EQ(price->Text(), "X" + std::to_string(item->Template->GemPrice)) << item->Key();
    }
    mHost->Tap(std::string("@") + kShop + "/Pos/Tabs/Type_1/Off");
    mHost->Seconds(0.5f);
    // One gem short: refused with the hint, nothing bought, nothing taken.
    gm.SetGemCount(Price(kFence) - 1);
    BuyByDrag(kFence, CellCentre({10, 4}));
    EXPECT_EQ(Gems(), Price(kFence) - 1);
    EXPECT_EQ(Editor()->mSelectBuildUnit.Get(), nullptr);
    ASSERT_FALSE(hint->shown.empty());
    EXPECT_EQ(hint->shown.back(), gm.GetString(BuildingShopItem::kShortOfGemsText));
    // Exactly the price: bought, down to none; sold back, all of it returns.
    mHost->Seconds(1);
    gm.SetGemCount(Price(kFence));
    BuyByDrag(kFence, CellCentre({10, 4}));
    EXPECT_EQ(Gems(), 0);
    ASSERT_NE(Editor()->mSelectBuildUnit.Get(), nullptr);
    Operate("Remove");
    EXPECT_EQ(Gems(), Price(kFence));
    EXPECT_EQ(Layout(), "");
    gm.mDialogBox = nullptr;
}

TEST_F(BuildingEditor, ABoughtBuildingLeftUnplacedWhenThePageEndsIsRefundedAtTheNextStart) {
    Start("Main");
    ASSERT_NE(RunToYard(), nullptr);
    game_model::GameManager::Instance().SetGemCount(kStartGems);
    ASSERT_TRUE(EnterEditor());
    mHost->Tap(std::string("@") + kShop + "/Pos/Tabs/Type_1/Off");
    mHost->Seconds(0.5f);
    BuyByDrag(kFence, CellCentre({12, 5}));
    ASSERT_EQ(Gems(), kStartGems - Price(kFence));
    // The page ends with the fence still held (the game is closed here).
    Start("Main");
    ASSERT_NE(RunToYard(), nullptr);
    EXPECT_EQ(Gems(), kStartGems);
    EXPECT_TRUE(Placed().empty());
}

TEST_F(BuildingEditor, InTheFlyViewATapOnABuildingPlaysItsReactionAndMovesNothing) {
    Start("Main");
    ASSERT_NE(RunToYard(), nullptr);
    const std::string layout = "4000_10_4_0;";
    game_model::UserData::Instance().SetValue(BuildingMap::kArchivesKey, layout);
    Start("Main");
    ASSERT_NE(RunToYard(), nullptr);
    ASSERT_EQ(Placed().size(), 1u);
    BuildingUnit* hut = Placed()[0];
    auto* entity = hut->Renderer()->GetComponent<game_model::Entity>();
    ASSERT_NE(entity, nullptr);
    mHost->Tap(std::string("@") + kSwitch + "Fly");
    ASSERT_TRUE(RunUntil([this] { return View() == "Fly" && CurtainGone(); }, 8));
    mHost->Seconds(1);
    const engine::Vec3 at = hut->GetTransform().Position();
    TapUnit(hut);
    EXPECT_TRUE(entity->IsPlaying("Special"));
    mHost->Seconds(1);
    EXPECT_EQ(hut->GetTransform().Position(), at);
    EXPECT_EQ(Layout(), layout);
    // Back in the near view the map is hidden and the reaction is not reached.
    const std::string folded(kSwitch);
    mHost->Tap("@" + folded.substr(0, folded.size() - 1));  // open the folded buttons
    mHost->Seconds(0.4f);
    mHost->Tap(std::string("@") + kSwitch + "NearView");
    ASSERT_TRUE(RunUntil([this] { return View() == "NearView" && CurtainGone(); }, 8));
    EXPECT_FALSE(hut->GetGameObject().ActiveInHierarchy());
}

TEST_F(BuildingEditor, PuppiesPathsGoAroundABlockingBuilding) {
    // A wall of shelves across the middle of the yard, from the saved layout.
    Start("Main");
    ASSERT_NE(RunToYard(), nullptr);
    std::string wall;
    // Rows 0 to 9 of column 12; rows 10 and 11 stay open at the back.
    for (int z = 0; z < 10; z += 2) wall += "1003_12_" + std::to_string(z) + "_0;";
    game_model::UserData::Instance().SetValue(BuildingMap::kArchivesKey, wall);
    Start("Main");
    ASSERT_NE(RunToYard(), nullptr);
    ASSERT_EQ(Placed().size(), 5u);
    // The fly view shows the map, and with it the strips over the blocking cells.
    mHost->Tap(std::string("@") + kSwitch + "Fly");
    ASSERT_TRUE(RunUntil([this] { return View() == "Fly" && CurtainGone(); }, 8));
    mHost->Seconds(1);
    engine::NavMesh::UpdateObstacles();
    const engine::Vec3 from = CellCentre({8, 2}), to = CellCentre({16, 2});
    engine::NavMeshHit hit;
    EXPECT_TRUE(engine::NavMesh::Raycast(from, to, hit, engine::NavMesh::AllAreas));
    engine::NavMeshPath path;
    ASSERT_TRUE(engine::NavMesh::CalculatePath(from, to, engine::NavMesh::AllAreas, path));
    EXPECT_EQ(path.status, engine::NavMeshPathStatus::Complete);
    // The way round passes an end of the wall: past its front (the ground reaches beyond
    // the grid there) or through the gap behind it, never through it.
    const float front = Map()->CalcLocalPosByMapPos({0, 0}).z;
    const float back = Map()->CalcLocalPosByMapPos({0, 10}).z;
    ASSERT_GT(path.corners.size(), 2u);
    bool round = false;
    for (const auto& c : path.corners) round = round || c.z < front || c.z > back;
    EXPECT_TRUE(round);
}

}  // namespace
