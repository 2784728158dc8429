/*
 * Drives a whole run: Start applies the options, builds the world and loads the scene, Frame
 * advances it one step at a time, and Finish tears it down and gives the exit code. A frame takes
 * window events, lets the current script act, ticks the world, presents the picture, checks the
 * end conditions and then waits for the next one to be due. mStop ends the loop from wherever it
 * is set, while mStarted decides whether frames may run and whether there is anything to tear
 * down. Start reports a failure through mMessage and code 2.
 */
#include "engine/platform/Host.h"

#include <algorithm>
#include <cstdlib>
#include <random>
#include <thread>

#include <fmt/format.h>

#include "engine/core/Core.h"
#include "engine/input/Input.h"
#include "engine/platform/StateDump.h"
#include "engine/scene/SceneModule.h"
#include "engine/store/PrefStore.h"

#ifdef PUPPY_HAVE_RENDER
#include "engine/platform/SdlEvents.h"
#include "engine/render/Render.h"
#endif

namespace engine {

namespace {

// Looks only at the environment and connects to nothing; a variable that is set but empty counts
// as unset. OpenDisplay deals with a display that is named here but cannot be opened.
bool DisplayPresent() {
    const char* x = std::getenv("DISPLAY");
    const char* wl = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wl && *wl);
}

// A headless run without --seed still repeats.
constexpr uint64_t kHeadlessSeed = 1;
constexpr int kDefaultFrameRate = 60;
constexpr float kMinPageAspect = 4.0f / 3.0f;
constexpr float kMaxPageAspect = 16.0f / 9.0f;

}  // namespace

Host::Host(HostOptions options, std::string firstScene)
    : mOptions(std::move(options)), mFirstScene(std::move(firstScene)) {}

Host::~Host() {
    // Finish clears mStarted, so a host already finished by Run is not torn down a second time.
    if (mStarted) Finish();
}

void Host::CaptureLog() {
    // Start calls this too when a script is given, and the check keeps a capture that was begun
    // earlier. Without either call, RunScript hands its script a null log.
    if (!mRunLog) mRunLog = std::make_unique<LogCapture>();
}

float Host::FrameDelta() const {
    // A script's waits count fixed steps in a window too, so a loaded machine only slows it.
    return mHeadless || mScript ? mOptions.fixedDt : mLastDelta;
}

