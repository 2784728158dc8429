/*
 * Drives the achievement entry, which slides in and out at the screen edge, and the photo button's
 * countdown. Awake binds the widgets and parks the entry off to the side; Start wires the buttons
 * and begins a one-second tick that runs until the photo cooldown is over. Show then picks the
 * icon, badges and delayed tip from the puppy's state, and may be called again for another puppy.
 * Clicks are only passed on through the two events.
 */
#include "home/popups/AchievementEnter.h"

#include <cstdio>

#include "engine/tween/Tween.h"
#include "engine/ui/UI.h"
#include "framework/media/Common.h"
#include "framework/ui/UiServices.h"
#include "framework/ui/WidgetTweens.h"
#include "game_model/GameManager.h"
#include "game_model/tables/AniTemplate.h"

ENGINE_REGISTER(AchievementEnter)

using engine::Tweens;
using engine::Vec3;
using game_model::GameManager;

// These names are the strings given to EventDelegate::Add, Invoke and InvokeRepeating, so both
// sides must change together.
void AchievementEnter::Describe(engine::TypeBuilder<AchievementEnter>& t) {
    t.Method("OnClickAchievementBtn", &AchievementEnter::OnClickAchievementBtn)
        .Method("OnClickTakePhotoBtn", &AchievementEnter::OnClickTakePhotoBtn)
        .Method("OnTickPreSecond", &AchievementEnter::OnTickPreSecond)
        .Method("OnShowNewTip", &AchievementEnter::OnShowNewTip);
}

AchievementEnter* AchievementEnter::Generate() {
    engine::GameObject* go =
        ToolUtils::InstantiatePrefab(kTemplate, engine::GameObject::Find(kParentPath), true);
    return go != nullptr ? go->AddComponent<AchievementEnter>() : nullptr;
}

// Completion is checked first, so a completed achievement never shows as new. The gift then
// decides between the two completed states.
AchievementState AchievementEnter::QueryState(int dogKey) {
    const GameManager& gm = GameManager::Instance();
    if (gm.IsAchievementCompleted(dogKey))
        return gm.IsTakeAchievementGift(dogKey) ? AchievementState::CompleteAndTakeGift
                                                : AchievementState::Completed;
    return gm.IsAchievementNeedShowNew(dogKey) ? AchievementState::UnCompletedNew
                                               : AchievementState::UnCompleted;
}

// Minutes are not wrapped into hours: 75 gives "01:15" and 6000 gives "100:00". The buffer holds
// the longest text an int can produce.
std::string AchievementEnter::FormatCountdown(int seconds) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d", seconds / 60, seconds % 60);
    return text;
}

void AchievementEnter::Awake() {
    GetGameObject().SetName("AchievementEnter");
    mAchievementBtn = BindObject<engine::UIButton>("Achievement");
    mAchievementNew = BindObject<engine::UISprite>("new");
    mAchievementGift = BindObject<engine::UISprite>("gift");
    mTakePhotoBtn = BindObject<engine::UIButton>("TakePhoto");
    mTimeBox = BindObject<engine::UISprite>("time");
    mTimeOver = BindObject<engine::UILabel>("time_label");
    // Starts at the same offset Hide slides to, so the first Show has somewhere to come from.
    GetTransform().SetLocalPosition(Vec3(kOutX, 0, 0));
    mCurAchievementState = AchievementState::UnCompleted;
    // The badges wait popped away until a state asks for them.
    for (engine::UISprite* badge : {mAchievementNew.Get(), mAchievementGift.Get()})
        if (badge != nullptr) {
            badge->GetTransform().SetLocalScale(Vec3(0));
            badge->SetAlpha(0);
        }
}

void AchievementEnter::Start() {
    if (mTakePhotoBtn) {
        mTakePhotoBtn->GetGameObject().SetActive(true);
        engine::EventDelegate::Add(mTakePhotoBtn->OnClickList, this, "OnClickTakePhotoBtn");
    }
    if (mAchievementBtn)
        engine::EventDelegate::Add(mAchievementBtn->OnClickList, this, "OnClickAchievementBtn");
    // The first tick comes without delay, so the label does not wait a second for its first value.
    InvokeRepeating("OnTickPreSecond", 0, 1);
}

