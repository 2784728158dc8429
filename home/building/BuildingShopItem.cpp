/*
 * Shows one building's icon and gem price and turns a rightward drag on the icon into a hand-over
 * of the touch. Setting a key loads the table row and marks the item dirty; Refresh then fills the
 * widgets. Wire connects the icon's drag callbacks, which all measure from the touch position
 * saved in mLastTouchX. A short pull lifts the icon out of the scrolling page, and a longer one
 * with gems enough puts it back in the row and raises OnDragOut.
 */
#include "home/building/BuildingShopItem.h"

#include "engine/physics/Physics.h"
#include "engine/render/Render.h"
#include "engine/tween/Tween.h"
#include "engine/ui/UI.h"
#include "framework/ui/DragObject.h"
#include "framework/ui/UiServices.h"
#include "framework/ui/WidgetTweens.h"
#include "framework/util/ToolUtils.h"
#include "game_model/GameManager.h"
#include "game_model/tables/BuildingTemplate.h"

ENGINE_REGISTER(BuildingShopItem)

using engine::Vec3;

// Setting the key already held does nothing, so the table lookup and the refresh happen on a
// change only. A new item holds -1. Refresh and the buy check both allow for a null Template.
void BuildingShopItem::Key(int key) {
    if (key == mKey) return;
    mKey = key;
    Template = game_model::BuildingTemplate::Tem(std::to_string(key));
    Dirty();
}

DragObject* BuildingShopItem::Icon() const {
    return mBuildingIcon ? mBuildingIcon->GetGameObject().GetComponent<DragObject>() : nullptr;
}

// Called from both Start and Refresh, because either may come first; mWired keeps the callbacks
// from being added twice.
void BuildingShopItem::Wire() {
    if (mWired) return;
    mWired = true;
    mBuildingIcon = ToolUtils::FindComponent<engine::UISprite>(&GetGameObject(), "BuildingIcon");
    mDragHint = ToolUtils::FindComponent<engine::UISprite>(&GetGameObject(), "DragHint");
    mGemPrice = ToolUtils::FindComponent<engine::UILabel>(&GetGameObject(), "GemNum");
    // Two levels up lies outside the page that ReleaseScroll searches for the scroll view, so an
    // icon hung there no longer scrolls with the list.
    if (engine::GameObject* p = GetGameObject().Parent()) mBoxsRoot = p->Parent();
    if (mDragHint) mDragHint->SetAlpha(0);
    if (DragObject* d = Icon()) {
        d->OnTouchBegin.Add([this](DragObject* s) { return OnTouchIconBegin(s); }, this);
        d->OnMoving.Add([this](DragObject* s, engine::Vec2 v) { return OnIconMoving(s, v); }, this);
        d->OnTouchEnd.Add([this](DragObject* s) { return OnTouchIconEnd(s); }, this);
        d->OnGoBack.Add([this](DragObject* s) { return OnIconGoback(s); }, this);
    }
}

void BuildingShopItem::Start() {
    Wire();
}

void BuildingShopItem::Refresh() {
    DirtyObject::Refresh();
    Wire();
    if (Template == nullptr) return;
    if (mBuildingIcon) {
        mBuildingIcon->SetSpriteName(Template->Icon);
        mBuildingIcon->MakePixelPerfect();
    }
    if (mGemPrice) mGemPrice->SetText("X" + std::to_string(Template->GemPrice));
}

void BuildingShopItem::ShowHint() {
    if (!mDragHint) return;
    // Stops a fade still running, so that the showing and hiding tweens do not both drive the
    // alpha.
    engine::Tweens::Kill(mDragHint.Get());
    fwui::AlphaTo(*mDragHint, 1, 0.3f);
}

void BuildingShopItem::HideHint() {
    if (!mDragHint) return;
    engine::Tweens::Kill(mDragHint.Get());
    fwui::AlphaTo(*mDragHint, 0, 0.3f);
}

