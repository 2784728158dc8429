/*
 * Carries an activity page from its start to its paid end. SuperStart seats the bystanders,
 * InitGame adds the info box, and the Keep methods hold loaded assets in the page's own lists
 * until it is destroyed. CompleteGame stores the rewards and sets bComplete, then
 * OnExcCompleteGame records the completion and leaves for the main scene. That flag is what keeps
 * a page from being rewarded twice.
 */
#include "activities/base/PMiniGame.h"

#include <algorithm>

#include "activities/base/CountDownPanel.h"
#include "activities/base/PMiniAniAI.h"
#include "engine/audio/Audio.h"
#include "engine/render/Render.h"
#include "engine/scene/Resources.h"
#include "framework/util/ToolUtils.h"
#include "game_model/GameManager.h"
#include "game_model/tables/SoundTemplate.h"
#include "home/hud/AniInfoBox.h"
#include "home/world/PendingRewards.h"

ENGINE_REGISTER(PMiniGame)

using game_model::GameManager;

void PMiniGame::Describe(engine::TypeBuilder<PMiniGame>& t) {
    t.Method("OnExcCompleteGame", &PMiniGame::OnExcCompleteGame);
}

bool PMiniGame::SeatsBystanders(PageNumber page) {
    return page == PageNumber::P005 || page == PageNumber::P006 || page == PageNumber::P007;
}

void PMiniGame::SuperAwake() {
    PBase::SuperAwake();
}

void PMiniGame::SuperStart() {
    PBase::SuperStart();
    // The page number comes from the derived page, so a new page gets bystanders only once
    // SeatsBystanders lists it.
    if (SeatsBystanders(GetPageNum())) InitOtherAnimals();
}

void PMiniGame::InitGame() {
    PBase::InitGame();
    ToolUtils::ShowBanner();
    ToolUtils::ShowInterstitial();
    InitAniInfoBox();
}

void PMiniGame::SuperDestroy() {
    PBase::SuperDestroy();
}

// A path that fails to load is skipped, and the page goes on without that prefab in memory.
void PMiniGame::KeepPrefabsLoaded(std::initializer_list<std::string_view> paths) {
    for (std::string_view path : paths)
        if (auto t = engine::Resources::LoadTemplate(path)) mKeptPrefabs.push_back(std::move(t));
}

void PMiniGame::KeepTexturesLoaded(std::initializer_list<std::string_view> paths) {
    for (std::string_view path : paths)
        if (auto t = engine::Resources::Load<engine::Texture>(std::string(path)))
            mKeptAssets.push_back(std::move(t));
}

// A sound row names its clips as "a:b:c".
void PMiniGame::KeepSoundsLoaded(std::initializer_list<const char*> soundKeys) {
    for (const char* key : soundKeys) {
        const game_model::SoundTemplate* row = game_model::SoundTemplate::Tem(key);
        if (row == nullptr) continue;
        // Cuts the name at each colon. For "a:b" the first pass takes 0 to 1 and loads "a", the
        // second starts at 2, finds no colon, ends at the size 3 and loads "b"; start is then 4
        // and the loop stops. A name without a colon is loaded whole in one pass.
        for (size_t start = 0; start <= row->Name.size();) {
            const size_t end = std::min(row->Name.find(':', start), row->Name.size());
            if (auto clip = engine::Resources::Load<engine::AudioClip>(
                    "Audio/" + row->Name.substr(start, end - start)))
                mKeptAssets.push_back(std::move(clip));
            start = end + 1;
        }
    }
}

void PMiniGame::InitAniInfoBox() {
    AniInfo = AniInfoBox::Generate(GameManager::Instance().SelectAniKey());
}

void PMiniGame::InitOtherAnimals() {
    const int selected = GameManager::Instance().SelectedAniKey;
    for (int key = kFirstBystander; key <= kLastBystander; ++key) {
        const std::string path = "Animals/" + std::to_string(key);
        engine::GameObject* seat = engine::GameObject::Find(path);
        if (seat == nullptr) {
            // A scene without this seat simply has one bystander fewer.
            engine::Log::Warning("PMiniGame: no placeholder " + path);
            continue;
        }
        // The scene object only marks the place: the puppy takes it over and the placeholder is
        // removed.
        PMiniAniAI* ani = PMiniAniAI::Replace(key, seat, true);
        if (ani == nullptr) continue;
        ani->CurShadowType = game_model::Animal::ShadowType::None;
        ani->Key(key);
        ani->PlayAnimation("B_idle", engine::WrapMode::Loop, 0.6f, 0.9f);
        // Locked puppies and the selected one are created as well but switched off, the selected
        // one because it already plays in the game itself.
        ani->GetGameObject().SetActive(!ani->IsLockedAni() && key != selected);
    }
}

void PMiniGame::CompleteGame(float delay, int expRewards, int gemRewards) {
    // Repeated calls end here, before anything is stored, so a second win signal during the delay
    // cannot add rewards.
    if (bComplete) return;
    ToolUtils::ShowAdReward();
    // A reward is never a charge: a negative count would take gems or experience away.
    if (expRewards < 0 || gemRewards < 0)
        engine::Log::Warning("PMiniGame: negative rewards " + std::to_string(expRewards) + ", " +
                             std::to_string(gemRewards) + " count as 0");
    // Saved as well, so a process that ends before the yard pays them loses nothing.
    PendingRewards::Store(std::max(0, expRewards), std::max(0, gemRewards));
    // Set before the call below, which may switch the page at once.
    bComplete = true;
    // OnGameOver passes a delay of 1 and so leaves a second later, while a delay of 0 leaves
    // within this call. The string must match the name registered in Describe.
    if (delay >= kImmediate)
        Invoke("OnExcCompleteGame", delay);
    else
        OnExcCompleteGame();
}

// Has no guard of its own and relies on CompleteGame to run it once. The rewards are not passed on
// here, as PendingRewards already holds them.
void PMiniGame::OnExcCompleteGame() {
    GameManager::Instance().CompleteGame(GameManager::Instance().SelectedAniKey, GetPageNum());
    GotoScene("Main", "LoadingScene");
}
