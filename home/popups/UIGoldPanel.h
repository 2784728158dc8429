/*
 * Relays the picks of its tiles through one event of its own, so whoever opens the panel need not
 * listen to each tile.
 */
#pragma once
// A popup with a sideways list of the gold packs; choosing one reports its amount and price.
#include <vector>

#include "engine/core/Core.h"
#include "framework/ui/PopupBoxBase.h"

namespace engine {
class UIButton;
class UIScrollView;
}  // namespace engine
class GoldItem;

class UIGoldPanel : public PopupBoxBase {
    ENGINE_COMPONENT(UIGoldPanel, PopupBoxBase)
public:
    static constexpr const char* kTemplate = "UI/Game/Prefabs/UIGoldPanel";
    using OnStoreGoldExchangeCallback = engine::Event<void(int count, int price)>;
    OnStoreGoldExchangeCallback OnGoldExchangeCallback;

    engine::Ref<engine::UIScrollView> ScrollView;
    engine::Ref<engine::UIButton> BtnClose;
    // Set from outside, like the two above, through the names registered in Describe.
    engine::Ref<engine::GameObject> Content;

    void RefreshItem();
    void CloseGoldPanel();
    void OnStoreExchangeGold(int count, int price);
    const std::vector<engine::Ref<GoldItem>>& Items() const { return mGoldItems; }

    static void Describe(engine::TypeBuilder<UIGoldPanel>& t);

protected:
    void SuperStart() override;

private:
    // Handles to tiles that live in the scene; an entry turns null when its tile is destroyed, so
    // test each before use.
    std::vector<engine::Ref<GoldItem>> mGoldItems;
};
