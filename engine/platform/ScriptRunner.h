#pragma once
// Input scripts: a scripted play-through, one command a line (see HostUsage for the
// language). A script is parsed and checked whole before it runs; then the runner is
// stepped once before every frame.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/input/Input.h"

namespace engine {

class GameObject;
class LogCapture;

struct ScriptResult {
    int exitCode = 0;  // 0 passed, 1 an expectation failed, 2 a bad script
    std::string message;
    bool Ok() const { return exitCode == 0; }
};

// A screen point (pixels from the top-left, as in a screenshot) or an object.
struct ScriptTarget {
    std::optional<std::string> path;
    Vec2 point{0};
};

struct ScriptCommand {
    enum class Kind {
        Wait,
        Frames,
        Tap,
        Press,
        Move,
        Release,
        Drag,
        Key,
        Shot,
        Dump,
        Window,
        ExpectScene,
        ExpectActive,
        ExpectInactive,
        ExpectExists,
        ExpectMissing,
        ExpectText,
        ExpectPref,
        ExpectLog,
    };
    Kind kind = Kind::Frames;
    int line = 0;
    std::string source;  // the line as written
    float seconds = 0;
    int64_t frames = 0;
    ScriptTarget from, to;
    Input::Key key = Input::Key::None;
    std::string name;      // file, scene, path, pref key
    std::string text;      // expected text or pref value
    std::string kindName;  // pref kind: int, float or text
    float number = 0;      // the expected float, parsed once
};

struct Script {
    std::string sourceName;  // for messages
    std::filesystem::path folder;
    std::vector<ScriptCommand> commands;
};

struct ScriptParseResult {
    std::optional<Script> script;
    std::string error;  // "demo.txt:3: unknown command 'tapp'"
};

ScriptParseResult ParseScript(std::string_view text, std::string sourceName,
                              std::filesystem::path folder = {});
ScriptParseResult LoadScript(const std::filesystem::path& file);

// The host's side of a run.
struct ScriptServices {
    // Saves the last drawn frame as PNG; false with a logged reason when it cannot.
    std::function<bool(const std::filesystem::path&)> shot;
    // Resizes the window (or the headless image) for `window W H`.
    std::function<void(int, int)> resize;
    // Where relative shot and dump files go; the script's folder when empty.
    std::filesystem::path outputDir;
    // Lines logged since the run began, for `expect log`.
    const LogCapture* log = nullptr;
};

// Where an object shows on screen: its world position through the camera that draws its
// layer (highest depth first), in pixels from the bottom-left. Empty when no camera does.
std::optional<Vec2> ObjectScreenPoint(const GameObject& object);

class ScriptRunner {
public:
    enum class Status { Running, Done, Failed };

    ScriptRunner(Script script, ScriptServices services);

    // Runs commands up to the next one that needs a frame; `dt` is the step of the frame
    // about to run. Done once every command has run; Failed at the first failing one.
    Status BeforeFrame(float dt);
    Status GetStatus() const { return mStatus; }
    const ScriptResult& Result() const { return mResult; }

private:
    enum class Step { Frame, Next, Fail };
    Step Run(const ScriptCommand& c, float dt);
    Step Expect(const ScriptCommand& c);
    Step Fail(const ScriptCommand& c, const std::string& why);
    bool Resolve(const ScriptCommand& c, const ScriptTarget& t, Vec2& out);
    std::filesystem::path OutputPath(const std::string& file) const;

    Script mScript;
    ScriptServices mServices;
    size_t mIndex = 0;
    int64_t mStep = 0;
    double mRemaining = 0;
    int64_t mDragFrames = 0;
    Vec2 mFrom{0}, mTo{0};
    Status mStatus = Status::Running;
    ScriptResult mResult;
};

}  // namespace engine
