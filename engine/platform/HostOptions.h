#pragma once
// The game's command line.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine {

// Bounds of a run, for the command line and input scripts alike: nothing asked of them may
// run for ever. A step below a millisecond is faster than any display; a day of game time
// or ten million frames is past any scripted play-through.
inline constexpr float kMinFixedDt = 1e-3f;
inline constexpr float kMaxRunSeconds = 86400.0f;
inline constexpr int64_t kMaxRunFrames = 10'000'000;

struct HostOptions {
    bool headless = false;
    // Off: frames run on the null renderer. Long random-input runs test frames and touches,
    // not pixels; PUPPY_NO_DRAWING=1 in the environment turns it off for a whole process.
    bool draw = true;
    std::string scene;    // empty: the game's first scene
    std::string dataDir;  // empty: the user's data folder
    std::optional<uint64_t> seed;
    float fixedDt = 1.0f / 60.0f;
    std::string clock;     // "YYYY-MM-DD HH:MM:SS", checked when parsed
    std::string language;  // "en" or "zh"; empty: from the environment
    int width = 1280, height = 720;
    std::optional<float> seconds;
    std::optional<int64_t> frames;
    std::string script;
    std::string shotsDir;  // empty: next to the script
    std::string dumpState;
    std::string assets;
    bool help = false;
};

struct HostOptionsResult {
    std::optional<HostOptions> options;  // empty on error
    std::string error;                   // "--seed: 'x' is not a whole number"
};

HostOptionsResult ParseHostOptions(const std::vector<std::string>& args);
HostOptionsResult ParseHostOptions(int argc, const char* const* argv);

// The --help text; `program` is the name shown in the usage line.
std::string HostUsage(const std::string& program);

}  // namespace engine
