#pragma once
// Announces newly opened games one popup at a time: the icon pops in, flies with a spin to
// a spot near the right edge and fades, then the next icon comes; a callback runs after
// the last one.
#include <string>
#include <vector>

#include "engine/core/Core.h"
#include "framework/ui/PopupBoxBase.h"

namespace engine {
class UISprite;
}

class GameGetPopup : public PopupBoxBase {
    ENGINE_COMPONENT(GameGetPopup, PopupBoxBase)
public:
    static constexpr const char* kPrefab = "UI/Game/Prefabs/GameGetPopup";
    std::string Icon;
    engine::Event<void()> OnHidePopup;

    // A call while a queue runs adds its icons behind the running ones (and its callback
    // after the running one's), so no announcement is lost.
    static void Popup(std::vector<std::string> icons, EventPopupBoxBase callback);
    static void PopupRecursively();
    static GameGetPopup* PopupIcon(const std::string& icon, EventPopupBoxBase callback);
    static bool IsRunning() { return s_running; }
    static size_t QueueSize() { return s_icons.size(); }

    void OnDestroyMe();
    static void Describe(engine::TypeBuilder<GameGetPopup>& t);

protected:
    void SuperAwake() override;
    void OnShowedOver() override;
    void OnBeginShow() override;
    void SuperOnDestroy() override;

private:
    static inline std::vector<std::string> s_icons;
    static inline size_t s_index = 0;
    static inline std::vector<EventPopupBoxBase> s_onpopup_over;
    static inline bool s_running = false;

    engine::Ref<engine::UISprite> mGameIcon;
    engine::Ref<engine::UISprite> mEffectLight;
    engine::Ref<engine::GameObject> mEffect;
    engine::Vec3 mDestPos{0};
    bool mFinished = false;
};
