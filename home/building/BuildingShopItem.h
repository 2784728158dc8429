#pragma once
// One row of the shop: a building's icon and gem price. Dragged out to the right past the
// buy distance with gems enough, it hands the running touch to the editor.
#include "engine/core/Core.h"
#include "framework/components/DirtyObject.h"

namespace engine {
class UILabel;
class UISprite;
}  // namespace engine
namespace game_model {
class BuildingTemplate;
}
class DragObject;

class BuildingShopItem : public DirtyObject {
    ENGINE_COMPONENT(BuildingShopItem, DirtyObject)
public:
    using EventDragOut = engine::Event<void(BuildingShopItem*, int)>;
    static constexpr float kDetachDistance = 30;  // UI units to the right
    static constexpr float kBuyDistance = 130;
    static constexpr int kShortOfGemsText = 1002;

    EventDragOut OnDragOut;
    const game_model::BuildingTemplate* Template = nullptr;

    int Key() const { return mKey; }
    void Key(int key);
    DragObject* Icon() const;

    bool OnTouchIconBegin(DragObject* sender);
    bool OnIconMoving(DragObject* sender, engine::Vec2 delta);
    bool OnTouchIconEnd(DragObject* sender);
    bool OnIconGoback(DragObject* sender);
    void ShowHint();
    void HideHint();
    void Refresh() override;

    void Start() override;
    static void Describe(engine::TypeBuilder<BuildingShopItem>&) {}

private:
    void Wire();
    void ReleaseScroll();

    int mKey = -1;
    engine::Ref<engine::UISprite> mBuildingIcon;
    engine::Ref<engine::UISprite> mDragHint;
    engine::Ref<engine::GameObject> mBoxsRoot;
    engine::Ref<engine::UILabel> mGemPrice;
    float mLastTouchX = 0;
    bool mWired = false;
};