// Tells the page's scroll view that the press is over, so the list stops following a finger that
// is now dragging an icon.
void BuildingShopItem::ReleaseScroll() {
    if (engine::GameObject* page = GetGameObject().Parent())
        if (auto* sv = page->GetComponent<engine::UIScrollView>()) sv->Press(false);
}

bool BuildingShopItem::OnTouchIconBegin(DragObject* /*sender*/) {
    UiServices::PlaySoundEffect("Common:button");
    mLastTouchX = engine::UICamera::CurrentTouch != nullptr ? engine::UICamera::CurrentTouch->pos.x
                                                            : engine::UICamera::LastTouchPosition.x;
    ShowHint();
    return false;
}

// The distance is measured from where the touch began, not from the last move, and it is signed,
// so a drag to the left passes neither limit. A distance of 50 detaches the icon and 140 buys. The
// buy limit is tested first, so one quick jump to 140 buys without detaching.
bool BuildingShopItem::OnIconMoving(DragObject* sender, engine::Vec2 /*delta*/) {
    const float x = engine::UICamera::CurrentTouch != nullptr
                        ? engine::UICamera::CurrentTouch->pos.x
                        : engine::UICamera::LastTouchPosition.x;
    const float d = ToolUtils::Pixel2Wudge(x - mLastTouchX);
    if (d > kBuyDistance) {
        auto& gm = game_model::GameManager::Instance();
        // Having exactly the price is enough: 50 gems against a price of 50 leaves 0 and passes,
        // while 49 leaves -1 and shows the dialog.
        if (Template == nullptr || gm.QueryGemCount() - Template->GemPrice < 0) {
            gm.ShowDialog(kShortOfGemsText, 3);
            return false;
        }
        // Must come before the local position is set: it hangs a detached icon under the row
        // again, and StartPos is applied relative to the parent.
        OnTouchIconEnd(sender);
        engine::Transform& t = sender->GetTransform();
        engine::Tweens::Kill(&t);
        t.SetLocalPosition(sender->StartPos());
        t.SetLocalScale(Vec3(0));
        sender->GoBack(false);
        ReleaseScroll();
        const int senderID = sender->RemoveEventFocus();
        OnDragOut.Raise(this, senderID);
        return true;
    }
    // CanDragMove also serves as the mark of a detached icon, so this block runs once per drag.
    if (d > kDetachDistance && !sender->CanDragMove) {
        sender->CanDragMove = true;
        engine::GameObject& icon = sender->GetGameObject();
        if (mBoxsRoot) icon.GetTransform().SetParent(&mBoxsRoot->GetTransform(), true);
        if (auto* rel = icon.GetComponent<engine::UIDragScrollView>()) rel->SetEnabled(false);
        ReleaseScroll();
        if (mBoxsRoot)
            if (engine::Camera* cam = ToolUtils::QueryCamera(&icon)) {
                // The parent has changed, so the finger's screen point is converted into the new
                // parent's space to place the icon under the finger.
                const Vec3 w =
                    cam->ScreenToWorldPoint(Vec3(engine::UICamera::LastTouchPosition.x,
                                                 engine::UICamera::LastTouchPosition.y, 0));
                sender->SetRealPos(mBoxsRoot->GetTransform().InverseTransformPoint(w));
            }
        return true;
    }
    return false;
}

bool BuildingShopItem::OnTouchIconEnd(DragObject* sender) {
    HideHint();
    // Only a detached icon has anything to undo. Its collider stays off until OnIconGoback turns
    // it on again, so it takes no new touch in between.
    if (sender->CanDragMove) {
        engine::GameObject& icon = sender->GetGameObject();
        if (auto* c = icon.GetComponent<engine::Collider>()) c->SetEnabled(false);
        icon.GetTransform().SetParent(&GetTransform(), true);
        sender->CanDragMove = false;
        if (auto* rel = icon.GetComponent<engine::UIDragScrollView>()) rel->SetEnabled(true);
    }
    return false;
}

bool BuildingShopItem::OnIconGoback(DragObject* sender) {
    if (auto* c = sender->GetGameObject().GetComponent<engine::Collider>()) c->SetEnabled(true);
    return false;
}
