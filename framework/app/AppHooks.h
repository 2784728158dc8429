#pragma once
// The calls the launch, the page base, the page switch and the title page make into the
// framework pieces that own sound, ads, capture, the game service and links. Sound by key,
// the mute flag and links go through UiServices; the rest is plugged in by AppWiring.cpp
// when the library loads. Tests may stand in for any of them through the hooks.
#include <functional>
#include <string>

#include "engine/core/Event.h"

namespace engine {
class Component;
class GameObject;
}  // namespace engine

class PBase;

class AppHooks {
public:
    // ---- launch ----
    // Adds the ad controller to "_LibraryVantor_" and initialises it; returns it.
    static inline std::function<engine::Component*(engine::GameObject& library)> AddAdsController;
    // Adds the audio manager to "_LibraryVantor_".
    static inline std::function<void(engine::GameObject& library)> AddAudioManager;
    static inline std::function<void()> CreateAudioListenerHook;
    static inline std::function<void()> RemoveAudioListenerHook;
    // The capture's watermark step, run after every frame by the application object.
    static inline std::function<void()> AfterFrameHook;

    // ---- sound ----
    static inline std::function<void()> StopAllEffectHook;
    static inline std::function<void(const std::string& clipPath, float volume)> MusicHook;
    static inline std::function<void(const std::string& soundKey)> SoundEffectHook;
    static inline std::function<void(const std::string& clipPath, float volume)> ClipOneShotHook;
    static inline std::function<bool()> MuteGetHook;
    static inline std::function<void(bool)> MuteSetHook;

    // ---- ads, links, game service ----
    static inline std::function<void()> HideAdsHook;
    static inline std::function<void()> ShowBannerHook;
    static inline std::function<void()> ShowInterstitialHook;
    static inline std::function<bool(const std::string& url)> OpenUrlHook;
    static inline std::function<void()> ShowLeaderboardHook;
    static inline std::function<void()> ShowFreeVideoHook;

    // ---- page chrome ----
    // Raised once the corner menu clone exists, so its owner can bind the photo click to
    // PBase::OnClickTakePhoto; likewise the snapshot panel and its close click.
    static inline engine::Event<void(PBase&, engine::GameObject& menu)> OnGameMenuBuilt;
    static inline engine::Event<void(PBase&, engine::GameObject& snapshot)> OnSnapshotBuilt;
    // The capture of a page: shoots, runs the watermark pass with the template and calls
    // done once the watermarked picture is in the snapshot panel.
    static inline std::function<void(engine::GameObject* watermark, std::function<void()> done)>
        CaptureHook;
    static inline std::function<void()> ReleaseScreenshotHook;

    // ---- calls ----
    static void StopAllEffect();
    static void PlayBackgroundMusic(const std::string& clipPath, float volume);
    static void PlaySoundEffect(const std::string& soundKey);
    static void PlayClipOneShot(const std::string& clipPath, float volume);
    static void ReleaseLastScreenshot();
    // The saved flag: true when "isSound2DMute" holds 1.
    static bool IsMute();
    static void SetMute(bool mute);
    static void HideAds();
    static void ShowBanner();
    static void ShowInterstitial();
    static void OpenURL(const std::string& url);
    static void ShowLeaderboard();
    static void ShowFreeVideo();
};