int Host::Start() {
    const auto fail = [this](std::string why) {
        mMessage = std::move(why);
        mExitCode = 2;
        return 2;
    };
    // A second call on a running host changes nothing and reports success.
    if (mStarted) return 0;
    mStartTime = std::chrono::steady_clock::now();
    // Lines from set-up and the first scene's Awake count for `expect log`.
    if (!mOptions.script.empty()) CaptureLog();

    // The script is parsed before the world and display exist, so a bad file fails with nothing to
    // close. Its runner is built only after the scene has loaded.
    std::optional<Script> script;
    if (!mOptions.script.empty()) {
        auto parsed = LoadScript(mOptions.script);
        if (!parsed.script) return fail(parsed.error);
        script = std::move(parsed.script);
    }

    // Information lines go to a log file in the data folder; the console keeps warnings.
    OpenLogFile();

    // From here on mHeadless can only turn from false to true: for want of a display or a
    // renderer, or later when the window fails to open. mOptions.headless keeps what was asked
    // for.
    mHeadless = mOptions.headless;
#ifdef PUPPY_HAVE_RENDER
    if (!mHeadless && !DisplayPresent()) {
        Log::Info("No display found ($DISPLAY and $WAYLAND_DISPLAY are unset): running headless");
        mHeadless = true;
    }
#else
    if (!mHeadless) {
        Log::Info(DisplayPresent() ? "This build has no renderer: running headless"
                                   : "No display found: running headless");
        mHeadless = true;
    }
#endif
    Application::SetHeadless(mHeadless);
    Application::ResetQuit();

    if (!mOptions.assets.empty()) {
        // With an error code, is_directory returns false instead of throwing when the path cannot
        // be examined, so that case ends in the same message.
        std::error_code ec;
        if (!std::filesystem::is_directory(mOptions.assets, ec))
            return fail(fmt::format("--assets: no folder '{}'", mOptions.assets));
        Assets::SetRoot(mOptions.assets);
    }
    if (!mOptions.dataDir.empty()) {
        PrefStore::SetDataDir(mOptions.dataDir);
        Application::SetPersistentDataPath(mOptions.dataDir);
    } else if (auto dir = PrefStore::DataDir(); !dir.empty()) {
        Application::SetPersistentDataPath(dir.string());
    }
    // Seeding comes before the scene is loaded, so random numbers drawn in its Awake already
    // follow the seed.
    if (mOptions.seed)
        Random::Seed(*mOptions.seed);
    else
        Random::Seed(mHeadless ? kHeadlessSeed : std::random_device{}());
    if (!mOptions.clock.empty()) {
        std::tm tm{};
        if (!Clock::Parse(mOptions.clock.c_str(), tm))
            return fail(fmt::format("--clock: '{}' is not a time", mOptions.clock));
        Clock::Set(tm);
    }
    if (mOptions.language == "en") Application::SetSystemLanguage(SystemLanguage::English);
    if (mOptions.language == "zh")
        Application::SetSystemLanguage(SystemLanguage::ChineseSimplified);
    Screen::SetSize(mOptions.width, mOptions.height);

    mWorld = std::make_unique<World>();
    Input::Reset();
    Input::Install(*mWorld);
    // Set before the display and the scene are tried: if either fails, Finish must go through the
    // full teardown rather than return early.
    mStarted = true;
    if (!OpenDisplay()) return fail("could not open a display");
    // Fixed-step frames would run ahead of a page read on a worker by however much the
    // machine is loaded; waiting for it keeps a headless or scripted run the same every time.
    SceneManager::SetAwaitBackgroundReads(mHeadless || script.has_value());

    const std::string scene = mOptions.scene.empty() ? mFirstScene : mOptions.scene;
    // Tested apart from loading, so a mistyped name gets a different message from a scene that
    // exists but fails to load.
    if (!SceneManager::SceneExists(scene)) return fail(fmt::format("no scene '{}'", scene));
    if (!SceneManager::LoadSceneNow(scene, LoadSceneMode::Single))
        return fail(fmt::format("scene '{}' could not be loaded (see the log)", scene));

    if (script) {
        ScriptServices services;
        services.shot = [this](const std::filesystem::path& p) { return SaveShot(p); };
        services.resize = [this](int w, int h) { Resize(w, h); };
        services.outputDir = mOptions.shotsDir;
        services.log = mRunLog.get();
        // The services capture this, which stays valid because the host owns the runner and cannot
        // be copied. Once mScript is set, FrameDelta returns the fixed step in a window as well.
        mScript = std::make_unique<ScriptRunner>(std::move(*script), std::move(services));
        mRunner = mScript.get();
    }
    // Pace measures from here, so the time spent loading does not count towards the first frame's
    // delta.
    mLastFrame = std::chrono::steady_clock::now();
    return 0;
}

void Host::OpenLogFile() {
    const std::filesystem::path dir =
        mOptions.dataDir.empty() ? PrefStore::DataDir() : std::filesystem::path(mOptions.dataDir);
    // Without a data folder there is no log file, and the run goes on.
    if (dir.empty()) return;
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    const std::filesystem::path file = dir / "puppyyard.log";
    if (Log::SetFile(file.string()))
        mLogFileOpen = true;
    else
        Log::WarningF("Could not write the log file '{}'", file.string());
}

