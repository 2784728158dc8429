/*
 * Builds the yard's info panel from a prefab and keeps its level ring, labels and gem counter in
 * step with GameManager. Generate clones the prefab and Awake finds the widgets; Start wires the
 * buttons and the reward-video event, then ResetUI paints the selected puppy. GameManager holds
 * the level and gem numbers, so the methods here save or query there and move the widgets to the
 * result. Rewards with a start object go through RewardsGetEffect, whose callback leads back into
 * AddGem or ResetExp on arrival. A widget reference may be empty, so it is tested before use.
 */
#include "home/hud/AniInfoBox.h"

#include <cstdlib>

#include "engine/core/Random.h"
#include "engine/tween/Tween.h"
#include "engine/ui/UI.h"
#include "framework/components/SceneComponents.h"
#include "framework/services/GameCenterManager.h"
#include "framework/ui/DragObject.h"
#include "framework/ui/UiServices.h"
#include "framework/util/ToolUtils.h"
#include "game_model/GameManager.h"
#include "game_model/tables/AniTemplate.h"
#include "home/hud/RewardsGetEffect.h"
#include "home/hud/UIGetFreeVideo.h"

ENGINE_REGISTER(AniInfoBox)

using engine::GameObject;
using engine::Vec3;
using game_model::GameManager;

namespace {

constexpr int kLevelTextId = 1010;
constexpr int kShortOfGemsTextId = 1002;
constexpr float kShortOfGemsSeconds = 3;
constexpr const char* kButtonSound = "Common:button";

template <class T>
T* FindIn(const GameObject* root, const char* name) {
    return ToolUtils::FindComponent<T>(root, name);
}

}  // namespace

AniInfoBox* AniInfoBox::Generate(int /*ponyKey*/) {
    GameObject* parent = GameObject::Find(kParentPath);
    if (parent == nullptr) {
        engine::Log::Error(std::string("AniInfoBox: no ") + kParentPath + " to hold the box");
        return nullptr;
    }
    GameObject* go = ToolUtils::InstantiatePrefab(kTemplate, parent, true);
    if (go == nullptr) return nullptr;
    // Adding the component runs Awake, so the widgets are found before the caller gets the box;
    // Start, and with it ResetUI, comes later.
    auto* box = go->AddComponent<AniInfoBox>();
    // Only the height varies here. OnBannerLoaded later sets a new height outright instead of
    // adding to this one.
    go->GetTransform().SetLocalPosition(Vec3(0, GameManager::Instance().AdOffset, 0));
    return box;
}

void AniInfoBox::Awake() {
    // Found before the first frame too, so a gain right after Generate is shown.
    FindChildren();
}

void AniInfoBox::FindChildren() {
    const GameObject* root = &GetGameObject();
    mLevelLab = FindIn<engine::UILabel>(root, "LevelNum");
    mInfoBtn = FindIn<engine::UIButton>(root, "content");
    mAppInviteBtn = FindIn<DragObject>(root, "AppInvite");
    mGetDiamond = FindIn<DragObject>(root, "GetDiamond");
    mPonyIcon = FindIn<engine::UISprite>(root, "PonyIcon");
    mLevelSchedule = FindIn<engine::UISprite>(root, "levelSchedule");
    mLevelScheduleEdge = FindIn<engine::UISprite>(root, "levelScheduleEdge");
    mGemIcon = FindIn<engine::UISprite>(root, "CoinIcon");
    mGemNumLab = FindIn<JumpyNumber>(root, "CoinNum");
}

void AniInfoBox::Start() {
    FindChildren();
    if (mLevelSchedule) mLevelSchedule->SetFillAmount(0);
    if (mInfoBtn) engine::EventDelegate::Add(mInfoBtn->OnClickList, this, "OnClick");
    if (mAppInviteBtn)
        mAppInviteBtn->OnTouchBegin.Add([this](DragObject* s) { return OnAppInvite(s); }, this);
    if (mGetDiamond)
        mGetDiamond->OnTouchBegin.Add([this](DragObject* s) { return OnGetDiamond(s); }, this);
    // The lambdas hold a bare this, so each is added with this as its owner. OnDestroy removes
    // them by that owner; without it an event could call into a destroyed box.
    ToolUtils::OnCompleteRewardVideoEvent.Add([this](int r) { didCompleteRewardedVideo(r); }, this);
    ResetUI(GameManager::Instance().SelectedAniKey);
}

void AniInfoBox::OnDestroy() {
    ToolUtils::OnCompleteRewardVideoEvent.RemoveOwner(this);
    if (mAppInviteBtn) mAppInviteBtn->OnTouchBegin.RemoveOwner(this);
    if (mGetDiamond) mGetDiamond->OnTouchBegin.RemoveOwner(this);
}

void AniInfoBox::ShowLevelLabel(int key) {
    if (!mLevelLab) return;
    const GameManager& gm = GameManager::Instance();
    mLevelLab->SetText(gm.GetString(kLevelTextId) + std::to_string(gm.QueryAniLevel(key)));
}

