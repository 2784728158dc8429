// GameManager: the mini-game chain, achievements and the photo cooldown.
#include <algorithm>
#include <array>
#include <ctime>
#include <iterator>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "game_model/GameManager.h"
#include "game_model/UserData.h"
#include "game_model/tables/GameTemplate.h"

namespace game_model {

namespace {

// CompleteGame stores this text and the two lookups below compare against it, so the format must
// stay the same for all three.
std::string LastOpenedEntry(int aniKey, std::string_view page) {
    return fmt::format("{}:{}", aniKey, page);
}

// "2024-3-9-7-5-0": local year, month, day, hour, minute, second without leading zeros.
std::string FormatLocalTime(std::int64_t unixSeconds) {
    const auto t = static_cast<std::time_t>(unixSeconds);
    std::tm local{};
    localtime_r(&t, &local);
    return fmt::format("{}-{}-{}-{}-{}-{}", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                       local.tm_hour, local.tm_min, local.tm_sec);
}

// The moment a saved local time stands for; none when the text is not six fitting numbers.
std::optional<std::int64_t> ParseLocalTime(std::string_view text) {
    std::array<int, 6> parts{};
    std::size_t count = 0;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = text.find('-', start);
        // Refuses a seventh part before it could be written past the end of the array.
        if (count == parts.size()) return std::nullopt;
        // For the last part at is npos, and substr cuts the oversized length down to the rest of
        // the text.
        const auto number = DataValue::ParseInt(text.substr(start, at - start));
        if (!number || *number < 0) return std::nullopt;
        parts[count++] = *number;
        if (at == std::string_view::npos) break;
        start = at + 1;
    }
    const auto [year, month, day, hour, minute, second] = parts;
    // Fewer than six parts fail here. The day is not checked against its month: mktime carries
    // 2024-2-31 over to 2 March. Second 60 is let through for a leap second.
    if (count != parts.size() || year < 1900 || month < 1 || month > 12 || day < 1 || day > 31 ||
        hour > 23 || minute > 59 || second > 60) {
        return std::nullopt;
    }
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    // Lets mktime work out whether daylight saving applies at that moment; a fixed 0 could shift
    // the result by an hour in summer.
    local.tm_isdst = -1;
    const std::time_t t = std::mktime(&local);
    // mktime reports failure as -1, so the one real moment with that value, a second before the
    // epoch, also reads as none.
    if (t == static_cast<std::time_t>(-1)) return std::nullopt;
    return static_cast<std::int64_t>(t);
}

// Writes to whatever iterator it is given, so the string of ToKey and the stack buffer of
// IsGameOpened get identical text. InitGameOpenedState spells out the same format and has to
// change with it.
template <typename Out>
Out FormatGameKey(Out out, int aniKey, std::string_view gameName) {
    return fmt::format_to(out, "DOG_GAME:{}_{}", aniKey, gameName);
}

}  // namespace

std::string GameManager::ToKey(int aniKey, std::string_view gameName) {
    std::string key;
    FormatGameKey(std::back_inserter(key), aniKey, gameName);
    return key;
}

std::string GameManager::ToCompletedTimesKey(int dogKey, std::string_view page) {
    return fmt::format("GameCompletedTimes_{}:{}", dogKey, page);
}

std::string GameManager::ToAchievementEffectShowedKey(int dogKey, std::string_view page) {
    return fmt::format("[AchievementEffectShowed]_{}:{}", dogKey, page);
}

void GameManager::OpenGame(int dogKey, PageNumber pageNumber) {
    WriteFlag(ToKey(dogKey, PageName(pageNumber)), true);
}

bool GameManager::IsGameOpened(int dogKey, PageNumber pageNumber) const {
    return IsGameOpened(dogKey, PageName(pageNumber));
}

bool GameManager::IsGameOpened(int dogKey, std::string_view pageNumber) const {
    // Asked for every game on each tip: the key is made in a buffer on the stack.
    fmt::memory_buffer key;
    FormatGameKey(std::back_inserter(key), dogKey, pageNumber);
    // The length is passed explicitly because the buffer has no terminating zero.
    return ReadFlag(std::string_view(key.data(), key.size()));
}

// Queues the next game's icon and entry only while that game is still closed, so winning again
// adds no duplicates and just raises the achievement count. A page without a table row skips the
// chain and the count, but its completed flag is still written.
void GameManager::CompleteGame(int aniKey, PageNumber pageNumber) {
    const std::string_view name = PageName(pageNumber);
    if (const GameTemplate* row = GameTemplate::Tem(name)) {
        const std::string& next = row->OpenGame;
        if (!next.empty() && !IsGameOpened(aniKey, next)) {
            if (const GameTemplate* nextRow = GameTemplate::Tem(next)) {
                // Only the icon depends on the next game having a row; the entry and the opened
                // flag are written either way.
                LastNeedShowIcons.push_back(nextRow->GameIcon);
            }
            mLastOpenedGames.push_back(LastOpenedEntry(aniKey, next));
            WriteFlag(ToKey(aniKey, next), true);
        }
        CompleteGameToAchievement(aniKey, pageNumber);
    }
    // This key holds no puppy number, so the flag is shared by all puppies, unlike the opened
    // flags and the counts.
    WriteFlag(std::string(name) + GAME_COMPLETED, true);
}

void GameManager::CompleteGameToAchievement(int aniKey, PageNumber page) {
    const std::string_view name = PageName(page);
    const GameTemplate* row = GameTemplate::Tem(name);
    if (row == nullptr || !row->IsAchievement) return;
    const int times = QueryGameCompletedTimes(aniKey, name);
    // Stops at the target: with AchievementTimes 3, a count of 2 becomes 3 and a count of 3 stays
    // 3. The achievement checks below compare with ==, so a count running past the target would no
    // longer match. The inner max keeps the upper bound from falling below 0, which clamp
    // requires.
    const int counted = std::clamp(times + 1, 0, std::max(row->AchievementTimes, 0));
    UserData::Instance().SetValue(ToCompletedTimesKey(aniKey, name), DataValue(counted));
}