bool Host::OpenDisplay() {
#ifdef PUPPY_HAVE_RENDER
    DisplayOptions d;
    d.width = mOptions.width;
    d.height = mOptions.height;
    d.headless = mHeadless;
    const char* noDrawing = std::getenv("PUPPY_NO_DRAWING");
    // The variable turns drawing off unless it is unset, empty or exactly "0"; "1" and "false"
    // both turn it off.
    d.draw = mOptions.draw && !(noDrawing && *noDrawing && std::string_view(noDrawing) != "0");
    d.title = "Puppy Yard";
    // The game's pages are laid out for landscape phones and tablets, from 4:3 to 16:9; a
    // window of any other shape letterboxes them.
    d.minAspect = kMinPageAspect;
    d.maxAspect = kMaxPageAspect;
    d.samples = DisplayOptions::kAutoSamples;
    if (!Display::Open(d)) {
        // A headless open has nothing left to fall back on. A failed window is retried once as
        // headless, and the application is told again because Start had already reported a window.
        if (mHeadless) return false;
        Log::Warning("The window could not be opened: running headless");
        mHeadless = true;
        Application::SetHeadless(true);
        d.headless = true;
        if (!Display::Open(d)) return false;
    }
    // Stays false in a build without the renderer, where this method still succeeds; the other
    // methods test it before they use Display.
    mDisplayOpen = true;
#endif
    return true;
}

bool Host::SaveShot(const std::filesystem::path& file) const {
#ifdef PUPPY_HAVE_RENDER
    if (!mDisplayOpen) {
        Log::Error("Screenshot: no display is open");
        return false;
    }
    const Image image = Display::ReadPixels();
    if (!image.SavePng(file.string())) {
        Log::ErrorF("Screenshot: could not save '{}'", file.string());
        return false;
    }
    return true;
#else
    Log::ErrorF("Screenshot '{}': this build has no renderer", file.string());
    return false;
#endif
}

void Host::Resize(int width, int height) {
#ifdef PUPPY_HAVE_RENDER
    if (mDisplayOpen) {
        Display::Resize(width, height);
        return;
    }
#endif
    // With no display open, the logical screen size is all there is to change.
    Screen::SetSize(width, height);
}

void Host::PumpEvents() {
#ifdef PUPPY_HAVE_RENDER
    if (!mDisplayOpen || mHeadless) return;
    SdlEventResult r = PumpSdlEvents();
    if (r.quit) mStop = true;
    if (r.resized) Display::Resize(r.width, r.height);  // the screen becomes the new page
    if (r.focusChanged) {
        // A key held while focus goes away may never send its release to this window and would
        // stay down, so everything is released before the world hears of the change.
        if (!r.focused) Input::QueueReleaseAll();
        mWorld->NotifyFocus(r.focused);
    }
#endif
}

void Host::Pace() {
    using clock = std::chrono::steady_clock;
    // Headless frames never read mLastDelta, so there is nothing to measure either.
    if (mHeadless) return;
    const int fps = Time::TargetFrameRate() > 0 ? Time::TargetFrameRate() : kDefaultFrameRate;
    const auto period = std::chrono::duration<double>(1.0 / fps);
    // At 60 frames a second the period is about 16.7 ms: a frame that took 5 ms sleeps about 11.7
    // ms, and one that took 30 ms does not sleep and makes the next delta 0.03.
    const auto due = mLastFrame + std::chrono::duration_cast<clock::duration>(period);
    if (clock::now() < due) std::this_thread::sleep_until(due);
    // Read again after the sleep so the delta includes any oversleep. Keeping this time rather
    // than the due time means a late frame is not made up for by shorter ones.
    const auto now = clock::now();
    mLastDelta = static_cast<float>(std::chrono::duration<double>(now - mLastFrame).count());
    mLastFrame = now;
}

