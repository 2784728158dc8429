/*
 * Holds the process-wide screen and application settings in one shared state object, which the
 * static setters write and the getters read. The language and the data folder may be left unset;
 * their getters then work out an answer from the environment at each call, under the mutex. Quit
 * only records a request and an exit code, for a main loop to poll and act on.
 */
#include "engine/core/Application.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <optional>

namespace engine {

namespace {
struct AppState {
    // Guards language and dataPath.
    std::mutex mutex;
    int width = 1280;
    int height = 720;
    float dpi = 96.0f;
    std::optional<SystemLanguage> language;
    bool headless = false;
    std::atomic<bool> quit{false};
    int exitCode = 0;
    std::string dataPath;
};
// Made on the first call, so it is ready even for code that runs during static initialisation.
AppState& S() {
    static AppState s;
    return s;
}

// "zh_CN.UTF-8" -> simplified Chinese; "zh_TW" or "zh-Hant" -> traditional; "en_GB" -> English.
SystemLanguage FromLocale(std::string v) {
    std::transform(v.begin(), v.end(), v.begin(), [](unsigned char c) { return std::tolower(c); });
    if (v.empty() || v == "c" || v == "posix" || v.rfind("en", 0) == 0)
        return SystemLanguage::English;
    if (v.rfind("zh", 0) != 0) return SystemLanguage::Other;
    for (const char* t : {"tw", "hk", "mo", "hant"})
        if (v.find(t) != std::string::npos) return SystemLanguage::ChineseTraditional;
    return SystemLanguage::ChineseSimplified;
}
}  // namespace

int Screen::Width() {
    return S().width;
}
int Screen::Height() {
    return S().height;
}
float Screen::Dpi() {
    return S().dpi;
}
void Screen::SetSize(int width, int height) {
    // Never below 1, so a ratio of the two can be taken without dividing by zero.
    S().width = std::max(1, width);
    S().height = std::max(1, height);
}
void Screen::SetDpi(float dpi) {
    S().dpi = dpi;
}

SystemLanguage Application::GetSystemLanguage() {
    AppState& s = S();
    std::lock_guard lock(s.mutex);
    if (s.language) return *s.language;
    // The first variable that is not empty decides: LANG counts only when the other three are
    // unset or empty.
    for (const char* var : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(var);
        if (v && *v) return FromLocale(v);
    }
    return SystemLanguage::English;
}

void Application::SetSystemLanguage(SystemLanguage language) {
    std::lock_guard lock(S().mutex);
    S().language = language;
}

bool Application::IsHeadless() {
    return S().headless;
}
void Application::SetHeadless(bool headless) {
    S().headless = headless;
}
bool Application::IsFocused() {
    return true;
}

void Application::Quit(int exitCode) {
    // Stored before the atomic flag, so a thread that sees the request sees its code too.
    S().exitCode = exitCode;
    S().quit = true;
}
bool Application::QuitRequested() {
    return S().quit;
}
int Application::ExitCode() {
    return S().exitCode;
}
void Application::ResetQuit() {
    S().quit = false;
    S().exitCode = 0;
}

std::string Application::Platform() {
    return "LinuxPlayer";
}

std::string Application::PersistentDataPath() {
    AppState& s = S();
    std::lock_guard lock(s.mutex);
    // A path that was set wins. The first variable is used as it stands, while the next two get
    // the game's folder appended. The last resort is relative to the working directory. No folder
    // is created here.
    if (!s.dataPath.empty()) return s.dataPath;
    if (const char* d = std::getenv("PUPPY_DATA_DIR"); d && *d) return d;
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::string(x) + "/puppyyard";
    if (const char* h = std::getenv("HOME"); h && *h)
        return std::string(h) + "/.local/share/puppyyard";
    return ".puppyyard";
}

void Application::SetPersistentDataPath(std::string path) {
    std::lock_guard lock(S().mutex);
    S().dataPath = std::move(path);
}

}  // namespace engine
