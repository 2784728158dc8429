/*
 * Wraps a Host so that a test can start it headless, step it and drive its input. The input calls
 * each format one script command and pass it through Line to RunScriptText, which parses it and
 * runs it on the host. Find and Dump bypass scripts and read the current world directly.
 */
#include "engine/platform/TestHost.h"

#include <fmt/format.h>

#include "engine/platform/StateDump.h"

namespace engine {

// Clears the script and the time and frame limits, so the test alone decides how long the host
// runs. The log is captured before Start so that start-up messages are included. The start code is
// kept rather than thrown, and Ok() reads it.
TestHost::TestHost(HostOptions options, std::string firstScene) {
    options.headless = true;
    options.script.clear();
    options.seconds.reset();
    options.frames.reset();
    mHost = std::make_unique<Host>(std::move(options), std::move(firstScene));
    mHost->CaptureLog();
    mStartCode = mHost->Start();
}

TestHost::~TestHost() = default;

void TestHost::Frames(int n) {
    // Ends early once Frame() returns false, so fewer than n frames may run.
    for (int i = 0; i < n && mHost->Frame(); ++i) {
    }
}

// Rounds to the nearest whole frame: with a delta of 0.05, 1 second is 20 frames, but 0.02 seconds
// is none.
void TestHost::Seconds(float s) {
    Frames(static_cast<int>(std::lround(s / mHost->FrameDelta())));
}

// Quotes the path so that spaces stay inside one argument: UI Root/Btn, with or without a leading
// @, becomes @"UI Root/Btn". Quotes and backslashes within it are escaped.
std::string TestHost::AtPath(std::string_view atPath) {
    std::string p(atPath);
    if (p.starts_with('@')) p.erase(0, 1);
    std::string quoted = "@\"";
    for (char c : p) {
        if (c == '"' || c == '\\') quoted += '\\';
        quoted += c;
    }
    return quoted + '"';
}

ScriptResult TestHost::Line(const std::string& line) {
    return RunScriptText(line);
}

ScriptResult TestHost::Tap(float x, float y) {
    return Line(fmt::format("tap {} {}", x, y));
}
ScriptResult TestHost::Tap(std::string_view atPath) {
    return Line("tap " + AtPath(atPath));
}
ScriptResult TestHost::Press(float x, float y) {
    return Line(fmt::format("press {} {}", x, y));
}
ScriptResult TestHost::Press(std::string_view atPath) {
    return Line("press " + AtPath(atPath));
}
ScriptResult TestHost::Move(float x, float y) {
    return Line(fmt::format("move {} {}", x, y));
}
ScriptResult TestHost::Move(std::string_view atPath) {
    return Line("move " + AtPath(atPath));
}
ScriptResult TestHost::Release(float x, float y) {
    return Line(fmt::format("release {} {}", x, y));
}
ScriptResult TestHost::Release(std::string_view atPath) {
    return Line("release " + AtPath(atPath));
}
ScriptResult TestHost::Drag(std::string_view from, std::string_view to, float seconds) {
    // Only an end starting with @ is quoted as a path; a point such as "10,20" passes through
    // unchanged.
    const auto end = [](std::string_view e) {
        return e.starts_with('@') ? AtPath(e) : std::string(e);
    };
    return Line(fmt::format("drag {} {} {}", end(from), end(to), seconds));
}
ScriptResult TestHost::Key(std::string_view name) {
    return Line(fmt::format("key {}", name));
}
ScriptResult TestHost::Shot(const std::filesystem::path& file) {
    return Line(fmt::format("shot {}", file.string()));
}

GameObject* TestHost::Find(std::string_view path) const {
    if (path.starts_with('@')) path.remove_prefix(1);
    return FindObjectByPath(path);
}

// Code 2 covers both a host that did not start and text that does not parse; in either case
// nothing is run.
ScriptResult TestHost::RunScriptText(std::string_view text) {
    if (!Ok()) return {2, "the host did not start: " + Error()};
    auto parsed = ParseScript(text, "script", std::filesystem::current_path());
    if (!parsed.script) return {2, parsed.error};
    return mHost->RunScript(std::move(*parsed.script));
}

nlohmann::json TestHost::Dump() const {
    return StateDump::Capture();
}

}  // namespace engine
