/*
 * Builds one gold-pack tile from a prefab and fills it from the table row its key names. Setting
 * the key marks the tile dirty, and Refresh writes the row's icon, count and price into the
 * widgets that Start has found. Touch handlers tell a tap from a drag through mIsMoved, and only a
 * tap raises the exchange event.
 */
#include "home/popups/GoldItem.h"

#include "engine/ui/UI.h"
#include "framework/ui/DragObject.h"
#include "framework/util/ToolUtils.h"
#include "game_model/tables/GoldTemplate.h"

ENGINE_REGISTER(GoldItem)

using engine::Vec3;

void GoldItem::Describe(engine::TypeBuilder<GoldItem>& /*t*/) {}

// Returns null on failure. An instance without the component is destroyed first, so no dead tile
// stays under the parent.
GoldItem* GoldItem::Generate(engine::GameObject* parent) {
    engine::GameObject* go = ToolUtils::InstantiatePrefab(kTemplate, parent, true);
    if (go == nullptr) return nullptr;
    auto* item = go->GetComponent<GoldItem>();
    if (item == nullptr) {
        engine::Log::Error("GoldItem: the template carries no GoldItem");
        engine::Object::Destroy(go);
    }
    return item;
}

void GoldItem::DiamondID(const std::string& id) {
    mGoldID = id;
    // Marked after the key is stored, so the refresh reads the new row.
    Dirty();
}

void GoldItem::Start() {
    engine::GameObject* go = &GetGameObject();
    mDragObject = go->AddComponent<DragObject>();
    // The tile itself must stay in place; UIDragScrollView, added below, hands the drag to the
    // list.
    mDragObject->CanDragMove = false;
    mDragObject->TouchEffectPositionBy = Vec3(0);
    mDragObject->TouchEffectRotationBy = Vec3(0);
    mDragObject->TouchEffectScaleBy = Vec3(0.1f);
    mDragObject->EffectDuration = 0.15f;
    mDragObject->OnTouchBegin.Add([this](DragObject* s) { return OnTouchBegin(s); }, this);
    mDragObject->OnMoving.Add([this](DragObject* s, engine::Vec2 d) { return OnMoving(s, d); },
                              this);
    mDragObject->OnClick.Add([this](DragObject* s) { return OnTileClick(s); }, this);
    go->AddComponent<engine::UIDragScrollView>();
    mIcon = ToolUtils::FindComponent<engine::UISprite>(go, "icon");
    mCount = ToolUtils::FindComponent<engine::UILabel>(go, "count");
    mPrice = ToolUtils::FindComponent<engine::UILabel>(go, "price");
    mContent = ToolUtils::FindComponent<engine::UIWidget>(go, "Content");
}

// An empty or unknown key leaves the tile as it was. The widgets are tested because they are null
// until Start has run.
void GoldItem::Refresh() {
    if (mGoldID.empty()) return;
    const auto* row = game_model::GoldTemplate::Tem(mGoldID);
    if (row == nullptr) return;
    if (mIcon) mIcon->SetSpriteName(row->Icon);
    if (mCount) mCount->SetText(std::to_string(row->Count));
    if (mPrice) mPrice->SetText(std::to_string(row->Price));
}

bool GoldItem::OnTouchBegin(DragObject* /*sender*/) {
    // Cleared at each touch, or one drag would block all later taps.
    mIsMoved = false;
    mTouchPos = engine::UICamera::CurrentTouch != nullptr ? engine::UICamera::CurrentTouch->pos
                                                          : engine::Vec2(0);
    return false;
}

bool GoldItem::OnMoving(DragObject* /*sender*/, engine::Vec2 /*delta*/) {
    mIsMoved = true;
    return false;
}

bool GoldItem::OnTileClick(DragObject* /*sender*/) {
    // The row is looked up again at the tap, so the listeners get the table's count and price, not
    // the label texts.
    if (mIsMoved || mGoldID.empty()) return false;
    if (const auto* row = game_model::GoldTemplate::Tem(mGoldID))
        OnGoldExchangeCallback.Raise(row->Count, row->Price);
    return false;
}