// Sets fill and marker together, at once. EdgeAngleOf turns the marker backwards from 90 degrees:
// a fill of 0 gives 90, 0.25 gives 0 and 1 gives -270.
void AniInfoBox::SetRing(float fill) {
    if (mLevelSchedule) mLevelSchedule->SetFillAmount(fill);
    if (mLevelScheduleEdge)
        mLevelScheduleEdge->GetTransform().SetLocalEulerAngles(Vec3(0, 0, EdgeAngleOf(fill)));
}

// Moves the ring from whatever fill it shows now to the given one. Without a ring sprite there is
// nothing to animate, so onComplete runs at once and the steps that wait on it still happen.
void AniInfoBox::TweenRing(float to, std::function<void()> onComplete) {
    if (!mLevelSchedule) {
        if (onComplete) onComplete();
        return;
    }
    // One tween moves the fill and turns the marker with it, so the two never part.
    const engine::Ref<AniInfoBox> self(this);
    // The lambdas go through a Ref because the tween can outlive the box. The tween is tied to the
    // ring sprite, which is the target ResetExp passes to Kill.
    engine::Tween t =
        engine::Tweens::To<float>(
            [self] {
                return self && self->mLevelSchedule ? self->mLevelSchedule->FillAmount() : 0.0f;
            },
            [self](float f) {
                if (self) self->SetRing(f);
            },
            to, kRingSeconds)
            .SetEase(engine::Ease::Linear)
            .SetTarget(mLevelSchedule.Get());
    if (onComplete) t.OnComplete(std::move(onComplete));
}

// Repaints everything for the given puppy without animation. An unknown key keeps the old icon but
// still refreshes the level, ring and gems.
void AniInfoBox::ResetUI(int key) {
    GameManager& gm = GameManager::Instance();
    ShowLevelLabel(key);
    if (const auto* row = game_model::AniTemplate::Tem(key)) {
        if (mPonyIcon) mPonyIcon->SetSpriteName(row->Icon);
        if (mInfoBtn) mInfoBtn->NormalSprite = row->Icon;
    }
    if (gm.IsAniMaxLevel(key)) {
        SetRing(1);
        if (mLevelScheduleEdge) mLevelScheduleEdge->GetGameObject().SetActive(false);
    } else {
        // The marker may still be hidden from a puppy at the top level, so it is switched on again
        // before the ring is set.
        if (mLevelScheduleEdge) mLevelScheduleEdge->GetGameObject().SetActive(true);
        SetRing(gm.CalcCurrentLevelSchedule(key));
    }
    if (mGemNumLab) {
        // Both values are set to the same number so the counter has no difference to run through.
        // AddGem and MinusGem set only ResultValue.
        mGemNumLab->mValue = gm.QueryGemCount();
        mGemNumLab->ResultValue = mGemNumLab->mValue;
    }
}

void AniInfoBox::Flyout(const std::string& text, const engine::Color& color, float rise) {
    if (!mGemNumLab) return;
    LabelFadeInout::ShowFlyout(&mGemNumLab->GetGameObject(), Vec3(0), text, Vec3(0, rise, 0), color,
                               kFlyoutSeconds, kFlyoutFontSize);
}

// The sign of count is ignored, so -5 adds 5 just as 5 does. A count of 0 saves the unchanged
// total and returns before any label, sound or score report.
int AniInfoBox::AddGem(int count) {
    GameManager& gm = GameManager::Instance();
    const int magnitude = std::abs(count);
    const int total = gm.QueryGemCount() + magnitude;
    gm.SetGemCount(total);
    if (count == 0) return total;
    if (mGemNumLab) mGemNumLab->ResultValue = total;
    Flyout("+" + std::to_string(magnitude), engine::Color(0, 1, 0, 1), kFlyoutRise);
    UiServices::PlaySoundEffect("Common:Click001");
    GameCenterManager::Instance().ReportScore(GameCenterManager::kDiamondBoard, total);
    return total;
}

// Takes gems only when the saved total covers them. With 30 saved, a count of 50 or -50 shows the
// hint and returns 30 with nothing changed, while 10 leaves 20. Unlike AddGem, it plays no sound
// and reports no score.
int AniInfoBox::MinusGem(int count) {
    GameManager& gm = GameManager::Instance();
    const int magnitude = std::abs(count);
    const int have = gm.QueryGemCount();
    // A spend past the total is refused with the hint: a negative total is never saved.
    if (magnitude > have) {
        gm.ShowDialog(kShortOfGemsTextId, kShortOfGemsSeconds);
        return have;
    }
    const int total = have - magnitude;
    gm.SetGemCount(total);
    if (count == 0) return total;
    if (mGemNumLab) mGemNumLab->ResultValue = total;
    Flyout("-" + std::to_string(magnitude), engine::Color(1, 0, 0, 1), -kFlyoutRise);
    return total;
}

// The saved total stays as it is until the callback runs. When no icon can fly, Show calls back
// before it returns, so the gems are already added by then.
void AniInfoBox::AddGem(GameObject* start, int count) {
    const engine::Ref<AniInfoBox> self(this);
    RewardsGetEffect::Show(
        count, start, GetGemIconPos(),
        [self](int n) {
            if (self) self->AddGem(n);
        },
        RewardsGetEffect::RewardsType::Gem);
}