bool Host::Frame() {
    if (!mStarted || mStop) return false;
    const auto frameStart = std::chrono::steady_clock::now();
    PumpEvents();
    if (mStop) return false;
    const float dt = FrameDelta();
    if (mRunner) {
        // The script acts before the tick, so its effects are in place for this frame. Once it has
        // ended, the frame returns without ticking or being counted.
        const auto status = mRunner->BeforeFrame(dt);
        if (status != ScriptRunner::Status::Running) {
            // Only the --script runner ends the host's run. A script from RunScript just makes
            // Frame return false and leaves mStop clear, so the host can run more frames
            // afterwards.
            if (mRunner == mScript.get()) {
                mExitCode = mRunner->Result().exitCode;
                mMessage = mRunner->Result().message;
                mStop = true;
            }
            return false;
        }
    }
    mWorld->Tick(dt);
#ifdef PUPPY_HAVE_RENDER
    if (mDisplayOpen) Display::Present();
#endif
    if (mFrames == 0)
        Log::InfoF(
            "First frame {:.0f} ms after start",
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - mStartTime)
                .count());
    // Taken before Pace, so the sleep that holds the frame rate is not counted as work.
    const double frameMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - frameStart)
            .count();
    if (mFrames > 0) mLongestFrameMs = std::max(mLongestFrameMs, frameMs);
    ++mFrames;
    mElapsed += dt;
    if (Application::QuitRequested()) {
        mExitCode = Application::ExitCode();
        mStop = true;
    }
    // mFrames already includes this frame, so --frames 3 stops after the third tick.
    if (mOptions.frames && mFrames >= *mOptions.frames) mStop = true;
    // Slack so --seconds 1 at 1/60 is 60 frames despite rounding.
    if (mOptions.seconds && mElapsed + 1e-6 >= *mOptions.seconds) mStop = true;
    Pace();
    return !mStop;
}

ScriptResult Host::RunScript(Script script) {
    if (!mStarted) return {2, "the host has not started"};
    ScriptServices services;
    services.shot = [this](const std::filesystem::path& p) { return SaveShot(p); };
    services.resize = [this](int w, int h) { Resize(w, h); };
    services.outputDir = mOptions.shotsDir;
    services.log = mRunLog.get();
    ScriptRunner runner(std::move(script), std::move(services));
    // The new runner lives on this call's stack, so mRunner must be put back before returning or
    // it would dangle.
    ScriptRunner* previous = mRunner;
    mRunner = &runner;
    // Frame returns false both when this script ends and when the whole run does; the status
    // checked after the loop tells the two apart.
    while (runner.GetStatus() == ScriptRunner::Status::Running && Frame()) {
    }
    mRunner = previous;
    if (runner.GetStatus() == ScriptRunner::Status::Running)
        return {1, fmt::format("{}: the run ended before the script did", "script")};
    return runner.Result();
}

int Host::Run() {
    if (const int code = Start(); code != 0) {
        Finish();
        return code;
    }
    while (Frame()) {
    }
    return Finish();
}

int Host::Finish() {
    // A repeated call only returns the code again, as does a call after a start that failed before
    // the world was made.
    if (!mStarted) return mExitCode;
    mStarted = false;
    Log::InfoF("{} frames, the longest after the first {:.1f} ms", mFrames, mLongestFrameMs);
    // The dump describes the object tree, so it has to be written before mWorld is reset.
    if (!mOptions.dumpState.empty() && mWorld && !StateDump::Write(mOptions.dumpState)) {
        Log::ErrorF("Could not write the state dump '{}'", mOptions.dumpState);
        // A run asked for a dump it did not get has not succeeded.
        if (mExitCode == 0) {
            mExitCode = 2;
            mMessage = fmt::format("--dump-state: could not write '{}'", mOptions.dumpState);
        }
    }
    // mRunner may point at the runner mScript owns, so it is cleared first.
    mRunner = nullptr;
    mScript.reset();
#ifdef PUPPY_HAVE_RENDER
    if (mDisplayOpen) Display::Close();
    mDisplayOpen = false;
#endif
    mWorld.reset();
    Input::Reset();
    if (mLogFileOpen) Log::SetFile("");
    mLogFileOpen = false;
    return mExitCode;
}

}  // namespace engine
