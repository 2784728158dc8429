#pragma once
// One tile of the gold-pack list: its icon, count and price; a tap (not a drag, which
// scrolls the list) reports the pack.
#include <string>

#include "engine/core/Core.h"
#include "framework/components/DirtyObject.h"

namespace engine {
class UILabel;
class UISprite;
class UIWidget;
}  // namespace engine
class DragObject;

class GoldItem : public DirtyObject {
    ENGINE_COMPONENT(GoldItem, DirtyObject)
public:
    static constexpr const char* kTemplate = "UI/Common/Prefabs/GoldItem";
    using OnStoreGoldExchangeCallback = engine::Event<void(int count, int price)>;
    OnStoreGoldExchangeCallback OnGoldExchangeCallback;

    static GoldItem* Generate(engine::GameObject* parent);

    const std::string& DiamondID() const { return mGoldID; }
    void DiamondID(const std::string& id);

    void Start() override;
    void Refresh() override;
    static void Describe(engine::TypeBuilder<GoldItem>& t);

private:
    bool OnTouchBegin(DragObject* sender);
    bool OnMoving(DragObject* sender, engine::Vec2 delta);
    bool OnTileClick(DragObject* sender);

    std::string mGoldID;
    engine::Ref<engine::UISprite> mIcon;
    engine::Ref<engine::UILabel> mCount;
    engine::Ref<engine::UILabel> mPrice;
    engine::Ref<engine::UIWidget> mContent;
    engine::Ref<DragObject> mDragObject;
    engine::Vec2 mTouchPos{0};
    bool mIsMoved = false;
};
