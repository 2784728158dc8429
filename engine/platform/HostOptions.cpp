/*
 * Turns command-line words into a HostOptions, or into one message saying what was wrong. Each
 * word is split into a name and perhaps a value, and the name is looked up in a table of setters
 * that check the value and store it. A setter returns an empty string when it accepts the value
 * and the reason when it does not. Only form and range are checked here; whether a named folder,
 * file or scene exists is left to the host's start. The first error ends the parsing, and no
 * half-filled options are returned.
 */
#include "engine/platform/HostOptions.h"

#include <charconv>
#include <cmath>
#include <ctime>
#include <functional>
#include <map>

#include <fmt/format.h>

#include "engine/core/Time.h"

namespace engine {

namespace {

// from_chars stops at the first character it cannot use, so comparing ptr with the end is what
// refuses trailing text: "12x" yields 12 but returns false. A number too large for T fails through
// ec, and an unsigned T refuses "-1". Callers must ignore out after a failure, as it may have been
// written.
template <typename T>
bool ParseInt(const std::string& text, T& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end && !text.empty();
}

bool ParseFloat(const std::string& text, float& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    // from_chars accepts "inf" and "nan" without an error. NaN has to be refused here because the
    // callers' range tests, such as dt > 1, are false for it and would let it through.
    return ec == std::errc() && ptr == end && !text.empty() && std::isfinite(out);
}

using Setter = std::function<std::string(HostOptions&, const std::string&)>;

// The table is built on the first call and shared by later ones. A new option needs an entry here
// and a line in HostUsage, which is not generated from it.
const std::map<std::string, Setter, std::less<>>& ValueOptions() {
    static const std::map<std::string, Setter, std::less<>> options = {
        {"--scene",
         [](HostOptions& o, const std::string& v) -> std::string {
             if (v.empty()) return "a scene name is needed";
             o.scene = v;
             return {};
         }},
        {"--data-dir",
         [](HostOptions& o, const std::string& v) -> std::string {
             if (v.empty()) return "a folder is needed";
             o.dataDir = v;
             return {};
         }},
        {"--seed",
         [](HostOptions& o, const std::string& v) -> std::string {
             // Parsed into a local, so a bad value leaves the option unset. The option itself is
             // optional, so --seed 0 counts as given and is not mistaken for no seed.
             uint64_t seed = 0;
             if (!ParseInt(v, seed)) return fmt::format("'{}' is not a whole number", v);
             o.seed = seed;
             return {};
         }},
        {"--fixed-dt",
         [](HostOptions& o, const std::string& v) -> std::string {
             float dt = 0;
             // The lower bound also keeps game time moving: the host adds the step to its elapsed
             // time, and with a step of zero --seconds would never be reached.
             if (!ParseFloat(v, dt) || dt < kMinFixedDt || dt > 1)
                 return fmt::format("'{}' is not a time step in seconds ({} <= dt <= 1)", v,
                                    kMinFixedDt);
             o.fixedDt = dt;
             return {};
         }},
        {"--clock",
         [](HostOptions& o, const std::string& v) -> std::string {
             std::tm tm{};
             // The parsed time is dropped and only the text is kept, which the host parses again
             // at start. Trying it here reports a mistake before anything is set up.
             if (!Clock::Parse(v.c_str(), tm))
                 return fmt::format("'{}' is not a time like \"2024-05-01 08:30:00\"", v);
             o.clock = v;
             return {};
         }},
        {"--language",
         [](HostOptions& o, const std::string& v) -> std::string {
             // The host compares against these same two codes, so a new language has to be added
             // in both places.
             if (v != "en" && v != "zh") return fmt::format("'{}' is not en or zh", v);
             o.language = v;
             return {};
         }},
        {"--window",
         [](HostOptions& o, const std::string& v) -> std::string {
             const auto x = v.find('x');
             int w = 0, h = 0;
             // The test for a missing x must come first: npos + 1 wraps to 0, and the second part
             // would then be the whole text. "1280x720x2" splits at the first x and fails because
             // "720x2" is not a number. Each side may be from 16 to 16384, both included.
             if (x == std::string::npos || !ParseInt(v.substr(0, x), w) ||
                 !ParseInt(v.substr(x + 1), h) || w < 16 || h < 16 || w > 16384 || h > 16384)
                 return fmt::format("'{}' is not a size like 1280x720", v);
             o.width = w;
             o.height = h;
             return {};
         }},
        {"--seconds",
         [](HostOptions& o, const std::string& v) -> std::string {
             float s = 0;
             if (!ParseFloat(v, s) || s < 0) return fmt::format("'{}' is not seconds", v);
             // A well-formed number that is too large gets its own message, which names the limit.
             if (s > kMaxRunSeconds)
                 return fmt::format("{} seconds is over the limit of {}", v, kMaxRunSeconds);
             o.seconds = s;
             return {};
         }},
        {"--frames",
         [](HostOptions& o, const std::string& v) -> std::string {
             int64_t n = 0;
             if (!ParseInt(v, n) || n < 0) return fmt::format("'{}' is not a frame count", v);
             if (n > kMaxRunFrames)
                 return fmt::format("{} frames is over the limit of {}", v, kMaxRunFrames);
             o.frames = n;
             return {};
         }},
        {"--script",
         [](HostOptions& o, const std::string& v) -> std::string {
             if (v.empty()) return "a file is needed";
             o.script = v;
             return {};
         }},
        {"--shots-dir",
         [](HostOptions& o, const std::string& v) -> std::string {
             if (v.empty()) return "a folder is needed";
             o.shotsDir = v;
             return {};
         }},
        {"--dump-state",
         [](HostOptions& o, const std::string& v) -> std::string {
             if (v.empty()) return "a file is needed";
             o.dumpState = v;
             return {};
         }},
        {"--assets",
         [](HostOptions& o, const std::string& v) -> std::string {
             if (v.empty()) return "a folder is needed";
             o.assets = v;
             return {};
         }},
    };
    return options;
}

}  // namespace

// Options apply from left to right, so a repeated one keeps its last value: --seed 1 --seed 2
// leaves 2. --help does not stop the parsing, so an error after it is still reported.
HostOptionsResult ParseHostOptions(const std::vector<std::string>& args) {
    HostOptions o;
    for (size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::optional<std::string> inlineValue;
        // Only the first equals sign splits, so "--scene=a=b" gives the name "--scene" and the
        // value "a=b". The value is copied out before the name is cut short.
        if (const auto eq = name.find('='); name.starts_with("--") && eq != std::string::npos) {
            inlineValue = name.substr(eq + 1);
            name.resize(eq);
        }
        if (name == "--headless" || name == "--help" || name == "-h") {
            // "--headless=" is refused too, since an empty inline value still counts as one.
            if (inlineValue) return {std::nullopt, fmt::format("{} takes no value", name)};
            (name == "--headless" ? o.headless : o.help) = true;
            continue;
        }
        const auto it = ValueOptions().find(name);
        // The message quotes the word as typed, because name may have lost its value by now.
        if (it == ValueOptions().end())
            return {std::nullopt, fmt::format("unknown option '{}' (see --help)", args[i])};
        std::string value;
        // An empty inline value is used as it is: "--scene=" reaches the setter as an empty text
        // and is refused there, rather than taking the next word.
        if (inlineValue) {
            value = *inlineValue;
        } else {
            if (i + 1 >= args.size()) return {std::nullopt, fmt::format("{} needs a value", name)};
            // The next word is taken whatever it looks like, so in "--frames -5" the setter sees
            // "-5" and can say what is wrong with it. Advancing i keeps the value from being read
            // as an option.
            value = args[++i];
        }
        if (std::string why = it->second(o, value); !why.empty())
            return {std::nullopt, fmt::format("{}: {}", name, why)};
    }
    // Checked after the loop so the order of the two does not matter. It tests whether they were
    // given, not their values, so a zero counts.
    if (o.seconds && o.frames) return {std::nullopt, "give --seconds or --frames, not both"};
    return {o, {}};
}

HostOptionsResult ParseHostOptions(int argc, const char* const* argv) {
    std::vector<std::string> args;
    // Starts at 1 to skip the program name; with no arguments the list is empty and the defaults
    // come back.
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    return ParseHostOptions(args);
}

// The text is a format string whose one pair of braces takes the program name, so a literal brace
// added to it must be doubled. Limits and defaults are written out as plain text and must be
// changed by hand along with the constants.
std::string HostUsage(const std::string& program) {
    return fmt::format(
        R"(Usage: {} [options]

  --headless              no window: fixed time step, as fast as possible
                          (also when no display is present)
  --scene NAME            start in scene NAME instead of the first one
  --data-dir DIR          keep saved progress in DIR
  --seed N                seed the random numbers
  --fixed-dt SECONDS      time step headless or with --script (default 1/60, at least 0.001)
  --clock "YYYY-MM-DD HH:MM:SS"
                          start the game's clock there; it runs with game time
  --language en|zh        the system language the game sees
  --window WxH            screen size in pixels (default 1280x720)
  --seconds S             stop after S seconds of game time (at most 86400)
  --frames N              stop after N frames (at most 10000000)
  --script FILE           play an input script; stops at its end
  --shots-dir DIR         where the script's shots and dumps go (default: its folder)
  --dump-state FILE       write the object tree and saved values as JSON at exit
  --assets DIR            read scenes and resources from DIR
  --help                  this text

Input script: one command a line; '#' starts a comment. X Y are pixels from the
top-left; PATH is "Root/Child/Name" from any scene root (quote it when it has
spaces inside drag), or "//Name" for the first object of that name.
  wait S | frames N
  tap X Y | tap @PATH          press X Y|@PATH | move X Y|@PATH | release X Y|@PATH
  drag FROM TO SECONDS         FROM and TO are X,Y or @PATH
  key NAME                     back, space, return, left, a, 1, f1, ...
  shot FILE.png | dump FILE.json
  expect scene NAME | expect active|inactive|exists|missing PATH
  expect text PATH "TEXT" | expect pref int|float|text KEY VALUE | expect log "TEXT"
Exit codes: 0 done, 1 a script expectation failed, 2 bad options or script.
)",
        program);
}

}  // namespace engine
