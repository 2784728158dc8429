// The grid: cell conversions, fixed obstacles, footprints, turning, placing and lifting,
// the saved layout's parse with its refusals, and the navigation strips.
#include <algorithm>

#include "BuildingFixture.h"
#include "engine/nav/Nav.h"
#include "game_model/tables/BuildingTemplate.h"
#include "home/building/BuildingTemplateEx.h"

namespace {

using building_test::BuildingFixture;
using Pos = BuildingUnit::BuildingPos;

struct Grid : BuildingFixture {};

// Keeps the unit's own cell order, so comparisons below also check which original cell went where.
std::vector<Pos> Cells(const BuildingUnit& u) {
    std::vector<Pos> out;
    for (const auto& g : u.GridsList()) out.push_back(g.Pos);
    return out;
}

TEST_F(Grid, CellConversionsRoundDownFromTheOffset) {
    // Cells are half a unit wide and the grid starts six cells left of the origin, so its left
    // border lies at x = -3.0.
    MakeMap(24, 12, 0.5f, -6, 0);
    EXPECT_EQ(map->CalcMapPosX(-3.0f), 0);
    EXPECT_EQ(map->CalcMapPosX(-3.01f), -1);
    EXPECT_EQ(map->CalcMapPosX(0.26f), 6);
    // -0.25 / 0.5 is -0.5, which must round down to -1; cutting off the fraction would give 0 and
    // put the point inside the map.
    EXPECT_EQ(map->CalcMapPosZ(-0.25f), -1);
    // Column 6 less the offset of 6 lies at x = 0, and row 2 at z = 2 * 0.5 = 1. The result is the
    // cell's corner, not its centre.
    EXPECT_EQ(map->CalcLocalPosByMapPos({6, 2}), engine::Vec3(0, 0, 1));
    // 1.2 / 0.5 rounds down to 2, plus 6 gives column 8; 2.9 / 0.5 rounds down to row 5. The
    // height of 7 plays no part.
    EXPECT_EQ(map->CalcMapPosByLocalPos(engine::Vec3(1.2f, 7, 2.9f)), Pos(8, 5));
    // A map that no scene placed puts every position outside it.
    auto* go = engine::GameObject::Create("Unset");
    auto* loose = go->AddComponent<BuildingMap>();
    EXPECT_FALSE(loose->InMap(loose->CalcMapPosX(0.5f), loose->CalcMapPosZ(0.5f)));
}

TEST_F(Grid, FixedObstaclesCountTheirBoxInclusiveAndQueriesOffTheMapReadBlocked) {
    auto* root = engine::GameObject::Create("Obstacles");
    auto* a = engine::GameObject::Create("A", &root->GetTransform());
    auto* box = a->AddComponent<engine::BoxCollider>();
    box->Center = engine::Vec3(2, 0.5f, 0.5f);
    box->Size = engine::Vec3(2, 1, 1);  // x 1..3, z 0..1: the far faces lie on borders
    auto* off = engine::GameObject::Create("Off", &root->GetTransform());
    off->AddComponent<engine::BoxCollider>()->SetEnabled(false);
    w.Tick(0.016f);
    MakeMap(10, 10, 1, 0, 0, root);
    // The box ends exactly at x = 3.0, which already belongs to column 3, so columns 1 to 3 count
    // it and not just 1 and 2.
    for (int x = 0; x < 5; ++x)
        EXPECT_EQ(map->GetGridObstacleNum(x, 0), x >= 1 && x <= 3 ? 1 : 0) << x;
    EXPECT_EQ(map->GetGridObstacleNum(3, 1), 1);  // z = 1.0 covers row 1 too
    EXPECT_EQ(map->GetGridObstacleNum(0, 5), 0);  // the disabled collider counts nothing
    map->RemoveObstacle(*box);
    map->RemoveObstacle(*box);
    EXPECT_EQ(map->GetGridObstacleNum(2, 0), 0);  // never below 0
    // A positive count reads as blocked, so callers need no bounds check of their own. INT_MAX
    // makes sure that a huge position is refused before it is turned into an index.
    for (auto [x, z] : {std::pair{-1, 0}, {10, 0}, {0, -1}, {0, 10}, {INT_MAX, INT_MAX}})
        EXPECT_GT(map->GetGridObstacleNum(x, z), 0) << x << "," << z;
}

TEST_F(Grid, FootprintsOfRowsAndOfTheirOwnCellLists) {
    const auto& fence =
        BuildingTemplateEx::GetGridRegion(*game_model::BuildingTemplate::Tem("5001"));
    EXPECT_EQ(fence.GridsPos, (std::vector<Pos>{{0, 0}, {0, 1}, {0, 2}}));
    EXPECT_FALSE(fence.IsCustomGrids);
    EXPECT_EQ(fence.Bound.Min(), engine::Vec3(0, 0, 0));
    EXPECT_EQ(fence.Bound.Max(), engine::Vec3(1, 0, 3));
    EXPECT_EQ(fence.MaxBound.Max(), engine::Vec3(1, 0, 3));
    // The same address on a second request shows that the region is kept and reused, so references
    // to it stay usable.
    EXPECT_EQ(&fence,
              &BuildingTemplateEx::GetGridRegion(*game_model::BuildingTemplate::Tem("5001")));
    EXPECT_EQ(BuildingTemplateEx::ParseTiles("0,0;1,0;1,1;"),
              (std::vector<Pos>{{0, 0}, {1, 0}, {1, 1}}));
    // Empty records are skipped, "2,3,9" keeps its first two numbers, and "x,1" and "4" are
    // dropped because they don't give two numbers.
    EXPECT_EQ(BuildingTemplateEx::ParseTiles(";;2,3,9;x,1;4;"), (std::vector<Pos>{{2, 3}}));
}

TEST_F(Grid, NeighbourStepsAndTheRowTestOfTheUnturnedRectangle) {
    MakeMap();
    EXPECT_EQ(map->CalcTheMapPosOfAroundUnit("5001", {4, 4}, BuildingMap::Up), Pos(4, 7));
    // The 1 x 3 fence moves three cells to the left as well as up, so the step is not its width of
    // one.
    EXPECT_EQ(map->CalcTheMapPosOfAroundUnit("5001", {4, 4}, BuildingMap::Left), Pos(1, 4));
    EXPECT_EQ(map->CalcTheMapPosOfAroundUnit("4005", {4, 4}, BuildingMap::Down), Pos(4, 2));
    // A direction of 3 leaves the position as it is.
    EXPECT_EQ(map->CalcTheMapPosOfAroundUnit("4005", {4, 4}, 3), Pos(4, 4));
    EXPECT_TRUE(map->CanPlaceBuildUnit("4005", {8, 8}));
    EXPECT_FALSE(map->CanPlaceBuildUnit("4005", {9, 0}));  // column 10 is outside
    EXPECT_FALSE(map->CanPlaceBuildUnit("9999", {0, 0}));  // no such row
    Place(1001, 5, 5);
    // One step right of (4, 5) is the occupied cell (5, 5), while one step up is the free cell (4,
    // 6).
    EXPECT_FALSE(map->CanPlaceBuildUnitInWhere("1001", {4, 5}, BuildingMap::Right));
    EXPECT_TRUE(map->CanPlaceBuildUnitInWhere("1001", {4, 5}, BuildingMap::Up));
}

TEST_F(Grid, TurningKeepsTheFootprintInItsSquareAndTheModelOnIt) {
    MakeMap();
    BuildingUnit* u = map->CreateBuildingUnit(5001, 0);  // 1 x 3 fence
    ASSERT_NE(u, nullptr);
    struct Case {
        int set, stored;
        std::vector<Pos> cells;
    };
    // A turn maps cells within the 3 x 3 square around the fence: one turn sends (x, z) to (2 - z,
    // x), so (0, 1) lands on (1, 0). The stored turn is the remainder by 4 without its sign, hence
    // -1 gives 1 and not 3. INT_MIN has no positive int counterpart, so the sign can't be dropped
    // before the remainder is taken.
    for (const Case& c : std::vector<Case>{{1, 1, {{2, 0}, {1, 0}, {0, 0}}},
                                           {5, 1, {{2, 0}, {1, 0}, {0, 0}}},
                                           {-1, 1, {{2, 0}, {1, 0}, {0, 0}}},
                                           {-3, 3, {{0, 2}, {1, 2}, {2, 2}}},
                                           {INT_MIN, 0, {{0, 0}, {0, 1}, {0, 2}}},
                                           {2, 2, {{2, 2}, {2, 1}, {2, 0}}}}) {
        u->RotateValue(c.set);
        EXPECT_EQ(u->RotateValue(), c.stored) << c.set;
        EXPECT_EQ(Cells(*u), c.cells) << c.set;
    }
    // A 1 x 2 shelf turned once lies along x: cells (1, 0) and (0, 0), model at (1, 0, 0.5).
    BuildingUnit* s = map->CreateBuildingUnit(1003, 1);
    EXPECT_EQ(Cells(*s), (std::vector<Pos>{{1, 0}, {0, 0}}));
    // The bound is the extent after the turn: two columns by one row.
    EXPECT_EQ(s->MaxUnitBound(), Pos(2, 1));
    EXPECT_EQ(s->RendererRoot()->GetTransform().LocalPosition(), engine::Vec3(1, 0, 0.5f));
}

TEST_F(Grid, DraggingClampsTheFootprintOntoTheMap) {
    MakeMap();
    BuildingUnit* u = map->CreateBuildingUnit(5001, 0);
    // The fence is three rows long, so 7 is the last row it can start on in a map of 10; the
    // negative x is pulled up to column 0.
    EXPECT_EQ(u->SetPos(engine::Vec3(-4, 0, 20), true), Pos(0, 7));
    EXPECT_EQ(u->SetPos(engine::Vec3(30, 0, -9), true), Pos(9, 0));
    u->RotateValue(1);  // (2, 0), (1, 0), (0, 0)
    // After the turn the fence is three columns wide and one row deep, so the limits swap: column
    // 7 at most, but row 9 is allowed.
    EXPECT_EQ(u->SetPos(engine::Vec3(9.5f, 0, 9.5f), true), Pos(7, 9));
    EXPECT_EQ(u->GetTransform().LocalPosition(), engine::Vec3(7, 0, 9));
}

TEST_F(Grid, PlacingAndLiftingCountTheCellsAndMarkTheBlockingOnes) {
    MakeMap();
    BuildingUnit* shelf = Place(1003, 2, 3);  // blocks navigation
    BuildingUnit* fence = Place(5001, 6, 0);  // does not
    EXPECT_EQ(map->mBuildingUnits.size(), 2u);
    // Holds a reference to the grid cell, so the checks after the lift see the change without
    // another lookup. (2, 4) is the second cell of the shelf placed at (2, 3).
    const auto& c = map->mUnitGridArry[size_t(map->UnitIndex(2, 4))];
    EXPECT_EQ(c.ObstacleNum, 1);
    // The index is the unit's place in mBuildingUnits: 0 for the shelf, placed first, and 1 for
    // the fence.
    EXPECT_EQ(c.IndexOfUnit, 0);
    EXPECT_TRUE(c.IsNavObsta);
    EXPECT_FALSE(map->mUnitGridArry[size_t(map->UnitIndex(6, 2))].IsNavObsta);
    EXPECT_EQ(map->mUnitGridArry[size_t(map->UnitIndex(6, 2))].IndexOfUnit, 1);
    EXPECT_FALSE(map->CanPlaceBuildUnit("1001", {2, 4}));
    EXPECT_EQ(shelf->State(), BuildingUnit::CurState::Placed);
    EXPECT_FALSE(shelf->IsNewBuilding);
    EXPECT_EQ(shelf->GetLastPlacePos(), Pos(2, 3));

    map->PickUpBuildUnit(*shelf);
    EXPECT_EQ(shelf->State(), BuildingUnit::CurState::PickUp);
    EXPECT_EQ(map->mBuildingUnits.size(), 1u);
    // Lifting removes the shelf from the list, so the fence moves up to index 0.
    EXPECT_EQ(map->mBuildingUnits[0].Get(), fence);
    EXPECT_EQ(c.ObstacleNum, 0);
    EXPECT_EQ(c.IndexOfUnit, -1);
    EXPECT_FALSE(c.IsNavObsta);
    EXPECT_TRUE(map->CanPlaceBuildUnit(*shelf, {2, 3}));  // a lifted unit releases its cells
    // A lifted copy that hangs off the map shows red there, and reads no cell outside it.
    shelf->SetPos(Pos(9, 9), true);
    EXPECT_FALSE(map->CanPlaceBuildUnit(*shelf, shelf->GetPos()));
    w.Tick(0.016f);
}

TEST_F(Grid, TheObstacleFollowsATurn) {
    MakeMap();
    BuildingUnit* shelf = Place(1003, 2, 3);
    w.Tick(0.016f);
    ASSERT_NE(shelf->Obstacle(), nullptr);
    EXPECT_FLOAT_EQ(shelf->Obstacle()->Size.x, 1);
    EXPECT_FLOAT_EQ(shelf->Obstacle()->Size.z, 2);
    shelf->RotateValue(1);
    // The obstacle is read after a tick, so the test asks that it has followed the turn by the
    // next frame.
    w.Tick(0.016f);
    // The 1 x 2 shelf now measures 2 x 1, and the obstacle's sides swap with it.
    EXPECT_FLOAT_EQ(shelf->Obstacle()->Size.x, 2);
    EXPECT_FLOAT_EQ(shelf->Obstacle()->Size.z, 1);
    EXPECT_EQ(shelf->Obstacle()->Center, shelf->UnitCollider()->Center.Get());
}

// One saved text with what the load should make of it.
struct LayoutCase {
    const char* saved;
    std::vector<std::string> placed;  // records of the placed list, in order
    // How many entries the load returns as not placed.
    size_t dropped;
};

TEST_F(Grid, TheSavedLayoutLoadsWhatFitsAndDropsTheRestAlone) {
    // A record reads key, column, row and turn. A missing turn counts as 0 and further fields are
    // ignored. Records load in order, so the second of two equal ones finds its cells taken and is
    // dropped. In the last case a turn of 7 is stored as 3, and five records go: two with text for
    // a number, one too short, one with an unknown key and one whose number is too large.
    const std::vector<LayoutCase> cases = {
        {"", {}, 0},
        {"5001_2_3;", {"5001_2_3_0"}, 0},
        {"5001_2_3_1_9;", {"5001_2_3_0"}, 0},
        {";;5001_2_3_0;;", {"5001_2_3_0"}, 0},
        {"5001_-1_4_2;", {"5001_-1_4_2"}, 0},  // turned twice it stands in column 1
        {"5001_2_3_0;5001_2_3_0;1001_0_0_0;", {"5001_2_3_0", "1001_0_0_0"}, 1},
        {"1001_9_9_0;4005_9_0_0;1001_-1_0_0;", {"1001_9_9_0"}, 2},
        // damaged records and unknown keys go; the records around them stay
        {"5001_x_3_0;1001_1_1_0;12;9999_0_0_0;1001_5_5_abc;5001_2_3_7;1001_99999999999_0_0;",
         {"1001_1_1_0", "5001_2_3_3"},
         5},
    };
    for (const LayoutCase& c : cases) {
        SetLayout(c.saved);
        // The previous case's map is removed before a new one of the same name is made, so each
        // layout loads into an empty grid.
        engine::Object::DestroyImmediate(engine::GameObject::Find("Building"));
        MakeMap();
        const auto dropped = map->LoadBuildingUnitsFromArchives();
        std::vector<std::string> got;
        // Writes each unit back as a record, which always has four fields; that is why "5001_2_3;"
        // is expected as "5001_2_3_0".
        for (auto& u : map->mBuildingUnits) got.push_back(u->GetArchivesStr());
        EXPECT_EQ(got, c.placed) << c.saved;
        EXPECT_EQ(dropped.size(), c.dropped) << c.saved;
        EXPECT_EQ(Layout(), c.saved);  // the load never rewrites the value
        w.Tick(0.016f);
    }
}

TEST_F(Grid, NavigationStripsRunTheLongerWayWithTiesAlongZ) {
    MakeMap();
    // Eight single cells in two groups: an L of three cells along x with one above its corner, and
    // a 2 x 2 block.
    for (auto [x, z] : {std::pair{0, 0}, {1, 0}, {2, 0}, {0, 1}, {5, 5}, {6, 5}, {5, 6}, {6, 6}})
        Place(1001, x, z);
    map->ResetDynamicNavObstacle();
    ASSERT_TRUE(map->mNavObstacRoot);
    // Pairs each strip's centre with its size, in the order in which the strips were made.
    std::vector<std::pair<engine::Vec3, engine::Vec3>> strips;
    for (const auto& ch : map->mNavObstacRoot->Children())
        strips.emplace_back(ch->GetTransform().LocalPosition(), ch->GetTransform().LocalScale());
    using V = engine::Vec3;
    // From (0, 0) the run along x is 3 and along z is 2, so x wins and (0, 1) is left as a strip
    // of one cell. In the block both runs are 2, and the tie gives two strips along z, centred at
    // z = 6. No cell is covered twice.
    const std::vector<std::pair<V, V>> want = {{V(1.5f, 0, 0.5f), V(3, 1, 1)},
                                               {V(0.5f, 0, 1.5f), V(1, 1, 1)},
                                               {V(5.5f, 0, 6), V(1, 1, 2)},
                                               {V(6.5f, 0, 6), V(1, 1, 2)}};
    EXPECT_EQ(strips, want);
    for (const auto& ch : map->mNavObstacRoot->Children())
        EXPECT_NE(ch->GetComponent<engine::NavMeshObstacle>(), nullptr);
    // A rebuild replaces the strips.
    map->ResetDynamicNavObstacle();
    w.Tick(0.016f);
    // Each of the eight placed units adds an obstacle of its own, so 4 + 8 = 12 are expected; old
    // strips that stayed would raise the count.
    EXPECT_EQ(map->GetGameObject().GetComponentsInChildren<engine::NavMeshObstacle>().size(),
              4u + map->mBuildingUnits.size());
}

// Each row's model is there, drawn as a mesh, and within what the software renderer affords.
TEST_F(Grid, EveryRowHasATemplateWithItsParts) {
    MakeMap(40, 40);
    int n = 0;
    for (const auto* row : game_model::BuildingTemplate::Lis()) {
        // The units are created but not placed, so they can't block each other and need no free
        // cells.
        BuildingUnit* u = map->CreateBuildingUnit(std::stoi(row->key), 0);
        ASSERT_NE(u, nullptr) << row->key;
        EXPECT_TRUE(u->Renderer() && u->RendererRoot()) << row->key;
        EXPECT_EQ(u->HasCopyArrows(), row->CanCopy) << row->key;
        // A row's footprint must fill its whole rectangle of X by Z cells.
        EXPECT_EQ(u->GridsList().size(), size_t(row->X * row->Z)) << row->key;
        // Adds up all meshes under the renderer, with three indices to a triangle. A row without a
        // renderer stays at 0 and fails the lower limit.
        size_t triangles = 0;
        if (u->Renderer())
            for (auto* f : u->Renderer()->GetComponentsInChildren<engine::MeshFilter>(true))
                if (f->Mesh()) triangles += f->Mesh()->triangles.size() / 3;
        EXPECT_GE(triangles, 100u) << row->key;
        EXPECT_LE(triangles, 1500u) << row->key;
        ++n;
    }
    // With an empty table the loop would check nothing and pass, so at least one row is required.
    EXPECT_GT(n, 0);
    w.Tick(0.016f);
}

}  // namespace
