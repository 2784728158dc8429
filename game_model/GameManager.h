#pragma once
// The game-state hub every page asks: what lives for the process (selected puppy, pending
// rewards, newly opened games, the page's hint bubble, the language) and the saved progress
// (gems, watched videos, experience and levels, mini-game chain, achievements, photo
// cooldown, dress flags). Main thread only.
//
// The process has one, GameManager::Instance(); a test may build its own.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "framework/util/Singleton.h"
#include "game_model/GameSeams.h"
#include "game_model/PageNumber.h"
#include "game_model/tables/LocalizedText.h"

namespace game_model {

class GameManager : public VantorHelper::MySingleton<GameManager> {
public:
    static constexpr const char* SELECT_ANI_KEY = "[select_ani_key]";
    static constexpr const char* GAME_COMPLETED = "_game_completed";
    static constexpr const char* GEM_COUNT_KEY = "[-GEM_COUNT-]";
    static constexpr const char* WATCH_ADS_COUNT_KEY = "[-WATCH_ADS_COUNT-]";
    static constexpr const char* TAKE_PHOTO_TIME_KEY = "TakePhoto_Opened_Time";
    static constexpr int TAKE_PHOTO_CD = 18000;  // five hours, in seconds

    GameManager() = default;

    engine::Ref<HintBubble> mDialogBox;
    int SelectedAniKey = 1001;
    bool mIsRun = false;
    // Seam: the home world's selected puppy component, set when a puppy is selected.
    engine::Ref<engine::Component> CurSelectAni;
    GAME_LANGUAGE mGameLanguage = GAME_LANGUAGE::ENGLISH;
    int p002Score = 0;
    // The pending reward pair of the last won activity, paid by the home world's next start.
    int LastGemRewardsCount = 0;
    int LastExpRewardsCount = 0;
    std::vector<std::string> LastNeedShowIcons;
    std::vector<std::string> mLastOpenedGames;  // "1003:P002"
    int CurrentTipsCount = 0;
    int MaxTipsCount = 8;
    bool HasNewDressUp = false;
    float AdOffset = 0.0f;
    std::optional<std::vector<std::string>> mLockedDresses;  // none until first built

    // ---- gems ----
    int QueryGemCount() const;
    void SetGemCount(int count);
    int AddGemCount(int count);
    int MinusGemCount(int count);
    // Through the page's info box when it has one (which flies the gems from start), straight
    // to the saved total otherwise.
    void AddGem(engine::GameObject* start, int count);

    // ---- watched rewarded videos ----
    int QueryWatchAdsCount() const;
    int AddWatchAdsCount(int count);  // held at GameConst::MaxWatchCount
    void SetWatchAdsCount(int count);

    // ---- selected puppy ----
    // The saved selection, defaulting to SelectedAniKey; setting only saves.
    int SelectAniKey() const;
    void SelectAniKey(int value) { SaveSelectAniKey(value); }
    void SaveSelectAniKey(int selectAniKey);

    // ---- experience and level ----
    static std::string ConnectAniExpKey(int aniKey);
    static std::string ConnectAniLevelKey(int aniKey);
    int QueryAniExp(int aniKey) const;
    // Saves the level the experience gives, then the experience.
    void SetAniExp(int aniKey, int exp);
    int AddAniExp(int aniKey, int addExp);
    int QueryAniLevel(int aniKey) const;
    // Experience in a gap of the level curve keeps the level below the gap, and experience
    // past the curve the top level, so a level never falls while experience rises.
    static int CalcLevelByExp(int aniKey, int exp);
    static int QueryAniMaxLevel(int aniKey);
    bool IsAniMaxLevel(int aniKey) const;
    // Progress within the saved level, 0 to 1 (1 at the top level).
    float CalcCurrentLevelSchedule(int aniKey) const;
    // The scale a placed puppy takes from its saved level's row; 0.01 for puppies above 1012
    // (the row is left as it is); 1 for a saved level without a row.
    float PlacementScale(int aniKey) const;

    // ---- texts and the hint bubble ----
    // "" with a warning when the language's table has no such id.
    std::string GetString(int id) const;
    std::string GetString(std::string_view id) const;
    // Shows the page's hint bubble; does nothing while no page has registered one.
    void ShowDialog(int id, float time);
    void ShowDialog(const std::string& str, float time);

    // ---- clock and building flags ----
    static int GetHourTime();
    static bool IsNight();
    bool IsNewBuildUnit(std::string_view buildKey) const;
    void SetIsNewBuildUnit(std::string_view buildKey, bool isNew);

    // ---- mini-game progress ----
    static std::string ToKey(int aniKey, std::string_view gameName);
    static std::string ToCompletedTimesKey(int dogKey, std::string_view page);
    static std::string ToAchievementEffectShowedKey(int dogKey, std::string_view page);
    static PageNumber ToPage(std::string_view pageNumber) { return game_model::ToPage(pageNumber); }

    void OpenGame(int dogKey, PageNumber pageNumber);
    bool IsGameOpened(int dogKey, PageNumber pageNumber) const;
    bool IsGameOpened(int dogKey, std::string_view pageNumber) const;
    // A won game: opens the next game of the chain for the puppy, queues its icon and counts
    // the achievement.
    void CompleteGame(int aniKey, PageNumber pageNumber);
    void CompleteGameToAchievement(int aniKey, PageNumber page);
    void EnterGame(int aniKey, PageNumber page) { RemoveLastOpenedGame(aniKey, page); }
    void RemoveLastOpenedGame(int dogKey, PageNumber page);
    bool IsLastOpenedGame(int aniKey, PageNumber page) const;
    int QueryGameCompletedTimes(int dogKey, PageNumber page) const;
    int QueryGameCompletedTimes(int dogKey, std::string_view page) const;
    bool IsAchievementEffectShowed(int dogKey, std::string_view page) const;
    bool IsAchievementEffectShowed(int dogKey, PageNumber page) const;
    void SetAchievementEffectShowed(int dogKey, std::string_view page);
    void TakeAchievementGift(int dogKey);
    bool IsTakeAchievementGift(int dogKey) const;
    // A reached achievement whose effect was not shown yet.
    bool IsAchievementNeedShowNew(int aniKey) const;
    // Every achievement game has reached its target.
    bool IsAchievementCompleted(int dogKey) const;
    // One of the puppy's opened games, drawn uniformly.
    PageNumber RandomGame(int dogKey) const;

    // ---- photo cooldown ----
    // Seconds left, 0 to TAKE_PHOTO_CD.
    int QueryTakePhotoCD();
    // The cooldown ends cd seconds from now; -1 means TAKE_PHOTO_CD.
    void ResetTakePhotoCD(int cd);

    // ---- dresses and the per-page seeding ----
    // A page root runs the four seeding steps in this order when it is created.
    void InitGameOpenedState();
    void InitDressUpOpenedState();
    void InitLockedDesses();
    void CheckDogDresses();

    void OpenDress(std::string_view key);
    bool IsDressOpen(std::string_view key) const;
    void SetIsNewDress(std::string_view key, bool b);
    bool IsNewDress(std::string_view key) const;
    void UnlockDress(std::string_view dressKey);
    bool IsUnlockDress(std::string_view dressKey) const;
    bool HasLockedDress() const;
    // Unlocks one gift-locked dress at random and marks it new; "" when none is left.
    std::string UnlockDressByRandom();

private:
    bool ReadFlag(std::string_view key) const;
    void WriteFlag(std::string_view key, bool value);
    // Writes the seed unless the key already reads True, skipping a write that would store
    // the text already there.
    void SeedFlag(std::string_view key, bool seed);
};

}  // namespace game_model
