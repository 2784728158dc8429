#include "framework/ui/UiServices.h"

#include "engine/core/Log.h"
#include "framework/media/Common.h"
#include "framework/media/Sound2D.h"
#include "framework/util/ToolUtils.h"

// The framework's own sound, mute and link services answer unless a hook stands in (tests).

void UiServices::PlaySoundEffect(const std::string& soundKey) {
    if (SoundEffectHook)
        SoundEffectHook(soundKey);
    else
        Common::PlaySoundEffect(soundKey);
}

void UiServices::PlayClip(const std::string& clipPath) {
    if (ClipHook)
        ClipHook(clipPath);
    else
        Sound2D::PlayEffect(clipPath, false, 1.0f, 0.0f);
}

void UiServices::OpenURL(const std::string& url) {
    if (OpenUrlHook)
        OpenUrlHook(url);
    else
        ToolUtils::OpenURL(url);
}

void UiServices::GotoScene(const std::string& sceneName) {
    // The page switch sits above the widgets, so it plugs itself in here.
    if (GotoSceneHook)
        GotoSceneHook(sceneName);
    else
        engine::Log::WarningF("no page switch for {}", sceneName);
}

bool UiServices::IsMute() {
    return MuteGetHook ? MuteGetHook() : Sound2D::Mute();
}

void UiServices::SetMute(bool mute) {
    if (MuteSetHook)
        MuteSetHook(mute);
    else
        Sound2D::SetMute(mute);
}
