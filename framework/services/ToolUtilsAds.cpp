// The game-facing ad gates. No page shows an ad: banners and interstitials are no-ops and a
// rewarded video only tells the player when there is no network.
#include "engine/ui/UI.h"
#include "engine/ui/UIAnchor.h"
#include "framework/services/AdNetwork.h"
#include "framework/services/AdsController.h"
#include "framework/util/ToolUtils.h"
#include "game_model/GameManager.h"
#include "game_model/tables/LocalizedText.h"

using namespace engine;
using game_model::GameManager;

namespace {

constexpr int kNoNetworkTextId = 1095;
// The text tables hold no 1095; the existing "connect to the network" line says the same.
constexpr int kNoNetworkFallbackId = 1055;

}  // namespace

// Tries the two text ids in order, skips a missing or empty entry, and ends with a built-in
// sentence, so the dialog has text even when the tables have neither. Languages other than Chinese
// get the English one.
std::string ToolUtils::NoNetworkText() {
    const auto lang = GameManager::Instance().mGameLanguage;
    if (const std::string* t = game_model::FindString(lang, kNoNetworkTextId); t && !t->empty())
        return *t;
    if (const std::string* t = game_model::FindString(lang, kNoNetworkFallbackId); t && !t->empty())
        return *t;
    return lang == game_model::GAME_LANGUAGE::CHINESE ? "请连接网络！"
                                                      : "Please connect to the network!";
}

void ToolUtils::ShowAdReward() {
    const std::shared_ptr<AdNetwork> network = AdNetwork::Current();
    // A missing network counts as unreachable and also leads to the dialog. When the network is
    // reachable the call simply returns.
    if (network && network->IsReachable()) return;
    GameManager::Instance().ShowDialog(NoNetworkText(), 3);
}

void ToolUtils::HideAds() {
    try {
        if (AdsController* ads = AdsController::Instance()) ads->HideBanner();
        for (const char* name : {"Screen_TopLeft", "Screen_TopRight", "Screen_Top"}) {
            GameObject* go = GameObject::Find(name);
            // A missing anchor stops the loop and goes to the log, not to the caller. Anchors
            // handled before it stay moved: if Screen_Top is absent, both corners are already
            // placed.
            if (!go) throw std::runtime_error(std::string("anchor not found: ") + name);
            auto* anchor = go->GetComponent<UIAnchor>();
            if (!anchor) throw std::runtime_error(std::string("no screen anchor on ") + name);
            anchor->PixelOffset.y = 0;
            anchor->SetEnabled(true);
        }
        Log::Info("ToolUtils HideAds: top anchors placed again");
    } catch (const std::exception& e) {
        Log::Error(std::string("ToolUtils HideAds: ") + e.what());
    }
}

bool ToolUtils::IsMaxWatchAds() {
    return GameManager::Instance().QueryWatchAdsCount() == 20;
}

void ToolUtils::PlayGetFreeRewardVideo(const std::string& getFreeLockKey) {
    // Remembers which item the video was for; the unlock itself is a separate call to
    // SetGetFreeUnlocked.
    s_lastWatchGetFreeLockKey = getFreeLockKey;
    ShowAdReward();
}

std::string ToolUtils::GetLastRewardVideoLockKey() {
    return s_lastWatchGetFreeLockKey;
}

bool ToolUtils::IsGetFreeUnlocked(const std::string& key) {
    // Uses find rather than the index operator, which would add an entry for each key asked about.
    // An unknown key counts as locked.
    auto it = s_getFreeUnlockedMap.find(key);
    return it != s_getFreeUnlockedMap.end() && it->second;
}

void ToolUtils::SetGetFreeUnlocked(const std::string& key, bool unlocked) {
    s_getFreeUnlockedMap[key] = unlocked;
}

void ToolUtils::ClearGetFreeUnlocked() {
    // Forgets the unlocks but not the last key, which GetLastRewardVideoLockKey still returns.
    s_getFreeUnlockedMap.clear();
}
