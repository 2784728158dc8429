/*
 * Keeps a grid of cells, each counting what blocks it, and uses the counts to decide where
 * buildings may stand. Fixed obstacles and placed buildings raise the same counter, so a footprint
 * test only asks whether a cell is above zero. ResetUnits must size the grid before obstacles are
 * counted, and obstacles must be in before the saved layout is loaded, since loading tests each
 * record against the counts. Navigation strips are derived from the cells' flags on request and do
 * not follow a placement or a pick-up by themselves.
 */
#include "home/building/BuildingMap.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>

#include "engine/nav/Nav.h"
#include "engine/physics/Physics.h"
#include "framework/ui/DragObject.h"
#include "framework/util/ToolUtils.h"
#include "game_model/UserData.h"
#include "game_model/tables/BuildingTemplate.h"
#include "home/building/BuildingTemplateEx.h"

ENGINE_REGISTER(BuildingMap)

using engine::Vec3;
using game_model::BuildingTemplate;

namespace {

int ClampToInt(long long v) {
    return int(std::clamp<long long>(v, INT_MIN, INT_MAX));
}

// A saved record shown in a log line: bounded, so a damaged value cannot flood the log.
std::string Shown(std::string_view piece) {
    constexpr size_t kMax = 48;
    return piece.size() <= kMax ? std::string(piece) : std::string(piece.substr(0, kMax)) + "...";
}

}  // namespace

void BuildingMap::Describe(engine::TypeBuilder<BuildingMap>& t) {
    t.Setting("UnitSize", &BuildingMap::UnitSize)
        .Setting("XAxisUnitNumber", &BuildingMap::XAxisUnitNumber)
        .Setting("ZAxisUnitNumber", &BuildingMap::ZAxisUnitNumber)
        .Property("MapOffsetPos", &BuildingMap::SetMapOffset)
        .Setting("ObstacleRoot", &BuildingMap::ObstacleRoot);
}

void BuildingMap::Awake() {
    ResetUnits();
    ResetObstruct();
}

// Rounds down, so negative positions land in the right cell. With cells of 0.5 and an offset of
// -6, x = -2.8 gives -5.6, then -6, then column 0. A result that is not finite, as from a zero
// UnitSize, becomes INT_MAX, which lies outside the map.
int BuildingMap::CalcMapPosX(float posxInWorld) const {
    const double c = std::floor(double(posxInWorld) / double(UnitSize));
    if (!std::isfinite(c)) return INT_MAX;
    // The clamp to 1e15 comes before the cast, since converting a double too large for long long
    // is undefined; it also keeps the subtraction from overflowing.
    return ClampToInt((long long)std::clamp(c, -1e15, 1e15) - MapOffsetPos.X);
}

int BuildingMap::CalcMapPosZ(float poszInWorld) const {
    const double c = std::floor(double(poszInWorld) / double(UnitSize));
    if (!std::isfinite(c)) return INT_MAX;
    return ClampToInt((long long)std::clamp(c, -1e15, 1e15) - MapOffsetPos.Z);
}

BuildingMap::BuildingPos BuildingMap::CalcMapPosByLocalPos(const Vec3& pos) const {
    return {CalcMapPosX(pos.x), CalcMapPosZ(pos.z)};
}

// Gives the low corner of the cell, not its centre: with cells of 0.5 and an offset of (-6, 0),
// cell (0, 0) is at x = -3, z = 0.
Vec3 BuildingMap::CalcLocalPosByMapPos(BuildingPos pos) const {
    return Vec3(UnitSize * float((long long)MapOffsetPos.X + pos.X), 0,
                UnitSize * float((long long)MapOffsetPos.Z + pos.Z));
}

// Wipes all counts, building indices and navigation flags, but leaves mBuildingUnits alone.
// Negative sizes become 0 first, because they would turn into huge values as size_t.
void BuildingMap::ResetUnits() {
    XAxisUnitNumber = std::max(0, XAxisUnitNumber);
    ZAxisUnitNumber = std::max(0, ZAxisUnitNumber);
    mUnitGridArry.assign(size_t(XAxisUnitNumber) * size_t(ZAxisUnitNumber), UnitGrid{});
    for (int z = 0; z < ZAxisUnitNumber; ++z)
        for (int x = 0; x < XAxisUnitNumber; ++x)
            mUnitGridArry[size_t(UnitIndex(x, z))].Pos = {x, z};
}

// Adds to the counts already there, so a second call without ResetUnits in between counts each
// obstacle twice. Disabled colliders do not block.
void BuildingMap::ResetObstruct() {
    if (!ObstacleRoot) return;
    for (auto* c : ObstacleRoot->GetComponentsInChildren<engine::Collider>(false))
        if (c->Enabled()) SetObstacle(*c, true);
}

