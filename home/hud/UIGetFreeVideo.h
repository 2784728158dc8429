#pragma once
// The popup that offers rewarded videos: how many the player has watched, out of 20, and a
// button that asks for one. No video is ever shown, so the count stays where it is.
#include "engine/core/Core.h"
#include "framework/ui/PopupBoxBase.h"

namespace engine {
class UILabel;
}

class UIGetFreeVideo : public PopupBoxBase {
    ENGINE_COMPONENT(UIGetFreeVideo, PopupBoxBase)
public:
    static constexpr const char* kTemplate = "UI/Game/Prefabs/UIGetFreeVideo";
    static constexpr int kCountTextId = 1066;
    static constexpr const char* kCountColour = "E51D03";

    engine::Ref<engine::GameObject> BtnGetFree;
    engine::Ref<engine::UILabel> removeTip;

    // Shows the popup over "UI Root"; while one is open (not closing) that one is returned and
    // no second is stacked over it. Null without a UI Root.
    static UIGetFreeVideo* Show();
    // The open popup, or null; a closed one stops counting as open as soon as it is closed.
    static UIGetFreeVideo* Current() { return sOpen.Get(); }
    void OnButtonClick();
    void didCompleteRewardedVideo(int cnt);
    void SetWatchAds();

    // The counter text for n watched videos.
    static std::string FormatCount(int n, bool atCap);

    static void Describe(engine::TypeBuilder<UIGetFreeVideo>& t);

protected:
    void SuperAwake() override;
    void SuperOnDestroy() override;

private:
    static inline engine::Ref<UIGetFreeVideo> sOpen;
};