void GameManager::RemoveLastOpenedGame(int dogKey, PageNumber page) {
    const auto at = std::find(mLastOpenedGames.begin(), mLastOpenedGames.end(),
                              LastOpenedEntry(dogKey, PageName(page)));
    // Finding no entry is normal, since EnterGame calls this for whichever game is entered.
    if (at != mLastOpenedGames.end()) mLastOpenedGames.erase(at);
}

bool GameManager::IsLastOpenedGame(int aniKey, PageNumber page) const {
    return std::find(mLastOpenedGames.begin(), mLastOpenedGames.end(),
                     LastOpenedEntry(aniKey, PageName(page))) != mLastOpenedGames.end();
}

int GameManager::QueryGameCompletedTimes(int dogKey, PageNumber page) const {
    return QueryGameCompletedTimes(dogKey, PageName(page));
}

int GameManager::QueryGameCompletedTimes(int dogKey, std::string_view page) const {
    return UserData::Instance().GetValue(ToCompletedTimesKey(dogKey, page), DataValue(0)).ToInt();
}

bool GameManager::IsAchievementEffectShowed(int dogKey, std::string_view page) const {
    return ReadFlag(ToAchievementEffectShowedKey(dogKey, page));
}

bool GameManager::IsAchievementEffectShowed(int dogKey, PageNumber page) const {
    return IsAchievementEffectShowed(dogKey, PageName(page));
}

void GameManager::SetAchievementEffectShowed(int dogKey, std::string_view page) {
    WriteFlag(ToAchievementEffectShowedKey(dogKey, page), true);
}

void GameManager::TakeAchievementGift(int dogKey) {
    WriteFlag(fmt::format("Is_Take_Achievement_Gift_{}", dogKey), true);
}

bool GameManager::IsTakeAchievementGift(int dogKey) const {
    return ReadFlag(fmt::format("Is_Take_Achievement_Gift_{}", dogKey));
}

// True while at least one game sits exactly at its target without its effect flag;
// SetAchievementEffectShowed for that game ends it.
bool GameManager::IsAchievementNeedShowNew(int aniKey) const {
    for (const GameTemplate& row : GameTemplate::Dic()) {
        if (row.IsAchievement && QueryGameCompletedTimes(aniKey, row.key) == row.AchievementTimes &&
            !IsAchievementEffectShowed(aniKey, row.key)) {
            return true;
        }
    }
    return false;
}

// A table without achievement rows gives true, as nothing is left to reach.
bool GameManager::IsAchievementCompleted(int dogKey) const {
    for (const GameTemplate& row : GameTemplate::Dic()) {
        if (row.IsAchievement && QueryGameCompletedTimes(dogKey, row.key) != row.AchievementTimes) {
            return false;
        }
    }
    return true;
}

PageNumber GameManager::RandomGame(int dogKey) const {
    // Counted, then the one drawn found again: no list is made on the tip's frame.
    const auto& rows = GameTemplate::Dic();
    // Uses the same test as the second pass below, so a drawn number below this count always meets
    // its row.
    const auto opened = std::count_if(rows.begin(), rows.end(), [&](const GameTemplate& row) {
        return IsGameOpened(dogKey, row.key);
    });
    if (opened == 0) {
        // The seeding opens the first game for every puppy; without it, offer that one.
        engine::Log::WarningF("RandomGame: no game is opened for {}", dogKey);
        return ToPage(rows.front().key);
    }
    // Counts down over the opened rows only. With rows 0, 2 and 3 opened and 1 drawn, row 0 lowers
    // pick to 0 and row 2 is returned; closed rows leave pick alone because && stops before the
    // decrement.
    auto pick = engine::Random::Range(0, static_cast<int>(opened));
    for (const GameTemplate& row : rows)
        if (IsGameOpened(dogKey, row.key) && pick-- == 0) return ToPage(row.key);
    return ToPage(rows.front().key);
}

int GameManager::QueryTakePhotoCD() {
    const std::int64_t now = engine::Clock::UnixSeconds();
    const std::string text = UserData::Instance().GetValue(TAKE_PHOTO_TIME_KEY, "").ToString();
    // Starting from now means that an empty or malformed saved text leaves nothing remaining.
    std::int64_t end = now;
    if (!text.empty()) {
        if (const auto parsed = ParseLocalTime(text)) {
            end = *parsed;
        } else {
            engine::Log::WarningF("Saved photo time '{}' is malformed; no cooldown", text);
        }
    }
    const std::int64_t remaining = end - now;
    // Further away than a whole cooldown: the device clock was set back.
    if (remaining > TAKE_PHOTO_CD) ResetTakePhotoCD(-1);
    // An end already past gives 0. After the reset above, the clamp returns the full 18000, which
    // agrees with the end just saved, and the bounded value fits an int.
    return static_cast<int>(std::clamp<std::int64_t>(remaining, 0, TAKE_PHOTO_CD));
}

// Saves the end as a moment on the clock instead of a running counter, so the cooldown also passes
// while the game is closed. A cd of 0 ends it at once.
void GameManager::ResetTakePhotoCD(int cd) {
    if (cd == -1) cd = TAKE_PHOTO_CD;
    UserData::Instance().SetValue(TAKE_PHOTO_TIME_KEY,
                                  FormatLocalTime(engine::Clock::UnixSeconds() + cd));
}

}  // namespace game_model
