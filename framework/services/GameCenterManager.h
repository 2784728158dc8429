#pragma once
// The adapter over the platform's game service: score reports, leaderboard and achievement
// screens, all only while the local player is signed in. The game never starts a sign-in.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "framework/util/Singleton.h"

// The desktop's game service: the signed-in flag is a saved value (signed out unless set),
// and each leaderboard keeps the best score reported to it.
class LocalGameService {
public:
    static constexpr const char* kSignedInKey = "[GameService]SignedIn";
    static constexpr const char* kBoardPrefix = "[GameService]Board:";
    static bool IsSignedIn();
    static void SetSignedIn(bool signedIn);
    static int64_t BestScore(const std::string& leaderboardId);
    // Keeps the larger of the saved best and score; false when the store refused.
    static bool Report(const std::string& leaderboardId, int64_t score);
    static std::string UserName() { return "Player"; }
    static std::string UserId() { return "local"; }
    // The local player has no friends and the desktop defines no achievements.
    static std::vector<std::string> Friends() { return {}; }
    static std::vector<std::string> Achievements() { return {}; }
    static std::vector<std::string> AchievementDescriptions() { return {}; }
};

class GameCenterManager : public VantorHelper::MySingleton<GameCenterManager> {
public:
    static constexpr const char* kDiamondBoard = "DiamondCounts";
    static constexpr const char* kHighScoreBoard = "01";

    GameCenterManager() = default;

    void Start();
    void ReportScore(const std::string& leaderboardId, int64_t score);
    void ShowLeaderboard();
    void ShowAchievements();
    void ReportProgress(const std::string& achievementId, double progress);
    void SetHighScore(int64_t highScore);
    void ReportScore(int64_t score, const std::string& leaderboardID);

    void HandleAuthenticated(bool success);
    void HandleFriendsLoaded(bool success);
    // Completions of the two lists' loads: a header line, then one line per entry.
    void HandleAchievementsLoaded(const std::vector<std::string>& achievements);
    void HandleAchievementDescriptionsLoaded(
        const std::vector<std::string>& achievementDescriptions);
    void HandleProgressReported(bool success);
    void HandleScoreReported(bool success);

    // Where the leaderboard and achievement screens would open; the desktop logs them.
    std::function<void(const std::string& screen)> OnShowScreen;
};
