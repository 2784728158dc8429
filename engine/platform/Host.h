#pragma once
// The main loop. Sets the machine up from the command line (data folder, seed, clock,
// language, screen, assets), opens a window or runs headless, loads the start scene and
// runs frames until the run ends: --seconds or --frames, Application::Quit, the window
// closing, or the end of the input script.
//
// Headless frames use the fixed time step and run as fast as they can, so a scripted run
// repeats exactly; windowed frames follow the real clock at the target frame rate.
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/platform/HostOptions.h"
#include "engine/platform/ScriptRunner.h"

namespace engine {

class LogCapture;
class World;

class Host {
public:
    // `firstScene` starts the game when --scene is not given.
    Host(HostOptions options, std::string firstScene);
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    // Start, frames until the run ends, Finish. The process exit code: 0, 1 when a script
    // expectation failed, 2 for bad input (message in Message()), or Application::Quit's.
    int Run();

    // Sets everything up and loads the start scene. 0 when ready, else 2 with Message().
    int Start();
    // One frame; false once the run should end.
    bool Frame();
    // Writes --dump-state, closes the display and the world; returns the exit code.
    int Finish();

    // Keeps every line logged from Start on, for `expect log` in RunScript.
    void CaptureLog();

    // Runs a parsed script in this host until it ends (or the run does).
    ScriptResult RunScript(Script script);
    // Saves the last drawn frame; false (logged) when it cannot.
    bool SaveShot(const std::filesystem::path& file) const;
    // The window's (or headless image's) new size; the page follows.
    void Resize(int width, int height);

    const HostOptions& Options() const { return mOptions; }
    bool Headless() const { return mHeadless; }
    // The step of the next frame.
    float FrameDelta() const;
    int64_t FrameCount() const { return mFrames; }
    // Why the run ended or failed to start, for stderr.
    const std::string& Message() const { return mMessage; }
    World* GetWorld() const { return mWorld.get(); }

private:
    bool OpenDisplay();
    void OpenLogFile();
    void PumpEvents();
    void Pace();

    HostOptions mOptions;
    std::string mFirstScene;
    std::unique_ptr<LogCapture> mRunLog;
    std::unique_ptr<World> mWorld;
    std::unique_ptr<ScriptRunner> mScript;
    ScriptRunner* mRunner = nullptr;  // the script being stepped, if any
    bool mHeadless = true;
    bool mDisplayOpen = false;
    bool mLogFileOpen = false;
    bool mStarted = false;
    bool mStop = false;
    int mExitCode = 0;
    int64_t mFrames = 0;
    double mElapsed = 0;
    double mLongestFrameMs = 0;  // wall time of a frame, the first one apart
    float mLastDelta = 1.0f / 60.0f;
    std::chrono::steady_clock::time_point mLastFrame;
    std::chrono::steady_clock::time_point mStartTime;
    std::string mMessage;
};

}  // namespace engine
