#pragma once
// What the game may ask of the machine it runs on: screen size and density, the system
// language, the platform and its folders. The window or the headless host fills these in.
#include <string>

namespace engine {

enum class SystemLanguage { English, Chinese, ChineseSimplified, ChineseTraditional, Other };

class Screen {
public:
    static int Width();
    static int Height();
    static float Dpi();
    // Called by the window (on resize) or the headless host.
    static void SetSize(int width, int height);
    static void SetDpi(float dpi);
};

class Application {
public:
    static SystemLanguage GetSystemLanguage();
    // Read from the environment (LANGUAGE, LC_ALL, LC_MESSAGES, LANG) unless overridden.
    static void SetSystemLanguage(SystemLanguage language);
    static bool IsHeadless();
    static void SetHeadless(bool headless);
    static bool IsFocused();
    // Asks the main loop to stop after this frame.
    static void Quit(int exitCode = 0);
    static bool QuitRequested();
    static int ExitCode();
    static void ResetQuit();
    // "LinuxPlayer"; the game's own checks for the phone platforms read false.
    static std::string Platform();
    // The user's data folder for the game (the preference store lives there).
    static std::string PersistentDataPath();
    static void SetPersistentDataPath(std::string path);
};

}  // namespace engine
