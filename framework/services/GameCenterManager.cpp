/*
 * Answers the game's score, progress and screen requests from a local service that keeps its state
 * in PrefStore. Start reads the saved sign-in flag and passes it to HandleAuthenticated, which
 * logs the friend and achievement lists when signed in. The flag is read from the store when
 * needed, not cached, so a change through SetSignedIn takes effect at once. Outcomes go to the
 * log, and OnShowScreen tells a listener which screen was asked for.
 */
#include "framework/services/GameCenterManager.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/store/PrefStore.h"

using engine::Log;
using engine::PrefStore;

namespace {

const char* Bool(bool b) {
    return b ? "True" : "False";
}

}  // namespace

bool LocalGameService::IsSignedIn() {
    return PrefStore::Default().GetInt(kSignedInKey, 0) == 1;
}

void LocalGameService::SetSignedIn(bool signedIn) {
    PrefStore::Default().SetInt(kSignedInKey, signedIn ? 1 : 0);
}

int64_t LocalGameService::BestScore(const std::string& leaderboardId) {
    // Text that does not start with a number, or a number too large for 64 bits, makes stoll throw
    // and counts as 0, the same as a board with no score.
    const std::string text = PrefStore::Default().GetString(kBoardPrefix + leaderboardId, "");
    try {
        return text.empty() ? 0 : std::stoll(text);
    } catch (const std::exception&) {
        return 0;
    }
}

bool LocalGameService::Report(const std::string& leaderboardId, int64_t score) {
    PrefStore& store = PrefStore::Default();
    const std::string key = kBoardPrefix + leaderboardId;
    // HasKey lets a first report be stored even when it is zero or negative, since BestScore also
    // returns 0 for a missing board. With 100 saved, 80 and 100 return true without a write, and
    // 120 replaces it.
    if (store.HasKey(key) && BestScore(leaderboardId) >= score) return true;
    // Text, since a score is 64 bits and the store's integers are 32.
    return store.SetString(key, std::to_string(score));
}

void GameCenterManager::Start() {
    // The desktop's sign-in is the saved flag; asking only reports it.
    HandleAuthenticated(LocalGameService::IsSignedIn());
}

void GameCenterManager::HandleAuthenticated(bool success) {
    Log::Info(std::string("*** HandleAuthenticated: success = ") + Bool(success));
    if (!success) return;
    // The players are children: the log keeps neither the player's name nor id.
    Log::Info("IsUnderage: True");
    HandleFriendsLoaded(true);
    HandleAchievementsLoaded(LocalGameService::Achievements());
    HandleAchievementDescriptionsLoaded(LocalGameService::AchievementDescriptions());
}

void GameCenterManager::HandleFriendsLoaded(bool success) {
    Log::Info(std::string("*** HandleFriendsLoaded: success = ") + Bool(success));
    // Listed whether or not the load succeeded.
    for (const std::string& f : LocalGameService::Friends()) Log::Info("* friend = " + f);
}

void GameCenterManager::HandleAchievementsLoaded(const std::vector<std::string>& achievements) {
    Log::Info("* HandleAchievementsLoaded");
    for (const std::string& a : achievements) Log::Info("* achievement = " + a);
}

void GameCenterManager::HandleAchievementDescriptionsLoaded(
    const std::vector<std::string>& achievementDescriptions) {
    Log::Info("*** HandleAchievementDescriptionsLoaded");
    for (const std::string& d : achievementDescriptions)
        Log::Info("* achievementDescription = " + d);
}

void GameCenterManager::HandleProgressReported(bool success) {
    Log::Info(std::string("*** HandleProgressReported: success = ") + Bool(success));
}

void GameCenterManager::HandleScoreReported(bool success) {
    Log::Info(std::string("*** HandleScoreReported: success = ") + Bool(success));
}

void GameCenterManager::ReportScore(const std::string& leaderboardId, int64_t score) {
    if (!LocalGameService::IsSignedIn()) return;
    HandleScoreReported(LocalGameService::Report(leaderboardId, score));
}

void GameCenterManager::ShowLeaderboard() {
    if (!LocalGameService::IsSignedIn()) return;
    Log::Info("GameCenter: leaderboard " + std::string(kDiamondBoard) + " best " +
              std::to_string(LocalGameService::BestScore(kDiamondBoard)));
    if (OnShowScreen) OnShowScreen("Leaderboard");
}

void GameCenterManager::ShowAchievements() {
    if (!LocalGameService::IsSignedIn()) return;
    if (OnShowScreen) OnShowScreen("Achievements");
}

// Stores nothing: while signed in, any achievement and amount are logged as a success.
void GameCenterManager::ReportProgress(const std::string& /*achievementId*/, double /*progress*/) {
    if (!LocalGameService::IsSignedIn()) return;
    HandleProgressReported(true);
}

void GameCenterManager::SetHighScore(int64_t highScore) {
    if (!LocalGameService::IsSignedIn()) return;
    // The number comes first, which selects the overload below and its fuller log lines rather
    // than the one that ends in HandleScoreReported.
    ReportScore(highScore, kHighScoreBoard);
}

// Unlike the other overload, this one does not look at the sign-in flag; SetHighScore has done so
// before calling it. A true result also covers a score below the saved best, which leaves the
// store unchanged.
void GameCenterManager::ReportScore(int64_t score, const std::string& leaderboardID) {
    Log::Info("Reporting score " + std::to_string(score) + " on leaderboard " + leaderboardID);
    const bool ok = LocalGameService::Report(leaderboardID, score);
    Log::Info(ok ? "Reported score successfully" : "Failed to report score");
    Log::Info("New Score:" + std::to_string(score));
}