// Clips the collider's box to the grid, so one wholly outside touches no cell. Both end cells are
// included: with cells of 0.5 and an offset of -6, a box from x = -3 to -2.5 covers columns 0 and
// 1. Removal has to see the same bounds as placing did, or other cells are lowered.
void BuildingMap::SetObstacle(const engine::Collider& collider, bool isplace) {
    const engine::Bounds b = collider.Bounds();
    const int x0 = std::max(0, CalcMapPosX(b.Min().x));
    const int x1 = std::min(XAxisUnitNumber - 1, CalcMapPosX(b.Max().x));
    const int z0 = std::max(0, CalcMapPosZ(b.Min().z));
    const int z1 = std::min(ZAxisUnitNumber - 1, CalcMapPosZ(b.Max().z));
    for (int z = z0; z <= z1; ++z)
        for (int x = x0; x <= x1; ++x) {
            int& n = mUnitGridArry[size_t(UnitIndex(x, z))].ObstacleNum;
            // A count rather than a flag, so a cell under two overlapping obstacles stays blocked
            // when one of them goes.
            n = isplace ? n + 1 : std::max(0, n - 1);
        }
}

int BuildingMap::GetGridObstacleNum(int x, int z) const {
    // Outside the map nothing can stand: such a cell reads as blocked.
    if (!InMap(x, z)) return 1;
    return mUnitGridArry[size_t(UnitIndex(x, z))].ObstacleNum;
}

// Tests the cells the unit lists, relative to mapPos. A unit still placed is blocked by its own
// counts, so it must be picked up before it is tested near its old spot.
bool BuildingMap::CanPlaceBuildUnit(const BuildingUnit& unit, BuildingPos mapPos) const {
    for (const auto& g : unit.GridsList()) {
        // Summed as long long, because a position read from a saved record can be near the int
        // limits.
        const long long x = (long long)g.Pos.X + mapPos.X, z = (long long)g.Pos.Z + mapPos.Z;
        if (x < 0 || z < 0 || x >= XAxisUnitNumber || z >= ZAxisUnitNumber) return false;
        if (mUnitGridArry[size_t(UnitIndex(int(x), int(z)))].ObstacleNum > 0) return false;
    }
    return true;
}

// Works from the table alone, before any unit exists, so no rotation is applied. It tests a full
// rectangle from mapPos: a bound with maximum x = 3 and z = 2 means 3 columns by 2 rows, 6 cells.
// An unknown key cannot be placed.
bool BuildingMap::CanPlaceBuildUnit(std::string_view unitKey, BuildingPos mapPos) const {
    const BuildingTemplate* row = BuildingTemplate::Tem(std::string(unitKey));
    if (row == nullptr) return false;
    const engine::Bounds& mb = BuildingTemplateEx::GetGridRegion(*row).MaxBound;
    const int w = int(mb.Max().x), d = int(mb.Max().z);
    for (int i = 0; i < d; ++i)
        for (int j = 0; j < w; ++j) {
            const long long x = (long long)mapPos.X + j, z = (long long)mapPos.Z + i;
            if (x < 0 || z < 0 || x >= XAxisUnitNumber || z >= ZAxisUnitNumber) return false;
            if (mUnitGridArry[size_t(UnitIndex(int(x), int(z)))].ObstacleNum > 0) return false;
        }
    return true;
}

BuildingMap::BuildingPos BuildingMap::CalcTheMapPosOfAroundUnit(std::string_view unitKey,
                                                                BuildingPos o, int dir) const {
    const BuildingTemplate* row = BuildingTemplate::Tem(std::string(unitKey));
    int step = 0;
    if (row != nullptr) {
        const engine::Bounds& mb = BuildingTemplateEx::GetGridRegion(*row).MaxBound;
        // The longer side serves for all four directions: for a 3 by 2 building the step is 3, so
        // Right of (5, 4) is (8, 4) and Up is (5, 7). An unknown key leaves the step at 0, and a
        // combination of directions falls to the default; both return the origin.
        step = int(std::max(mb.Max().x, mb.Max().z));
    }
    switch (dir) {
        case Up:
            return {o.X, ClampToInt((long long)o.Z + step)};
        case Left:
            return {ClampToInt((long long)o.X - step), o.Z};
        case Right:
            return {ClampToInt((long long)o.X + step), o.Z};
        case Down:
            return {o.X, ClampToInt((long long)o.Z - step)};
        default:
            return {o.X, o.Z};
    }
}

