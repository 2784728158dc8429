/*
 * Gives access to the frame times kept in the current World and provides a wall clock for the
 * game. The time calls go through T(), which returns a reference, so setters change the World's
 * own state. Clock follows the system time until Set gives it a base, then advances with Time's
 * realtime until Reset.
 */
#include "engine/core/Time.h"

#include <cstdio>

#include "engine/core/World.h"

namespace engine {

namespace {
World::TimeState& T() {
    static World::TimeState idle;  // before any World exists
    World* w = World::TryCurrent();
    return w ? w->GetTime() : idle;
}
}  // namespace

float Time::DeltaTime() {
    // Inside a fixed step the fixed length is returned, so the same update code works in both
    // kinds of step.
    return T().inFixed ? T().fixedDelta : T().delta;
}
float Time::UnscaledDeltaTime() {
    return T().unscaledDelta;
}
float Time::TimeSinceStart() {
    return static_cast<float>(T().inFixed ? T().fixedTime : T().time);
}
float Time::UnscaledTime() {
    return static_cast<float>(T().unscaledTime);
}
float Time::RealtimeSinceStartup() {
    return static_cast<float>(T().realtime);
}
float Time::TimeScale() {
    return T().scale;
}
void Time::SetTimeScale(float scale) {
    T().scale = scale < 0 ? 0 : scale;
}
float Time::FixedDeltaTime() {
    return T().fixedDelta;
}
void Time::SetFixedDeltaTime(float dt) {
    T().fixedDelta = dt > 1e-4f ? dt : 1e-4f;
}
uint64_t Time::FrameCount() {
    return T().frame;
}
int Time::TargetFrameRate() {
    return T().targetFrameRate;
}
void Time::SetTargetFrameRate(int fps) {
    T().targetFrameRate = fps;
}

namespace {
struct ClockState {
    bool set = false;
    std::time_t base = 0;
    double atRealtime = 0;
};
ClockState& C() {
    static ClockState c;
    return c;
}
}  // namespace

std::tm Clock::LocalNow() {
    const std::time_t t = static_cast<std::time_t>(UnixSeconds());
    std::tm out{};
    localtime_r(&t, &out);
    return out;
}

int64_t Clock::UnixSeconds() {
    const ClockState& c = C();
    if (!c.set) return static_cast<int64_t>(std::time(nullptr));
    // With a base of 1000 set at realtime 5.0, realtime 7.9 reads 1002, as the fraction is
    // dropped.
    return static_cast<int64_t>(c.base) +
           static_cast<int64_t>(Time::RealtimeSinceStartup() - c.atRealtime);
}

void Clock::Set(const std::tm& local) {
    std::tm copy = local;
    // Lets mktime work out daylight saving; the copy is needed because mktime rewrites its
    // argument.
    copy.tm_isdst = -1;
    ClockState& c = C();
    c.base = std::mktime(&copy);
    c.atRealtime = Time::RealtimeSinceStartup();
    c.set = true;
}

void Clock::Reset() {
    C() = ClockState{};
}

bool Clock::Parse(const char* text, std::tm& out) {
    int y, mo, d, h, mi, s;
    char tail;
    // The extra %c catches trailing text: a clean match converts six fields, "12:00:05x" converts
    // seven and is refused.
    if (std::sscanf(text, "%4d-%2d-%2d %2d:%2d:%2d%c", &y, &mo, &d, &h, &mi, &s, &tail) != 6)
        return false;
    if (mo < 1 || mo > 12 || d < 1 || d > 31 || h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 ||
        s > 60)
        return false;
    out = std::tm{};
    out.tm_year = y - 1900;
    out.tm_mon = mo - 1;
    out.tm_mday = d;
    out.tm_hour = h;
    out.tm_min = mi;
    out.tm_sec = s;
    out.tm_isdst = -1;
    return true;
}

}  // namespace engine
