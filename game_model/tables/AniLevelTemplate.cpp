/*
 * Fills the level table by repeating one curve of twenty steps for puppies 1001 to 1016, which
 * gives 320 rows. Tem and Lis both go through Dic, which builds the table on its first call, so
 * neither sees it unfilled.
 */
#include "game_model/tables/AniLevelTemplate.h"

#include <array>

namespace game_model {

namespace {

// One step of the curve. Neighbours share a bound, and it belongs to the upper one: 10 points are
// level 2.
struct Level {
    std::int32_t minExp;
    std::int32_t maxExp;
    float scale;
};

// Every puppy grows on the same curve. The gaps 780-999 and 2000-2099 are the game's own.
constexpr std::array<Level, 20> kCurve{{
    {0, 10, 1.0f},      {10, 30, 1.1f},     {30, 60, 1.2f},     {60, 100, 1.3f},
    {100, 150, 1.4f},   {150, 210, 1.5f},   {210, 280, 1.6f},   {280, 360, 1.7f},
    {360, 450, 1.8f},   {450, 550, 1.9f},   {550, 660, 2.0f},   {660, 780, 2.0f},
    {1000, 1200, 2.0f}, {1200, 1500, 2.0f}, {1500, 1700, 2.0f}, {1700, 2000, 2.0f},
    {2100, 2300, 2.0f}, {2300, 2500, 2.0f}, {2500, 2800, 2.0f}, {2800, 3000, 2.0f},
}};

AniLevelTemplate::Table Build() {
    AniLevelTemplate::Table table;
    for (int puppy = 1001; puppy <= 1016; ++puppy) {
        for (std::size_t i = 0; i < kCurve.size(); ++i) {
            // Levels count from 1 but the array from 0: i = 2 gives "1001:3", with 30 to 59 points
            // and scale 1.2.
            table.Add({.key = JoinKey(puppy, i + 1),
                       .MinExp = kCurve[i].minExp,
                       .MaxExp = kCurve[i].maxExp,
                       .Scale = kCurve[i].scale});
        }
    }
    return table;
}

}  // namespace

constinit AniLevelTemplate::Table AniLevelTemplate::msData;
constinit std::once_flag AniLevelTemplate::msIsInit;

const AniLevelTemplate::Table& AniLevelTemplate::Dic() {
    std::call_once(msIsInit, [] { msData = Build(); });
    return msData;
}

}  // namespace game_model