// Makes no test of its own, so CanPlaceBuildUnit has to pass first. The position and rotation are
// also stored as the last placed ones. Call ResetDynamicNavObstacle afterwards when the navigation
// strips must reflect the change.
void BuildingMap::PlaceBuildUnit(BuildingUnit& unit, BuildingPos pos, bool rightNow) {
    mBuildingUnits.emplace_back(&unit);
    unit.SetPos(pos, rightNow);
    unit.SetLastPlacePos(pos);
    unit.IsNewBuilding = false;
    unit.SetLastPlaceRotate(unit.RotateValue());
    unit.State(BuildingUnit::CurState::Placed);
    const bool nav = unit.Template != nullptr && unit.Template->IsNeedNavObstruct;
    const int index = int(mBuildingUnits.size()) - 1;
    for (const auto& g : unit.GridsList()) {
        const long long x = (long long)g.Pos.X + pos.X, z = (long long)g.Pos.Z + pos.Z;
        // Callers test first; a cell off the map is never written.
        if (x < 0 || z < 0 || x >= XAxisUnitNumber || z >= ZAxisUnitNumber) continue;
        UnitGrid& cell = mUnitGridArry[size_t(UnitIndex(int(x), int(z)))];
        ++cell.ObstacleNum;
        cell.IndexOfUnit = index;
        cell.IsNavObsta = nav;
    }
}

// Reverses PlaceBuildUnit using the unit's present position and cells, so it must run once per
// placement and before the unit is moved or rotated; otherwise the counts are taken from the wrong
// cells.
void BuildingMap::PickUpBuildUnit(BuildingUnit& unit) {
    unit.State(BuildingUnit::CurState::PickUp);
    // Entries whose building has been destroyed are swept out in the same pass.
    std::erase_if(mBuildingUnits,
                  [&unit](const engine::Ref<BuildingUnit>& r) { return r.Get() == &unit || !r; });
    const BuildingPos pos = unit.GetPos();
    for (const auto& g : unit.GridsList()) {
        const long long x = (long long)g.Pos.X + pos.X, z = (long long)g.Pos.Z + pos.Z;
        if (x < 0 || z < 0 || x >= XAxisUnitNumber || z >= ZAxisUnitNumber) continue;
        UnitGrid& cell = mUnitGridArry[size_t(UnitIndex(int(x), int(z)))];
        cell.IsNavObsta = false;
        --cell.ObstacleNum;
        cell.IndexOfUnit = -1;
    }
}

// The new unit is neither in mBuildingUnits nor on the grid until PlaceBuildUnit is called. Its
// drag component is set not to move it, and its collider stays off until the handlers for a view
// are bound. Returns null for a key without a table row or a prefab that does not load.
BuildingUnit* BuildingMap::CreateBuildingUnit(int key, int rotate) {
    const BuildingTemplate* row = BuildingTemplate::Tem(std::to_string(key));
    if (row == nullptr) return nullptr;
    engine::GameObject* go =
        ToolUtils::InstantiatePrefab(row->PrefabPathName, &GetGameObject(), true);
    if (go == nullptr) return nullptr;
    auto* unit = go->AddComponent<BuildingUnit>();
    unit->Init(key, this, rotate);
    auto* drag = go->AddComponent<DragObject>();
    drag->CanDragMove = false;
    drag->NoTouchEffect = true;
    drag->TouchIncreaseZorder = 0;
    if (auto* c = go->GetComponent<engine::BoxCollider>()) c->SetEnabled(false);
    return unit;
}

std::vector<std::string> BuildingMap::LoadBuildingUnitsFromArchives() {
    std::vector<std::string> dropped;
    const std::string text =
        game_model::UserData::Instance().GetValue(kArchivesKey, std::string()).ToString();
    // Only the list is emptied; the cell counts stay. Loading again over placed buildings
    // therefore needs ResetUnits and ResetObstruct first.
    mBuildingUnits.clear();
    std::string_view rest(text);
    while (!rest.empty()) {
        const size_t cut = rest.find(';');
        const std::string_view piece = rest.substr(0, cut);
        // The closing semicolon leaves an empty rest and ends the loop, so "a;b;" yields two
        // records; text without it still yields its last record.
        rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 1);
        if (piece.empty()) continue;
        BuildingPos pos;
        int rotate = 0, key = 0;
        // A damaged record is dropped alone; the others still load.
        if (!BuildingUnit::PaserPosAndRotateInMap(piece, pos, rotate, key)) {
            engine::Log::Error("BuildingMap: damaged saved record dropped: " + Shown(piece));
            dropped.emplace_back(piece);
            continue;
        }
        BuildingUnit* unit = CreateBuildingUnit(key, rotate);
        if (unit == nullptr) {
            engine::Log::Error("BuildingMap: saved record of no building dropped: " + Shown(piece));
            dropped.emplace_back(piece);
            continue;
        }
        // Records are placed in saved order and each is tested against those before it, so of two
        // that overlap the earlier one stays and the later one is dropped.
        if (CanPlaceBuildUnit(*unit, pos)) {
            PlaceBuildUnit(*unit, pos, true);
        } else {
            engine::Log::Error("错误的物件摆放，自动销毁！   Key: " + std::to_string(key) +
                               "  Pos:" + std::to_string(pos.X) + "-" + std::to_string(pos.Z));
            dropped.emplace_back(piece);
            engine::Object::Destroy(&unit->GetGameObject());
        }
    }
    return dropped;
}

