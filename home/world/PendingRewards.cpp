/*
 * Keeps the unpaid reward counts in two places, in memory for the running game and in the
 * preference store for the next start. Storing writes both, taking falls back from the first to
 * the second, and clearing empties both.
 */
#include "home/world/PendingRewards.h"

#include "engine/store/PrefStore.h"
#include "game_model/GameManager.h"

using game_model::GameManager;

namespace PendingRewards {

// Overwrites the earlier pair instead of adding to it.
void Store(int exp, int gems) {
    auto& gm = GameManager::Instance();
    gm.LastExpRewardsCount = exp;
    gm.LastGemRewardsCount = gems;
    auto& store = engine::PrefStore::Default();
    store.SetInt(kExpKey, exp);
    store.SetInt(kGemKey, gems);
}

// Taking removes nothing: repeated calls return the same count until ClearGems runs. A hub count
// of 0 reads as not loaded, and a missing key yields 0.
int TakeGems() {
    auto& gm = GameManager::Instance();
    if (gm.LastGemRewardsCount == 0)
        gm.LastGemRewardsCount = engine::PrefStore::Default().GetInt(kGemKey, 0);
    return gm.LastGemRewardsCount;
}

int TakeExp() {
    auto& gm = GameManager::Instance();
    if (gm.LastExpRewardsCount == 0)
        gm.LastExpRewardsCount = engine::PrefStore::Default().GetInt(kExpKey, 0);
    return gm.LastExpRewardsCount;
}

void ClearGems() {
    GameManager::Instance().LastGemRewardsCount = 0;
    engine::PrefStore::Default().DeleteKey(kGemKey);
}

void ClearExp() {
    GameManager::Instance().LastExpRewardsCount = 0;
    engine::PrefStore::Default().DeleteKey(kExpKey);
}

}  // namespace PendingRewards
