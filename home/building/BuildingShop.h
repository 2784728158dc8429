#pragma once
// The editor's shop panel at the bottom left: four tabs, one per building type, each a
// scrolling list of the building table's rows of that type.
#include <vector>

#include "engine/core/Core.h"
#include "home/building/BuildingShopItem.h"

class CheckBox;

class BuildingShop : public engine::Component {
    ENGINE_COMPONENT(BuildingShop, engine::Component)
public:
    static constexpr const char* kTemplate = "UI/Game/Prefabs/BuildingShop";
    static constexpr const char* kParent = "UI Root/Screen_BottomLeft";
    static constexpr float c_closed_offset_x = 267;
    static constexpr float c_hide_offset_x = 350;
    static constexpr float kRowStep = 128;

    BuildingShopItem::EventDragOut OnDragOut;
    std::vector<engine::Ref<CheckBox>> mTypeBtns;
    engine::Ref<engine::GameObject> mItemTemplate;
    bool IsOpened() const { return mIsOpened; }

    static BuildingShop* Generate();
    void Show();
    void Open();
    void Close();
    void Hide();
    void OnClickTypeBtn(CheckBox* sender);
    void OnDragItemOut(BuildingShopItem* item, int senderID);
    std::vector<BuildingShopItem*> Items() const;

    void Awake() override;
    void OnDestroy() override;
    static void Describe(engine::TypeBuilder<BuildingShop>&) {}

private:
    void FindTabs();
    void SlideTo(float x, float seconds);
    bool mIsOpened = false;
};
