#pragma once
// The yard's "Editor" view: buy from the shop by dragging an icon into the yard, lift a
// building with a tap or a long press, move it cell by cell, turn, copy, place and sell
// it. The layout is saved after every placement and sale, through the purchase ledger.
#include "engine/core/Core.h"
#include "home/building/BuildOperateBox.h"
#include "home/world/MainSceneStage.h"

namespace engine {
class UIButton;
}
namespace game_model {
class BuildingTemplate;
}
class BuildingMap;
class BuildingShop;
class BuildingShopItem;
class BuildingUnit;
class DragObject;
class WudgeEventDelegate;

class MainScene_Editor : public MainSceneStage {
    ENGINE_COMPONENT(MainScene_Editor, MainSceneStage)
public:
    static constexpr const char* kGobackTemplate = "UI/Game/Prefabs/EditGoback";
    static constexpr float kLongPress = 0.5f;
    static constexpr float kAutoPlaceWindow = 0.3f;
    static constexpr float kHandleSmoothness = 3;
    static constexpr float kDragOutCameraDistance = 50;
    // The back button's place in the bottom-right corner, and below it where it slides from.
    static constexpr engine::Vec3 kGobackShown{-64, 64, 0};
    static constexpr engine::Vec3 kGobackHidden{-64, -90, 0};

    engine::Ref<engine::UIButton> mEditGobackBtn;
    engine::Ref<BuildingShop> mBuildingShop;
    engine::Ref<engine::GameObject> mDarkMask;
    engine::Ref<engine::GameObject> mGameMenu;
    engine::Ref<BuildingUnit> mSelectBuildUnit;
    bool mIsMoved = false;
    bool mCanAutoPlace = false;

    void Init() override;
    void OnStageEnter(Tarvex::Stage& stage) override;
    void OnStageExit(Tarvex::Stage& stage) override;

    bool OnTouchBuildBegin(DragObject* sender);
    bool OnBuildMoving(DragObject* sender, engine::Vec2 delta);
    bool OnTouchBuildEnd(DragObject* sender);
    void OnTouchMapBegin(WudgeEventDelegate* sender);
    void OnDragItemOut(BuildingShopItem* item, int senderID);
    void OnPickUpUnits();
    void OnCancelAutoPlace();
    void PlaceBuildUnit(BuildingUnit* unit, bool forceRemoveIfCannotPlace,
                        bool needAutoOpenBuildingShop);
    void RecycleBuildUnit(BuildingUnit* unit);
    void SaveBuildingArchives();
    // Charges the row's price through the ledger; false when the gems are short.
    bool BuyBuilding(const game_model::BuildingTemplate& bt);
    void SellBuilding(const game_model::BuildingTemplate& bt);
    bool IsUnitCanPlaced(const BuildingUnit* unit) const;
    int CalcUnitCanPlaceDicection(const BuildingUnit* unit) const;
    bool IsUnitCanCopy(const BuildingUnit* unit) const;
    void OnShowUnitArrowsHint();
    void ShowGrids();
    void HideGrids();
    void OnClickGoback();
    void HideBuildingMap();
    bool OnTouchPonyBegin(DragObject* sender);
    void OnOperate(BuildOperateBox::ButtonType type);
    void OnCopy(int dir);

    BuildingMap* Map() const;
    void OnDestroy() override;
    // The main camera's world touches, which reach the yard's buildings: on in the editor and
    // in the fly view, where a tap on a building plays its reaction.
    static void WorldTouches(bool on);

    static void Describe(engine::TypeBuilder<MainScene_Editor>& t);

private:
    void BindUnit(BuildingUnit* unit, bool bind);
    void TintGrid(const engine::Color& c, float seconds, float delay);
    void TintMask(const engine::Color& c, float seconds);
    engine::Ref<WudgeEventDelegate> mGridTouch;
};
