/*
 * Sends each log line to the console, an optional file and a list of sinks, all kept in one
 * LogState guarded by one mutex. Write does the console and file output under that lock, then
 * calls a copy of the sinks after releasing it. LogCapture is built on top as a sink that stores
 * lines under its own mutex.
 */
#include "engine/core/Log.h"

#include <atomic>
#include <cstdio>

namespace engine {
namespace {

struct SinkEntry {
    int id;
    Log::Sink sink;
};

struct LogState {
    std::mutex mutex;
    std::vector<SinkEntry> sinks;
    int nextId = 1;
    bool console = true;
    LogLevel consoleLevel = LogLevel::Warning;
    std::FILE* file = nullptr;
    ~LogState() {
        if (file) std::fclose(file);
    }
};

// Built on first use, so logging also works from the constructors of other static objects. Its
// destructor closes the file at exit.
LogState& State() {
    static LogState state;
    return state;
}

}  // namespace

const char* LogLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    // Reached only by a value cast from outside the enum.
    return "?";
}

void Log::Write(LogLevel level, std::string_view message) {
    LogState& s = State();
    std::vector<SinkEntry> sinks;
    {
        // Held across both outputs so that lines from different threads do not mix.
        std::lock_guard lock(s.mutex);
        if (s.console && level >= s.consoleLevel) {
            // A string_view need not end in a null, so the length is passed as the precision.
            std::fprintf(stderr, "[%s] %.*s\n", LogLevelName(level),
                         static_cast<int>(message.size()), message.data());
        }
        if (s.file) {
            std::fprintf(s.file, "[%s] %.*s\n", LogLevelName(level),
                         static_cast<int>(message.size()), message.data());
            // Warnings and errors reach the disk at once, in case the process dies next.
            if (level != LogLevel::Info) std::fflush(s.file);
        }
        sinks = s.sinks;
    }
    // Sinks run outside the lock so a sink may log or remove itself.
    for (auto& e : sinks) e.sink(level, message);
}

int Log::AddSink(Sink sink) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    // Ids count up from 1 and are not reused after a removal.
    const int id = s.nextId++;
    s.sinks.push_back({id, std::move(sink)});
    return id;
}

void Log::RemoveSink(int id) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    // An unknown id matches nothing and leaves the list as it was.
    std::erase_if(s.sinks, [id](const SinkEntry& e) { return e.id == id; });
}

void Log::SetConsole(bool on) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.console = on;
}

void Log::SetConsoleLevel(LogLevel level) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.consoleLevel = level;
}

bool Log::SetFile(const std::string& path) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    // The old file is closed before the new one is opened, so a failed open leaves file logging
    // off rather than going back to the old path.
    if (s.file) std::fclose(s.file);
    s.file = path.empty() ? nullptr : std::fopen(path.c_str(), "w");
    return path.empty() || s.file;
}

LogCapture::LogCapture() {
    mSinkId = Log::AddSink([this](LogLevel level, std::string_view text) {
        std::lock_guard lock(mMutex);
        // The text is copied because the view is only good during the call.
        mLines.push_back({level, std::string(text)});
    });
}

LogCapture::~LogCapture() {
    Log::RemoveSink(mSinkId);
}

// Returns a copy, so the caller can loop over it while other threads keep logging.
std::vector<LogCapture::Line> LogCapture::Lines() const {
    std::lock_guard lock(mMutex);
    return mLines;
}

bool LogCapture::Contains(std::string_view text) const {
    std::lock_guard lock(mMutex);
    for (const auto& l : mLines)
        if (l.text.find(text) != std::string::npos) return true;
    return false;
}

bool LogCapture::Contains(LogLevel level, std::string_view text) const {
    std::lock_guard lock(mMutex);
    for (const auto& l : mLines)
        if (l.level == level && l.text.find(text) != std::string::npos) return true;
    return false;
}

void LogCapture::Clear() {
    std::lock_guard lock(mMutex);
    mLines.clear();
}

}  // namespace engine
