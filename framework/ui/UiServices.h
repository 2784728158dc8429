#pragma once
// The few calls the widgets make into other framework modules: sound by key and the mute
// flag (Common, Sound2D), links (ToolUtils) and the page switch, which sits above the widgets
// and sets GotoSceneHook. Tests may stand in for any of them through the hooks.
#include <functional>
#include <string>

class UiServices {
public:
    // "Common:button" and friends, by the sound table's key.
    static void PlaySoundEffect(const std::string& soundKey);
    // A clip by resource path, as a one-shot effect.
    static void PlayClip(const std::string& clipPath);
    static void OpenURL(const std::string& url);
    static void GotoScene(const std::string& sceneName);

    static bool IsMute();
    // Sound2D raises its OnMuteCallback when the flag changes.
    static void SetMute(bool mute);

    // Set by the sound, link and page-switch owners.
    static inline std::function<void(const std::string&)> SoundEffectHook;
    static inline std::function<void(const std::string&)> ClipHook;
    static inline std::function<void(const std::string&)> OpenUrlHook;
    static inline std::function<void(const std::string&)> GotoSceneHook;
    static inline std::function<bool()> MuteGetHook;
    static inline std::function<void(bool)> MuteSetHook;
};
