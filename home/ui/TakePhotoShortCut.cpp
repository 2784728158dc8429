/*
 * Keeps a shortcut icon that slides in and out, and a badge that follows GameManager's
 * HasNewDressUp flag. Awake sets the badge to the current state without animation and starts a
 * poll once a second, which calls ShowNew or HideNew. A tap calls the owner's OnClick and clears
 * the flag; the badge itself goes at the next poll.
 */
#include "home/ui/TakePhotoShortCut.h"

#include "engine/tween/Tween.h"
#include "engine/ui/UI.h"
#include "framework/ui/WidgetTweens.h"
#include "framework/util/ToolUtils.h"
#include "game_model/GameManager.h"

ENGINE_REGISTER(TakePhotoShortCut)

using engine::Vec3;
using game_model::GameManager;

void TakePhotoShortCut::Describe(engine::TypeBuilder<TakePhotoShortCut>& t) {
    t.Method("OnClickIcon", &TakePhotoShortCut::OnClickIcon)
        .Method("RefreshNewIcon", &TakePhotoShortCut::RefreshNewIcon);
}

TakePhotoShortCut* TakePhotoShortCut::Generate() {
    engine::GameObject* go = ToolUtils::InstantiatePrefab(
        kPrefab, engine::GameObject::Find("UI Root/Screen_BottomLeft"), true);
    return go != nullptr ? go->AddComponent<TakePhotoShortCut>() : nullptr;
}

void TakePhotoShortCut::Awake() {
    engine::GameObject* go = &GetGameObject();
    mNewIcon = ToolUtils::FindComponent<engine::UISprite>(go, "new");
    mIconBtn = ToolUtils::FindComponent<engine::UIButton>(go, "Icon");
    if (mIconBtn) engine::EventDelegate::Add(mIconBtn->OnClickList, this, "OnClickIcon");
    // The same hidden place that Hide slides to, so both must change together.
    GetTransform().SetLocalPosition(Vec3(-148, 0, 0));
    InvokeRepeating("RefreshNewIcon", 1, 1);
    mIsShowNew = GameManager::Instance().HasNewDressUp;
    if (mNewIcon) {
        mNewIcon->SetAlpha(mIsShowNew ? 1.0f : 0.0f);
        mNewIcon->GetTransform().SetLocalScale(Vec3(mIsShowNew ? 1.0f : 0.0f));
    }
}

void TakePhotoShortCut::RefreshNewIcon() {
    if (GameManager::Instance().HasNewDressUp)
        ShowNew();
    else
        HideNew();
}

void TakePhotoShortCut::ShowNew() {
    // The poll calls this each second while the flag is set; without the check the 0.3 s pop would
    // restart every time.
    if (mIsShowNew) return;
    mIsShowNew = true;
    if (!mNewIcon) return;
    // Fade and scale run on different targets, the sprite and its transform, so both have to be
    // stopped before the new pair starts.
    engine::Tweens::Kill(mNewIcon.Get());
    engine::Tweens::Kill(&mNewIcon->GetTransform());
    fwui::AlphaTo(*mNewIcon, 1, 0.3f);
    engine::Tweens::Scale(mNewIcon->GetTransform(), Vec3(1), 0.3f).SetEase(engine::Ease::OutBack);
}

void TakePhotoShortCut::HideNew() {
    if (!mIsShowNew) return;
    mIsShowNew = false;
    if (!mNewIcon) return;
    engine::Tweens::Kill(mNewIcon.Get());
    engine::Tweens::Kill(&mNewIcon->GetTransform());
    fwui::AlphaTo(*mNewIcon, 0, 0.3f);
    engine::Tweens::Scale(mNewIcon->GetTransform(), Vec3(0), 0.3f).SetEase(engine::Ease::InBack);
}

void TakePhotoShortCut::OnClickIcon() {
    if (OnClick) OnClick();
    // Cleared after the callback, which can therefore still read the flag as it was.
    GameManager::Instance().HasNewDressUp = false;
}

void TakePhotoShortCut::Show(int dogKey) {
    // Tied to P001: for a puppy without that game opened the icon slides out, even if it was
    // showing for another puppy.
    if (!GameManager::Instance().IsGameOpened(dogKey, game_model::PageNumber::P001)) {
        Hide();
        return;
    }
    engine::Tweens::Kill(&GetTransform());
    engine::Tweens::LocalMove(GetTransform(), Vec3(0), 0.3f).SetEase(engine::Ease::OutBack);
}

void TakePhotoShortCut::Hide() {
    engine::Tweens::Kill(&GetTransform());
    engine::Tweens::LocalMove(GetTransform(), Vec3(-148, 0, 0), 0.3f).SetEase(engine::Ease::InBack);
}
