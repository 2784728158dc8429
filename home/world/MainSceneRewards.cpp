// The yard page's reward replay: the pair a won activity left is paid when play begins,
// gems first (flying to the gem counter), then experience (to the puppy icon), with the
// level ring and the level-up popup on a new level.
#include "framework/util/ToolUtils.h"
#include "game_model/GameManager.h"
#include "home/hud/AniInfoBox.h"
#include "home/hud/RewardsGetEffect.h"
#include "home/puppy/MainAniAI.h"
#include "home/ui/LevelUpPopup.h"
#include "home/world/MainScene.h"
#include "home/world/PendingRewards.h"

using game_model::GameManager;

// Starts the chain: the gem flight ends in OnGemArrived, which starts the experience flight that
// ends in OnExpArrived. The puppy is kept in PData.mMainAniAI, so both later steps use this one
// even if the selection changes.
void MainScene::ExcuteRewards() {
    PData.mMainAniAI = mSelectAnimal;
    MainAniAI* ani = mSelectAnimal.Get();
    if (ani == nullptr) return;
    mRewardsRunning = true;
    // Touches stay off while a flight runs; the arrival handler turns them back on.
    SetSceneTouchEnable(false);
    const int gems = PendingRewards::TakeGems();
    const engine::Vec3 dest = PData.AniInfo ? PData.AniInfo->GetGemIconPos() : engine::Vec3(0);
    engine::Ref<MainScene> self(this);
    RewardsGetEffect::Show(
        gems, &ani->GetGameObject(), dest,
        [self](int n) {
            if (self) self->OnGemArrived(n);
        },
        RewardsGetEffect::RewardsType::Gem);
}

void MainScene::OnGemArrived(int n) {
    auto& gm = GameManager::Instance();
    // Kept for the level-up popup, which may open only after the second flight.
    mRewardGems = n;
    SetSceneTouchEnable(true);
    // The gems go either through the info box or straight to the game manager, never both.
    if (PData.AniInfo)
        PData.AniInfo->AddGem(n);
    else if (n != 0)
        gm.AddGemCount(n);
    PendingRewards::ClearGems();
    MainAniAI* ani = PData.mMainAniAI.Get();
    // A puppy at its top level gains nothing, so the waiting experience is dropped and the replay
    // ends here.
    if (ani == nullptr || gm.IsAniMaxLevel(ani->Key())) {
        PendingRewards::ClearExp();
        mRewardsRunning = false;
        return;
    }
    SetSceneTouchEnable(false);
    const engine::Vec3 dest = PData.AniInfo ? PData.AniInfo->GetPonyIconPos() : engine::Vec3(0);
    engine::Ref<MainScene> self(this);
    RewardsGetEffect::Show(
        PendingRewards::TakeExp(), &ani->GetGameObject(), dest,
        [self](int e) {
            if (self) self->OnExpArrived(e);
        },
        RewardsGetEffect::RewardsType::Exp);
}

void MainScene::OnExpArrived(int e) {
    auto& gm = GameManager::Instance();
    PendingRewards::ClearExp();
    SetSceneTouchEnable(true);
    // Cleared before the early returns below, so each way out ends the replay.
    mRewardsRunning = false;
    MainAniAI* ani = PData.mMainAniAI.Get();
    if (e == 0 || ani == nullptr) return;
    // The level is read on both sides of the experience change; comparing the two is what detects
    // a level-up.
    const int l0 = ani->Level();
    ani->Exp(ani->Exp() + e);
    const int l1 = ani->Level();
    if (l1 == l0) {
        if (PData.AniInfo) PData.AniInfo->ResetExp(false);
        return;
    }
    if (PData.AniInfo) PData.AniInfo->ResetExp(true);
    engine::Ref<MainScene> self(this);
    engine::Ref<MainAniAI> puppy(ani);
    LevelUpPopup::Popup(
        ani->Key(), gm.QueryAniLevel(ani->Key()), mRewardGems,
        [self, puppy](int n) {
            // The popup may outlast the page, the puppy or the info box, so all three are checked
            // before the gems fly.
            if (!self || !puppy || !self->PData.AniInfo) return;
            AniInfoBox* box = self->PData.AniInfo.Get();
            engine::Ref<AniInfoBox> boxRef(box);
            RewardsGetEffect::Show(
                n, &puppy->GetGameObject(), box->GetGemIconPos(),
                [boxRef](int got) {
                    // The flight ends later still, so the box is checked once more.
                    if (boxRef) boxRef->AddGem(got);
                },
                RewardsGetEffect::RewardsType::Gem);
        },
        [](bool) {});
}
