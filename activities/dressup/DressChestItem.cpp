/*
 * Draws one chest entry from its key, state and selection. Each setter ignores an unchanged value
 * and otherwise stores it and calls Dirty, so Refresh sees the latest values together. Awake finds
 * the child widgets and hooks the touch handlers, while Start takes the icon from the table row.
 * The touch handlers share mTouchPos and mIsMoved, and a choice leaves through OnSelectItem.
 */
#include "activities/dressup/DressChestItem.h"

#include "engine/tween/Tween.h"
#include "engine/ui/UI.h"
#include "framework/ui/DragObject.h"
#include "framework/ui/WidgetTweens.h"
#include "framework/util/ToolUtils.h"
#include "game_model/tables/DressUpTemplate.h"

ENGINE_REGISTER(DressChestItem)

using engine::Vec3;
using game_model::DressUpTemplate;

DressChestItem* DressChestItem::Generate(engine::GameObject* parent, const std::string& dressKey,
                                         State state, bool isSelected) {
    engine::GameObject* go = ToolUtils::InstantiatePrefab(kTemplate, parent, true);
    // A failed prefab gives null, so callers must check the result before using it.
    if (go == nullptr) return nullptr;
    auto* item = go->AddComponent<DressChestItem>();
    item->DressKey(dressKey);
    item->CurState(state);
    item->IsSelected(isSelected);
    go->SetName("Item");
    return item;
}

void DressChestItem::CurState(State s) {
    if (s == mCurState) return;
    mCurState = s;
    Dirty();
}

void DressChestItem::DressKey(const std::string& key) {
    if (key == mDressKey) return;
    mDressKey = key;
    Dirty();
}

void DressChestItem::IsSelected(bool selected) {
    if (selected == mIsSelected) return;
    mIsSelected = selected;
    Dirty();
}

void DressChestItem::Awake() {
    engine::GameObject* self = &GetGameObject();
    if (auto* touch = self->GetComponent<DragObject>()) {
        touch->OnTouchBegin.Add([this](DragObject* d) { return OnTouchItemBegin(d); }, this);
        touch->OnMoving.Add([this](DragObject* d, engine::Vec2 v) { return OnItemMoving(d, v); },
                            this);
        touch->OnTouchEnd.Add([this](DragObject* d) { return OnTouchItemEnd(d); }, this);
    }
    mNew = ToolUtils::FindComponent<engine::UISprite>(self, "New");
    mSelect = ToolUtils::FindComponent<engine::UISprite>(self, "Selected");
    mSplit = ToolUtils::FindComponent<engine::UISprite>(self, "Split");
    mIcon = ToolUtils::FindComponent<engine::UISprite>(self, "Icon");
    // Both badges start transparent, so neither is visible until Refresh decides which to show.
    if (mNew) mNew->SetAlpha(0);
    if (mSelect) mSelect->SetAlpha(0);
}

void DressChestItem::Start() {
    // The divider stays in the list when the entry pops.
    if (mSplit && GetTransform().Parent() != nullptr)
        mSplit->GetTransform().SetParent(GetTransform().Parent(), true);
    // An unknown key has no row, and the icon then keeps the prefab's sprite.
    if (const DressUpTemplate* row = DressUpTemplate::Tem(mDressKey)) SetIcon(row->Icon);
}

void DressChestItem::SetIcon(const std::string& sprite) {
    // An empty name leaves the current sprite in place instead of blanking the icon.
    if (!mIcon || sprite.empty()) return;
    mIcon->SetSpriteName(sprite);
    mIcon->MakePixelPerfect();
}

// The fade is bound to the sprite and the scale to its transform, so both targets are killed
// first; otherwise a running HideBadge would pull against the new tweens.
void DressChestItem::ShowBadge(engine::UISprite& s) {
    engine::Tweens::Kill(&s);
    engine::Tweens::Kill(&s.GetTransform());
    fwui::AlphaTo(s, 1, 0.15f);
    engine::Tweens::Scale(s.GetTransform(), Vec3(1), 0.3f).SetEase(engine::Ease::OutBack);
}

void DressChestItem::HideBadge(engine::UISprite& s) {
    engine::Tweens::Kill(&s);
    engine::Tweens::Kill(&s.GetTransform());
    fwui::AlphaTo(s, 0, 0.3f);
    engine::Tweens::Scale(s.GetTransform(), Vec3(0), 0.2f).SetEase(engine::Ease::InBack);
}

void DressChestItem::Refresh() {
    const DressUpTemplate* row = DressUpTemplate::Tem(mDressKey);
    // The first draw is immediate even when IsNeedFade is set, so a new entry appears in its final
    // look.
    if (!IsNeedFade || mIsFirst) {
        if (mNew) mNew->SetAlpha(0);
        if (mSelect) mSelect->SetAlpha(0);
        if (mIcon) {
            mIcon->SetAlpha(1);
            mIcon->GetTransform().SetLocalScale(Vec3(mIsSelected ? 1.1f : 1.0f));
        }
        if (mIsSelected && mSelect) {
            mSelect->SetAlpha(1);
            // HideBadge shrinks the badge to zero, so restoring alpha alone would leave it
            // invisible.
            mSelect->GetTransform().SetLocalScale(Vec3(1));
        }
        if (mCurState == State::New && mNew) {
            mNew->SetAlpha(1);
            mNew->GetTransform().SetLocalScale(Vec3(1));
        }
        mIsFirst = false;
    } else {
        // Both badges start hiding here, and ShowBadge below kills that for a badge that should be
        // visible. Showing before hiding would lose the badge.
        if (mNew) HideBadge(*mNew);
        if (mSelect) HideBadge(*mSelect);
        if (mIcon) {
            engine::Transform& t = mIcon->GetTransform();
            engine::Tweens::Kill(&t);
            if (mIsSelected) {
                engine::Tweens::Scale(t, Vec3(1.1f), 0.2f).SetEase(engine::Ease::OutBack);
                if (mSelect) ShowBadge(*mSelect);
            } else {
                engine::Tweens::Scale(t, Vec3(1), 0.15f);
            }
        }
        if (mCurState == State::New && mNew) ShowBadge(*mNew);
    }
    // Once drawn unopened, the entry keeps the unopened icon for this visit.
    if (mCurState == State::UnOpen && row != nullptr && !mUnopenDrawn) {
        SetIcon(row->UnopenIcon);
        // Set only once a row was found, so an entry without a row tries again at the next
        // Refresh.
        mUnopenDrawn = true;
    }
}

engine::Vec2 DressChestItem::TouchPixels() {
    if (engine::UICamera::CurrentTouch) return engine::UICamera::CurrentTouch->pos;
    return engine::UICamera::LastTouchPosition;
}

bool DressChestItem::OnTouchItemBegin(DragObject* /*sender*/) {
    mIsMoved = false;
    mTouchPos = TouchPixels();
    return false;
}

bool DressChestItem::OnItemMoving(DragObject* sender, engine::Vec2 /*delta*/) {
    mIsMoved = true;
    // The difference is signed: from x 300 to x 180 it is 120 pixels before conversion, while a
    // move to the right gives a negative value and cannot choose.
    const float d = ToolUtils::Pixel2Wudge(mTouchPos.x - TouchPixels().x);
    if (d > kSwipeToSelect) {
        if (sender) sender->GoBack(true);
        DoSelectItem();
        return true;
    }
    return false;
}

bool DressChestItem::OnTouchItemEnd(DragObject* /*sender*/) {
    // Any movement rules out a tap, so a swipe already reported by OnItemMoving is not reported
    // again on release.
    if (!mIsMoved) DoSelectItem();
    return false;
}