// While time remains, only the label changes. At 0 the photo is unlocked, the tick stops itself
// and the time box shrinks away. With no cooldown at the start, this happens on the first tick.
void AchievementEnter::OnTickPreSecond() {
    const int s = GameManager::Instance().QueryTakePhotoCD();
    if (s > 0) {
        if (mTimeOver) mTimeOver->SetText(FormatCountdown(s));
        return;
    }
    mCanTakePhoto = true;
    CancelInvoke("OnTickPreSecond");
    if (mTimeBox) {
        fwui::AlphaTo(*mTimeBox, 0, 0.3f);
        Tweens::Scale(mTimeBox->GetTransform(), Vec3(0), 0.3f).SetEase(engine::Ease::InBack);
    }
    if (mTakePhotoBtn) Common::ShowParticles(kLockFx, &mTakePhotoBtn->GetGameObject(), 2);
}

bool AchievementEnter::Show(int dogKey) {
    // Read before it is cleared, so only the very first call returns true.
    const bool first = mIsFirstShow;
    mIsFirstShow = false;
    mDogKey = dogKey;
    // Stops a slide from an earlier Show or Hide, which would otherwise pull the entry towards its
    // old goal.
    Tweens::Kill(&GetTransform());
    Tweens::LocalMove(GetTransform(), Vec3(0), kSlideSeconds).SetEase(engine::Ease::InBack);
    mCurAchievementState = QueryState(dogKey);
    if (mAchievementBtn) {
        const auto* row = game_model::AniTemplate::Tem(std::to_string(dogKey));
        if (row != nullptr) {
            // The button's normal sprite and the sprite on screen are set to the same icon, so the
            // two agree. A key with no table row keeps the previous icon.
            mAchievementBtn->NormalSprite = row->AchievementIcon;
            if (auto* s = mAchievementBtn->GetGameObject().GetComponent<engine::UISprite>())
                s->SetSpriteName(row->AchievementIcon);
        }
    }
    // The first call only arms the star effect; from the second call on, each one plays it.
    if (mCanShowFx) {
        if (mAchievementBtn)
            ToolUtils::InstantiatePrefab(kStarFx, &mAchievementBtn->GetGameObject(), true);
    } else {
        mCanShowFx = true;
    }
    // Both badges are hidden first, then the one that fits is shown. ShowMiniIcon kills the hiding
    // tweens just started, so the right badge grows from its current size. The other two states
    // show none.
    HideMiniIcon(mAchievementNew.Get());
    HideMiniIcon(mAchievementGift.Get());
    if (mCurAchievementState == AchievementState::Completed) ShowMiniIcon(mAchievementGift.Get());
    if (mCurAchievementState == AchievementState::UnCompletedNew)
        ShowMiniIcon(mAchievementNew.Get());
    // Drops a tip still waiting from the previous puppy; a new 5 s wait begins only if this one's
    // achievement is new.
    CancelInvoke("OnShowNewTip");
    if (mCurAchievementState == AchievementState::UnCompletedNew)
        Invoke("OnShowNewTip", kNewTipDelay);
    return first;
}

void AchievementEnter::Hide() {
    Tweens::Kill(&GetTransform());
    Tweens::LocalMove(GetTransform(), Vec3(kOutX, 0, 0), kSlideSeconds)
        .SetEase(engine::Ease::InBack);
}

void AchievementEnter::ShowMiniIcon(engine::UISprite* sprite) {
    if (sprite == nullptr) return;
    // Scale and alpha are separate tweens, one on the transform and one on the sprite, so both
    // targets are cleared before new ones start.
    Tweens::Kill(&sprite->GetTransform());
    Tweens::Kill(sprite);
    Tweens::Scale(sprite->GetTransform(), Vec3(1), 0.3f).SetEase(engine::Ease::OutBack);
    fwui::AlphaTo(*sprite, 1, 0.2f);
}

void AchievementEnter::HideMiniIcon(engine::UISprite* sprite) {
    if (sprite == nullptr) return;
    Tweens::Kill(&sprite->GetTransform());
    Tweens::Kill(sprite);
    Tweens::Scale(sprite->GetTransform(), Vec3(0), 0.3f).SetEase(engine::Ease::InBack);
    fwui::AlphaTo(*sprite, 0, 0.2f);
}

void AchievementEnter::OnClickAchievementBtn() {
    if (!OnClickAchievement.Empty()) OnClickAchievement.Raise();
}

void AchievementEnter::OnClickTakePhotoBtn() {
    if (!OnClickTakePhoto.Empty()) OnClickTakePhoto.Raise();
}

void AchievementEnter::OnShowNewTip() {
    UiServices::PlaySoundEffect("Common:029");
    Common::ShowParticles(kTipFx, &GetGameObject(), 2);
}
