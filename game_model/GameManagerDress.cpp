// GameManager: dress flags and the per-page seeding of saved flags from the tables.
#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "game_model/GameManager.h"
#include "game_model/tables/AniTemplate.h"
#include "game_model/tables/DressUpTemplate.h"
#include "game_model/tables/GameTemplate.h"

namespace game_model {

// Seeds one flag for each pair of puppy and game, under the same key text ToKey builds. SeedFlag
// keeps a saved True, so opened games survive, while a row that turns IsOpened later also opens in
// existing saves.
void GameManager::InitGameOpenedState() {
    for (const AniTemplate& puppy : AniTemplate::Dic()) {
        for (const GameTemplate& game : GameTemplate::Dic()) {
            SeedFlag(fmt::format("DOG_GAME:{}_{}", puppy.key, game.key), game.IsOpened);
        }
    }
}

void GameManager::InitDressUpOpenedState() {
    for (const DressUpTemplate& dress : DressUpTemplate::Dic()) SeedFlag(dress.key, dress.IsOpened);
}

void GameManager::InitLockedDesses() {
    if (mLockedDresses) return;
    // Created before the loop, so a list that ends up empty still counts as built and is not
    // scanned for again.
    mLockedDresses.emplace();
    for (const DressUpTemplate& dress : DressUpTemplate::Dic()) {
        if (dress.IsLock && dress.IsGetByGift && !IsUnlockDress(dress.key)) {
            mLockedDresses->push_back(dress.key);
        }
    }
}

void GameManager::CheckDogDresses() {
    if (mIsRun) return;
    mIsRun = true;
    engine::Log::Info("[CheckDogDresses!!]");
}

void GameManager::OpenDress(std::string_view key) {
    WriteFlag(key, true);
}

bool GameManager::IsDressOpen(std::string_view key) const {
    return ReadFlag(key);
}

// The prefix keeps this flag apart from the open flag, which is saved under the bare dress key.
void GameManager::SetIsNewDress(std::string_view key, bool b) {
    WriteFlag(fmt::format("[new]:{}", key), b);
}

bool GameManager::IsNewDress(std::string_view key) const {
    return ReadFlag(fmt::format("[new]:{}", key));
}

void GameManager::UnlockDress(std::string_view dressKey) {
    WriteFlag(fmt::format("[unlock]:{}", dressKey), true);
}

bool GameManager::IsUnlockDress(std::string_view dressKey) const {
    return ReadFlag(fmt::format("[unlock]:{}", dressKey));
}

bool GameManager::HasLockedDress() const {
    return mLockedDresses && !mLockedDresses->empty();
}

std::string GameManager::UnlockDressByRandom() {
    if (!HasLockedDress()) return "";
    std::vector<std::string>& locked = *mLockedDresses;
    // Relies on Range leaving out its upper bound, since an index equal to the size would be past
    // the end.
    const auto at = locked.begin() + engine::Random::Range(0, static_cast<int>(locked.size()));
    // Moved out before the erase invalidates the iterator. The key has to leave the list here,
    // because InitLockedDesses does not rebuild an existing list and the same dress could be drawn
    // twice.
    std::string key = std::move(*at);
    locked.erase(at);
    UnlockDress(key);
    SetIsNewDress(key, true);
    HasNewDressUp = true;
    return key;
}

}  // namespace game_model
