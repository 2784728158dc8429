#pragma once
// Frame time as the game reads it. The values belong to the running World.
#include <chrono>
#include <cstdint>
#include <ctime>
#include <optional>

namespace engine {

class Time {
public:
    // Scaled seconds of the current frame (0 while paused by a zero time scale).
    static float DeltaTime();
    static float UnscaledDeltaTime();
    // Scaled seconds since start-up, at the start of this frame.
    static float TimeSinceStart();
    static float UnscaledTime();
    // Seconds since start-up that advance with every frame regardless of scale.
    static float RealtimeSinceStartup();
    static float TimeScale();
    static void SetTimeScale(float scale);
    static float FixedDeltaTime();
    static void SetFixedDeltaTime(float dt);
    static uint64_t FrameCount();
    // 0 or less: as fast as possible (headless) or the display's rate.
    static int TargetFrameRate();
    static void SetTargetFrameRate(int fps);
};

// The local wall clock of the game. Tests and scripted runs set it; it then advances with
// unscaled game time so a run is repeatable.
class Clock {
public:
    static std::tm LocalNow();
    static int64_t UnixSeconds();
    static void Set(const std::tm& local);
    static void Reset();
    // Parses "YYYY-MM-DD HH:MM:SS"; false on malformed text.
    static bool Parse(const char* text, std::tm& out);
};

}  // namespace engine
