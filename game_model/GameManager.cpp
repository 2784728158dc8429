#include "game_model/GameManager.h"

#include <algorithm>
#include <charconv>
#include <ctime>
#include <limits>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "game_model/GameConst.h"
#include "game_model/UserData.h"
#include "game_model/tables/AniLevelTemplate.h"

namespace game_model {

namespace {

// The level number of a level row: the part after the ":" of "1001:12".
int LevelOfRow(const AniLevelTemplate& row) {
    const auto colon = row.key.rfind(':');
    int level = 1;
    if (colon != std::string::npos) {
        std::from_chars(row.key.data() + colon + 1, row.key.data() + row.key.size(), level);
    }
    return level;
}

}  // namespace

// ---- gems ----

namespace {

// Totals are kept between 0 and the int limit: a large gain saturates instead of wrapping,
// and spending past zero stops at zero, so a negative total is never saved.
int ClampGems(long long total) {
    return static_cast<int>(std::clamp<long long>(total, 0, std::numeric_limits<int>::max()));
}

}  // namespace

int GameManager::QueryGemCount() const {
    // A total saved negative by an older build reads as none.
    return std::max(0, UserData::Instance().GetInt(GEM_COUNT_KEY, 0));
}

void GameManager::SetGemCount(int count) {
    UserData::Instance().SetInt(GEM_COUNT_KEY, ClampGems(count));
}

int GameManager::AddGemCount(int count) {
    const int total = ClampGems(static_cast<long long>(QueryGemCount()) + count);
    SetGemCount(total);
    return total;
}

int GameManager::MinusGemCount(int count) {
    const int total = ClampGems(static_cast<long long>(QueryGemCount()) - count);
    SetGemCount(total);
    return total;
}

void GameManager::AddGem(engine::GameObject* start, int count) {
    if (auto* box = engine::GameObject::FindObjectOfType<GemReceiver>()) {
        box->AddGem(start, count);
        return;
    }
    AddGemCount(count);
}

// ---- watched rewarded videos ----

int GameManager::QueryWatchAdsCount() const {
    return UserData::Instance().GetInt(WATCH_ADS_COUNT_KEY, 0);
}

int GameManager::AddWatchAdsCount(int count) {
    const int watched = std::min(QueryWatchAdsCount() + count, GameConst::MaxWatchCount);
    SetWatchAdsCount(watched);
    return watched;
}

void GameManager::SetWatchAdsCount(int count) {
    UserData::Instance().SetInt(WATCH_ADS_COUNT_KEY, count);
}

// ---- selected puppy ----

int GameManager::SelectAniKey() const {
    return UserData::Instance().GetInt(SELECT_ANI_KEY, SelectedAniKey);
}

void GameManager::SaveSelectAniKey(int selectAniKey) {
    UserData::Instance().SetInt(SELECT_ANI_KEY, selectAniKey);
}

// ---- experience and level ----

std::string GameManager::ConnectAniExpKey(int aniKey) {
    return fmt::format("EXP_Ani_{}", aniKey);
}

std::string GameManager::ConnectAniLevelKey(int aniKey) {
    return fmt::format("LEVEL_Ani_{}", aniKey);
}

int GameManager::QueryAniExp(int aniKey) const {
    return UserData::Instance().GetInt(ConnectAniExpKey(aniKey), 0);
}

void GameManager::SetAniExp(int aniKey, int exp) {
    UserData& data = UserData::Instance();
    data.SetInt(ConnectAniLevelKey(aniKey), CalcLevelByExp(aniKey, exp));
    data.SetInt(ConnectAniExpKey(aniKey), exp);
}

int GameManager::AddAniExp(int aniKey, int addExp) {
    const int exp = QueryAniExp(aniKey) + addExp;
    SetAniExp(aniKey, exp);
    return exp;
}

int GameManager::QueryAniLevel(int aniKey) const {
    return UserData::Instance().GetInt(ConnectAniLevelKey(aniKey), 1);
}

int GameManager::CalcLevelByExp(int aniKey, int exp) {
    const auto rows = AniLevelTemplate::Lis(aniKey);
    if (rows.empty()) return 1;
    // Below the whole curve: the first level. In a gap, or past the last row: the highest
    // level already reached, never a lower one.
    int reached = 0;
    for (const AniLevelTemplate* row : rows) {
        if (row->MinExp <= exp && exp < row->MaxExp) return LevelOfRow(*row);
        if (row->MinExp <= exp) reached = std::max(reached, LevelOfRow(*row));
    }
    return reached > 0 ? reached : LevelOfRow(*rows.front());
}

int GameManager::QueryAniMaxLevel(int aniKey) {
    const auto rows = AniLevelTemplate::Lis(aniKey);
    return rows.empty() ? 1 : LevelOfRow(*rows.back());
}

bool GameManager::IsAniMaxLevel(int aniKey) const {
    return QueryAniLevel(aniKey) == QueryAniMaxLevel(aniKey);
}

float GameManager::CalcCurrentLevelSchedule(int aniKey) const {
    if (IsAniMaxLevel(aniKey)) return 1.0f;
    const AniLevelTemplate* row = AniLevelTemplate::Tem(aniKey, QueryAniLevel(aniKey));
    if (row == nullptr || row->MaxExp <= row->MinExp) return 0.0f;
    const float progress = static_cast<float>(QueryAniExp(aniKey) - row->MinExp) /
                           static_cast<float>(row->MaxExp - row->MinExp);
    return std::min(progress, 1.0f);
}

float GameManager::PlacementScale(int aniKey) const {
    const int level = QueryAniLevel(aniKey);
    const AniLevelTemplate* row = AniLevelTemplate::Tem(aniKey, level);
    if (row == nullptr) {
        engine::Log::WarningF("No level row {}:{}; placing at scale 1", aniKey, level);
        return 1.0f;
    }
    // Puppies past the yard's twelve are placed tiny; the level row itself is shared by every
    // reader and keeps its value.
    if (aniKey > 1012) return 0.01f;
    return row->Scale;
}

// ---- texts and the hint bubble ----

std::string GameManager::GetString(int id) const {
    if (const std::string* text = FindString(mGameLanguage, id)) return *text;
    engine::Log::Warning(MissingStringWarning(id));
    return "";
}

std::string GameManager::GetString(std::string_view id) const {
    if (const std::string* text = FindString(mGameLanguage, id)) return *text;
    engine::Log::Warning(MissingStringWarning(id));
    return "";
}

void GameManager::ShowDialog(int id, float time) {
    if (HintBubble* box = mDialogBox.Get()) box->Show(GetString(id), time, true);
}

void GameManager::ShowDialog(const std::string& str, float time) {
    if (HintBubble* box = mDialogBox.Get()) box->Show(str, time, true);
}

// ---- clock and building flags ----

int GameManager::GetHourTime() {
    return engine::Clock::LocalNow().tm_hour;
}

bool GameManager::IsNight() {
    const int hour = GetHourTime();
    return hour < 8 || hour >= 19;
}

bool GameManager::IsNewBuildUnit(std::string_view buildKey) const {
    return UserData::Instance().GetInt(fmt::format("IsNewBuild_{}", buildKey), 1) != 0;
}

void GameManager::SetIsNewBuildUnit(std::string_view buildKey, bool isNew) {
    UserData::Instance().SetInt(fmt::format("IsNewBuild_{}", buildKey), isNew ? 1 : 0);
}

// ---- saved flags ----

bool GameManager::ReadFlag(std::string_view key) const {
    // Read as GetValue would with a false default, but without the value's copy of the key:
    // flags are read on the frame's path.
    const auto text = UserData::Instance().FindValue(key);
    if (!text) return false;
    if (const auto flag = DataValue::ParseBool(*text)) return *flag;
    engine::Log::WarningF("Saved value '{}' of key '{}' is no bool; reading the default", *text,
                          key);
    return false;
}

void GameManager::WriteFlag(std::string_view key, bool value) {
    UserData::Instance().SetValue(key, DataValue(value));
}

void GameManager::SeedFlag(std::string_view key, bool seed) {
    UserData& data = UserData::Instance();
    const auto text = data.FindValue(key);
    if (text) {
        if (DataValue::ParseBool(*text) == true) return;
        if (*text == DataValue(seed).ToString()) return;
    }
    data.SetValue(key, DataValue(seed));
}

}  // namespace game_model