// Ends each record with the semicolon the loader splits on. Destroyed buildings are skipped, and
// the order is that of placing.
std::string BuildingMap::ArchivesText() const {
    std::string text;
    for (const auto& u : mBuildingUnits)
        if (u) text += u->GetArchivesStr() + ";";
    return text;
}

// Rebuilds the strips from nothing: the old root is destroyed and a new one filled.
void BuildingMap::ResetDynamicNavObstacle() {
    if (mNavObstacRoot) engine::Object::Destroy(mNavObstacRoot.Get());
    engine::GameObject* root = engine::GameObject::Create(kNavRootName);
    ToolUtils::AddChild(&GetGameObject(), root, true);
    mNavObstacRoot = root;
    // Marks from the last run must go first, or cells already covered then would be passed over
    // and get no strip.
    for (auto& c : mUnitGridArry) c.IsSign = false;
    BuildingPos pos, size;
    for (int i = 0; i < int(mUnitGridArry.size()); ++i) {
        if (!CalcObstacleRegion(i, pos, size)) continue;
        engine::GameObject* ob = ToolUtils::InstantiatePrefab(kNavObstacleTemplate, root, true);
        if (ob == nullptr) continue;
        engine::Transform& t = ob->GetTransform();
        t.SetLocalScale(Vec3(float(size.X), 1, float(size.Z)));
        const Vec3 a = CalcLocalPosByMapPos(pos);
        // The far corner is the low corner of the cell just past the strip. With cells of 0.5 and
        // an offset of (-6, 0), a strip at (2, 3) of size (4, 1) runs from (-2, 1.5) to (0, 2), so
        // its centre is (-1, 1.75).
        const Vec3 b = CalcLocalPosByMapPos(BuildingPos(pos.X + size.X, pos.Z + size.Z));
        t.SetLocalPosition(Vec3((a.x + b.x) / 2, 0, (a.z + b.z) / 2));
    }
}

// Covers one strip per call, one cell wide, and marks its cells so later calls skip them. A 3 by 2
// block starting at its low corner gives a row of 3, then a second row of 3. False means that no
// strip starts at this cell.
bool BuildingMap::CalcObstacleRegion(int gridIndex, BuildingPos& pos, BuildingPos& size) {
    if (gridIndex < 0 || gridIndex >= int(mUnitGridArry.size())) return false;
    auto open = [this](int x, int z) {
        const UnitGrid& c = mUnitGridArry[size_t(UnitIndex(x, z))];
        return c.IsNavObsta && !c.IsSign;
    };
    // Undoes UnitIndex: with 24 columns, index 51 is x = 3, z = 2.
    const int x0 = gridIndex % XAxisUnitNumber, z0 = gridIndex / XAxisUnitNumber;
    if (!open(x0, z0)) return false;
    pos = {x0, z0};
    // Growing only toward higher x and z is enough, because the caller scans in index order and
    // has already covered open cells with a lower index.
    int xRun = 1, zRun = 1;
    while (x0 + xRun < XAxisUnitNumber && open(x0 + xRun, z0)) ++xRun;
    while (z0 + zRun < ZAxisUnitNumber && open(x0, z0 + zRun)) ++zRun;
    // The longer run wins; a tie, including a single cell, takes the z branch.
    if (xRun > zRun) {
        size = {xRun, 1};
        for (int i = 0; i < xRun; ++i) mUnitGridArry[size_t(UnitIndex(x0 + i, z0))].IsSign = true;
    } else {
        size = {1, zRun};
        for (int i = 0; i < zRun; ++i) mUnitGridArry[size_t(UnitIndex(x0, z0 + i))].IsSign = true;
    }
    return true;
}
