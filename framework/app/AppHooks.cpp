#include "framework/app/AppHooks.h"

#include "engine/core/Log.h"
#include "game_model/UserData.h"

void AppHooks::StopAllEffect() {
    if (StopAllEffectHook) StopAllEffectHook();
}

void AppHooks::PlayBackgroundMusic(const std::string& clipPath, float volume) {
    if (MusicHook) MusicHook(clipPath, volume);
}

void AppHooks::PlaySoundEffect(const std::string& soundKey) {
    if (SoundEffectHook) SoundEffectHook(soundKey);
}

void AppHooks::PlayClipOneShot(const std::string& clipPath, float volume) {
    if (ClipOneShotHook) ClipOneShotHook(clipPath, volume);
}

void AppHooks::ReleaseLastScreenshot() {
    if (ReleaseScreenshotHook) ReleaseScreenshotHook();
}

bool AppHooks::IsMute() {
    if (MuteGetHook) return MuteGetHook();
    return game_model::UserData::Instance().GetInt(kMuteKey, 0) == 1;
}

void AppHooks::SetMute(bool mute) {
    if (MuteSetHook) {
        MuteSetHook(mute);
        return;
    }
    game_model::UserData::Instance().SetInt(kMuteKey, mute ? 1 : 0);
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
    if (OpenUrlHook) {
        OpenUrlHook(url);
        return;
    }
    engine::Log::Info("OpenURL: no link opener, dropped " + url);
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
