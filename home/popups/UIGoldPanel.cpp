/*
 * Fills a scroll view with one tile for each row of the gold table, laid side by side by their
 * measured widths. A tile's pick passes through OnStoreExchangeGold to the panel's own event, so
 * listeners deal with the panel alone. Closing only hides the popup.
 */
#include "home/popups/UIGoldPanel.h"

#include <algorithm>
#include <limits>

#include "engine/ui/UI.h"
#include "framework/ui/WudgeToolsExtends.h"
#include "game_model/tables/GoldTemplate.h"
#include "home/popups/GoldItem.h"

ENGINE_REGISTER(UIGoldPanel)

namespace {

// Width of the tile's widgets' bounds, in the tile's own units.
float TileWidth(const engine::GameObject& tile) {
    // The inverted limits make a tile without widgets return 0.
    float lo = std::numeric_limits<float>::max(), hi = std::numeric_limits<float>::lowest();
    const engine::Transform& root = tile.GetTransform();
    for (const engine::UIWidget* w : tile.GetComponentsInChildren<engine::UIWidget>(true)) {
        // Positions are taken as widget centres: widths 40 at x = -20 and 60 at x = 30 span -40 to
        // 60, so 100.
        const float x = root.InverseTransformPoint(w->GetTransform().Position()).x;
        const float half = float(w->Width()) * 0.5f;
        lo = std::min(lo, x - half);
        hi = std::max(hi, x + half);
    }
    return hi > lo ? hi - lo : 0;
}

}  // namespace

void UIGoldPanel::Describe(engine::TypeBuilder<UIGoldPanel>& t) {
    t.Setting("ScrollView", &UIGoldPanel::ScrollView)
        .Setting("BtnClose", &UIGoldPanel::BtnClose)
        .Setting("Content", &UIGoldPanel::Content)
        .Method("CloseGoldPanel", &UIGoldPanel::CloseGoldPanel);
}

void UIGoldPanel::SuperStart() {
    PopupBoxBase::SuperStart();
    float x = 0;
    if (ScrollView) {
        for (const auto& row : game_model::GoldTemplate::Dic()) {
            GoldItem* item = GoldItem::Generate(&ScrollView->GetGameObject());
            // A failed tile does not move x on, so it leaves no gap.
            if (item == nullptr) continue;
            mGoldItems.emplace_back(item);
            item->DiamondID(row.key);
            item->GetTransform().SetLocalPosition(engine::Vec3(x, 0, 0));
            x += TileWidth(item->GetGameObject());
            item->OnGoldExchangeCallback.Add(
                [this](int count, int price) { OnStoreExchangeGold(count, price); }, this);
        }
        WudgeToolsExtends::ScrollViewAutoScroll(ScrollView.Get(), 3, 0.3f);
    }
    // Bound by name: the string must match the one registered in Describe.
    if (BtnClose) engine::EventDelegate::Add(BtnClose->OnClickList, this, "CloseGoldPanel");
}

void UIGoldPanel::RefreshItem() {
    // Tiles destroyed meanwhile are null Refs and are skipped.
    for (auto& item : mGoldItems)
        if (item) item->Dirty();
}

void UIGoldPanel::CloseGoldPanel() {
    Hide([] {}, false);
}

void UIGoldPanel::OnStoreExchangeGold(int count, int price) {
    if (!OnGoldExchangeCallback.Empty()) OnGoldExchangeCallback.Raise(count, price);
}
