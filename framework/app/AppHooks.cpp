/*
 * Forwards each call to its hook when one is set; the test comes first because calling an empty
 * std::function throws. With no hook, keyed sounds, the mute flag and links go to UiServices, the
 * leaderboard and the free video write a log line, and the remaining calls do nothing.
 */
#include "framework/app/AppHooks.h"

#include "engine/core/Log.h"
#include "framework/ui/UiServices.h"

void AppHooks::StopAllEffect() {
    if (StopAllEffectHook) StopAllEffectHook();
}

void AppHooks::PlayBackgroundMusic(const std::string& clipPath, float volume) {
    if (MusicHook) MusicHook(clipPath, volume);
}

// Sound by key, the mute flag and links go through the widgets' one door to those services.
void AppHooks::PlaySoundEffect(const std::string& soundKey) {
    if (SoundEffectHook)
        SoundEffectHook(soundKey);
    else
        UiServices::PlaySoundEffect(soundKey);
}

void AppHooks::PlayClipOneShot(const std::string& clipPath, float volume) {
    if (ClipOneShotHook) ClipOneShotHook(clipPath, volume);
}

void AppHooks::ReleaseLastScreenshot() {
    if (ReleaseScreenshotHook) ReleaseScreenshotHook();
}

bool AppHooks::IsMute() {
    return MuteGetHook ? MuteGetHook() : UiServices::IsMute();
}

void AppHooks::SetMute(bool mute) {
    if (MuteSetHook)
        MuteSetHook(mute);
    else
        UiServices::SetMute(mute);
}

void AppHooks::HideAds() {
    if (HideAdsHook) HideAdsHook();
}

void AppHooks::ShowBanner() {
    if (ShowBannerHook) ShowBannerHook();
}

void AppHooks::ShowInterstitial() {
    if (ShowInterstitialHook) ShowInterstitialHook();
}

void AppHooks::OpenURL(const std::string& url) {
    // The hook's bool result is dropped, so a false does not lead on to UiServices.
    if (OpenUrlHook)
        OpenUrlHook(url);
    else
        UiServices::OpenURL(url);
}

void AppHooks::ShowLeaderboard() {
    if (ShowLeaderboardHook) {
        ShowLeaderboardHook();
        return;
    }
    engine::Log::Info("ShowLeaderboard: no game service");
}

void AppHooks::ShowFreeVideo() {
    if (ShowFreeVideoHook) {
        ShowFreeVideoHook();
        return;
    }
    engine::Log::Info("UIGetFreeVideo: no free-video popup");
}
