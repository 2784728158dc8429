/*
 * Holds the state of one placed or lifted building and the calls that change it. Callers run Init
 * first, then set state, turn and cell; the setters record the change and mark the unit dirty, and
 * Refresh carries it over to clips, markers and colliders. Cell offsets are relative to the unit's
 * own cell and already turned. The map and the table row may both be null, and the code then falls
 * back to a cell size of 1 and no markers.
 */
#pragma once
// One building of the yard: its table row, its cell and quarter turns, the turned footprint
// with a marker per cell while it is lifted, its clips, copy arrows and its saved record.
#include <array>
#include <climits>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Core.h"
#include "framework/components/DirtyObject.h"

namespace engine {
class BoxCollider;
class NavMeshObstacle;
}  // namespace engine
namespace game_model {
class BuildingTemplate;
class Entity;
}  // namespace game_model
class BuildingMap;
class DragObject;
class WudgeEventDelegate;

class BuildingUnit : public DirtyObject {
    ENGINE_COMPONENT(BuildingUnit, DirtyObject)
public:
    // A cell or a cell offset; the default value means "no cell yet".
    struct BuildingPos {
        int X = INT_MAX;
        int Z = INT_MAX;
        BuildingPos() = default;
        BuildingPos(int x, int z) : X(x), Z(z) {}
        bool operator==(const BuildingPos&) const = default;
    };
    enum class CurState { PickUp = 0, Placed = 1 };
    // Pos is the turned offset from the unit's cell, so the marker's map cell is the unit's
    // position plus Pos.
    struct GridInfo {
        BuildingPos Pos{0, 0};
        engine::Ref<engine::GameObject> GridObject;
    };
    // Takes a direction bit of BuildingMap::UnitDirection.
    using OnSelectDirection = std::function<void(int)>;

    static constexpr const char* kGridTemplate = "Entities/Items/Prefab/Grid";
    static constexpr engine::Color kFreeColour{0.3f, 1, 0, 1};
    static constexpr engine::Color kBlockedColour{1, 0.3f, 0, 1};
    static constexpr float kTapSeconds = 0.3f;
    static constexpr float kBoxPullSeconds = 0.15f;
    // How far a lifted unit's touch boxes come towards the camera, in cells.
    static constexpr float kUnitPull = 4;
    // Twice the unit's pull, which brings the arrows' boxes further forward than the building's
    // own.
    static constexpr float kArrowPull = 8;

    // Set by ShowCopyArrows and kept after the arrows are hidden; it may be empty, in which case a
    // choice only hides them.
    OnSelectDirection OnSelected;
    engine::Ref<BuildingMap> Map;
    int Key = 1001;
    const game_model::BuildingTemplate* Template = nullptr;

    void Init(int key, BuildingMap* map, int rotate);

    CurState State() const { return mState; }
    // Only records the state. Clip, markers and touch box follow at the next Refresh, and setting
    // the same state again still asks for one.
    void State(CurState s) {
        mState = s;
        Dirty();
    }
    int RotateValue() const { return mRotateValue; }
    void RotateValue(int value);
    bool IsNewBuilding = false;
    bool NeedTouchEffect = false;
    bool NeedOpenShop = false;

    engine::GameObject* GridsRoot() const { return mGridsRoot.Get(); }
    const std::vector<GridInfo>& GridsList() const { return mGrids; }
    engine::GameObject* Renderer() const { return mRenderer.Get(); }
    engine::GameObject* RendererRoot() const { return mRendererRoot.Get(); }
    BuildingPos GetPos() const { return mMapPos; }
    // The last place and turn are for callers to store and read back; moving or turning the unit
    // does not update them.
    BuildingPos GetLastPlacePos() const { return mLastPlacePos; }
    int GetLastPlaceRotate() const { return mLastPlaceRotate; }
    void SetLastPlacePos(BuildingPos p) { mLastPlacePos = p; }
    void SetLastPlaceRotate(int r) { mLastPlaceRotate = r; }
    // Corners of the turned footprint in cell offsets, minimum inclusive and maximum exclusive. An
    // unturned 2 by 1 building has (0,0) and (2,1).
    BuildingPos MinUnitBound() const { return mMinUnitBoundPos; }
    BuildingPos MaxUnitBound() const { return mMaxUnitBoundPos; }
    engine::NavMeshObstacle* Obstacle() const { return mObstacle.Get(); }
    engine::BoxCollider* UnitCollider() const { return mUnitBoxCollider.Get(); }
    const std::array<engine::Ref<DragObject>, 4>& CopyArrows() const { return mCopyArrows; }
    bool HasCopyArrows() const { return mHasArrows; }

