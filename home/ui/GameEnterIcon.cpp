/*
 * Slides a game icon in and out at the bottom-right corner and passes its clicks on only while it
 * counts as shown. Show and Hide share one transform and the mIsShowed flag, and mLastSpr
 * remembers the sprite so that a repeated Show only moves the icon.
 */
#include "engine/tween/Tween.h"
#include "engine/ui/UI.h"
#include "framework/util/ToolUtils.h"
#include "home/ui/MainGameBox.h"

ENGINE_REGISTER(GameEnterIcon)

using engine::Vec3;

GameEnterIcon* GameEnterIcon::Generate() {
    engine::GameObject* go = ToolUtils::InstantiatePrefab(
        kPrefab, engine::GameObject::Find("UI Root/Screen_BottomRight"), true);
    if (go == nullptr) return nullptr;
    go->GetTransform().SetLocalPosition(Vec3(-100, 100, 0));
    return go->AddComponent<GameEnterIcon>();
}

void GameEnterIcon::Awake() {
    mButton = GetGameObject().GetComponent<engine::UIButton>();
    mSprite = GetGameObject().GetComponent<engine::UISprite>();
}

void GameEnterIcon::Show(const std::string& spriteName) {
    engine::Transform& t = GetTransform();
    // A slide still under way from Hide would pull against the new one.
    engine::Tweens::Kill(&t);
    engine::Tweens::LocalMove(t, Vec3(-100, 100, 0), 0.3f).SetEase(engine::Ease::OutBack);
    if (spriteName != mLastSpr) {
        // Stars appear when one sprite replaces another, not for the first sprite.
        if (!mLastSpr.empty()) ToolUtils::InstantiatePrefab(kStarFx, &GetGameObject(), true);
        mLastSpr = spriteName;
        if (mButton) mButton->NormalSprite = spriteName;
        if (mSprite) {
            mSprite->SetSpriteName(spriteName);
            mSprite->MakePixelPerfect();
        }
    }
    mIsShowed = true;
}

void GameEnterIcon::Hide() {
    // Cleared before the slide starts, so clicks on the leaving icon are ignored.
    mIsShowed = false;
    engine::Transform& t = GetTransform();
    engine::Tweens::Kill(&t);
    engine::Tweens::LocalMove(t, Vec3(0, -100, 0), 0.3f).SetEase(engine::Ease::InBack);
}

void GameEnterIcon::OnClick() {
    if (mIsShowed) OnClickBtn.Raise();
}