void AniInfoBox::TellPuppyLevelChanged() {
    engine::Component* puppy = GameManager::Instance().CurSelectAni.Get();
    if (puppy == nullptr) return;
    // The yard's puppy grows to its level's size; pages without one have no receiver.
    puppy->GetGameObject().SendMessage("ChangeLevel", {},
                                       engine::SendMessageOptions::DontRequireReceiver);
}

// Brings the ring and label to the saved level. A level-up plays in two steps: a ring at 0.8 first
// fills to 1, then the label changes and the ring restarts from 0 towards the new progress.
// Otherwise the ring goes straight to its new fill. The level itself must already be saved, since
// this only reads it.
void AniInfoBox::ResetExp(bool isLevelUp) {
    // A tween still running would keep writing its own fill each frame and fight the one started
    // below.
    if (mLevelSchedule) engine::Tweens::Kill(mLevelSchedule.Get());
    const int key = GameManager::Instance().SelectedAniKey;
    if (isLevelUp) {
        const engine::Ref<AniInfoBox> self(this);
        // The key is captured now, so the label and ring stay with this puppy even if another is
        // selected during the animation.
        TweenRing(1, [self, key] {
            if (!self) return;
            self->ShowLevelLabel(key);
            self->TellPuppyLevelChanged();
            const GameManager& gm = GameManager::Instance();
            if (gm.IsAniMaxLevel(key)) {
                // The top level has no further progress to show: the ring stays full and the
                // marker is hidden, as in ResetUI.
                self->SetRing(1);
                if (self->mLevelScheduleEdge)
                    self->mLevelScheduleEdge->GetGameObject().SetActive(false);
            } else {
                self->SetRing(0);
                if (self->mLevelScheduleEdge)
                    self->mLevelScheduleEdge->GetGameObject().SetActive(true);
                self->TweenRing(gm.CalcCurrentLevelSchedule(key), nullptr);
            }
        });
    } else {
        TweenRing(GameManager::Instance().CalcCurrentLevelSchedule(key), nullptr);
        ShowLevelLabel(key);
    }
    TellPuppyLevelChanged();
}

// Plays the experience icon only; no experience is saved here. The random n is just the number on
// the flying label. The callback ignores it and ResetExp reads the real progress from GameManager.
void AniInfoBox::AddExp(GameObject* mSelectAnimal, int /*mlevel*/, int /*mExp*/) {
    const GameManager& gm = GameManager::Instance();
    if (gm.IsAniMaxLevel(gm.SelectAniKey())) return;
    const int n = engine::Random::Range(5, 20);
    const engine::Ref<AniInfoBox> self(this);
    RewardsGetEffect::Show(
        n, mSelectAnimal, GetPonyIconPos(),
        [self](int) {
            if (self) self->ResetExp(false);
        },
        RewardsGetEffect::RewardsType::Exp);
}

Vec3 AniInfoBox::GetPonyIconPos() const {
    return mPonyIcon ? mPonyIcon->GetTransform().Position() : GetTransform().Position();
}

Vec3 AniInfoBox::GetGemIconPos() const {
    return mGemIcon ? mGemIcon->GetTransform().Position() : GetTransform().Position();
}

void AniInfoBox::OnBannerLoaded(int offset) {
    GetTransform().SetLocalPosition(Vec3(0, float(offset), 0));
}

void AniInfoBox::OnClick() {
    if (!OnClickAchievement.Empty()) OnClickAchievement.Raise();
    UiServices::PlaySoundEffect(kButtonSound);
}

bool AniInfoBox::OnGetDiamond(DragObject* /*sender*/) {
    UiServices::PlaySoundEffect(kButtonSound);
    UIGetFreeVideo::Show();
    return false;
}

bool AniInfoBox::OnAppInvite(DragObject* /*sender*/) {
    UiServices::PlaySoundEffect(kButtonSound);
    return false;
}

// The event's amount is not used: WaitShowAd pays kVideoReward, 100 gems, a second later.
void AniInfoBox::didCompleteRewardedVideo(int /*reward*/) {
    Invoke("WaitShowAd", 1.0f);
}

// With a puppy on the page the gems fly from it and are added on arrival; without one they are
// added directly.
void AniInfoBox::WaitShowAd() {
    if (engine::Component* puppy = GameManager::Instance().CurSelectAni.Get())
        AddGem(&puppy->GetGameObject(), kVideoReward);
    else
        AddGem(kVideoReward);
}

// Invoke and EventDelegate find methods by these strings, so a renamed handler must be changed
// here and at its callers together.
void AniInfoBox::Describe(engine::TypeBuilder<AniInfoBox>& t) {
    t.Method("OnClick", &AniInfoBox::OnClick)
        .Method("WaitShowAd", &AniInfoBox::WaitShowAd)
        .Method("ResetExp", &AniInfoBox::ResetExp)
        .Method("ResetUI", &AniInfoBox::ResetUI);
}