    // Applies a turn without storing it, so GetArchivesStr still writes the former one;
    // RotateValue does both. Expects 0 to 3.
    void SetRotate(int r);
    // Takes the cell as given, with no check against the map's edge; the overload for a local
    // point clamps it first.
    BuildingPos SetPos(BuildingPos pos, bool rightNow);
    BuildingPos SetPos(const engine::Vec3& localPos, bool rightNow);

    std::string GetArchivesStr() const;
    // One saved record; false when it is no record of ours (too few fields, not numbers).
    static bool PaserPosAndRotateInMap(std::string_view archives, BuildingPos& pos,
                                       int& rotateValue, int& key);

    void ShowCopyArrows(int direction, OnSelectDirection callBack);
    void HideCopyArrows();
    void Touch();

    void Refresh() override;
    void RefreshCollider();
    void OnUpdateBoxCollider();
    static void BoxColliderToCamera(engine::BoxCollider& bc, const engine::Bounds& orginBound,
                                    float closeDis);

    static void Describe(engine::TypeBuilder<BuildingUnit>& t);

private:
    void InitCopyArrows();
    DragObject* AddDragObjectToArrows(engine::GameObject* root, const char* arrowsName, int tag);
    void InitGrids();
    void InitBoxCollider();
    void InitTouchSelfEvent();
    void RototeGrids(int r);
    void ResetGridsPos();
    void PlayClip(const char* name, bool loop, float fade);
    void OnRendererAniCompleted();
    bool OnTouchArrowsBegin(DragObject* sender);
    bool OnArrowsMoving(DragObject* sender);
    bool OnTouchArrowsEnd(DragObject* sender);
    float UnitSize() const;

    CurState mState = CurState::PickUp;
    int mRotateValue = 0;
    BuildingPos mMapPos;
    BuildingPos mLastPlacePos;
    int mLastPlaceRotate = 0;
    engine::Ref<engine::GameObject> mGridsRoot;
    std::vector<GridInfo> mGrids;
    engine::Ref<engine::GameObject> mRenderer;
    engine::Ref<game_model::Entity> mRenderEntity;
    engine::Ref<engine::GameObject> mRendererRoot;
    // True until SetRotate has placed the model once; from then on turns are animated.
    bool mIsFirstRun = true;
    BuildingPos mMaxUnitBoundPos{0, 0};
    BuildingPos mMinUnitBoundPos{0, 0};
    // Shared by taps on the building and touches on its arrows; each sets it to false when the
    // touch begins.
    bool mIsMoved = false;
    float mTouchTime = 0;
    // The state whose clip was last started. It differs from mState at first, so the first refresh
    // of a lifted unit plays "Take".
    CurState mLastState = CurState::Placed;
    bool mHasArrows = false;
    std::array<engine::Ref<DragObject>, 4> mCopyArrows;
    // The arrows' boxes as found at Init, in the order of mCopyArrows; the pull reads them and
    // leaves them unchanged.
    std::array<engine::Bounds, 4> mCopyArrowBounds{};
    engine::Ref<engine::BoxCollider> mUnitBoxCollider;
    engine::Bounds mUnitBounds{};
    engine::Ref<engine::NavMeshObstacle> mObstacle;
    // Handle of the waiting completion handler, 0 when there is none. It is removed before another
    // is added, so handlers do not pile up.
    uint64_t mAniToken = 0;
};
