#pragma once
// The achievement popup of one puppy: six games with their finish counts, a "Get" badge on
// each one reached (animated the first time it is seen), and a gift box that, once every
// game is reached, gives the puppy's gift dresses with one tap, once.
#include <array>
#include <string>

#include "engine/core/Core.h"
#include "framework/ui/PopupBoxBase.h"
#include "home/popups/AchievementEnter.h"

namespace engine {
class UIButton;
class UILabel;
class UISprite;
class ParticleSystem;
}  // namespace engine
namespace game_model {
class Entity;
}
class DragObject;

class AchievementPopup : public PopupBoxBase {
    ENGINE_COMPONENT(AchievementPopup, PopupBoxBase)
public:
    static constexpr const char* kTemplate = "UI/Game/Prefabs/AchievementPopup";
    static constexpr const char* kParentPath = "UI Root/Screen_Center";
    static constexpr const char* kGiftBoxFolder = "Entities/Items/Prefab/";
    static constexpr int kItems = 6;
    static constexpr int kGiftIcons = 4;

    int mDogKey = 1001;
    AchievementState mState = AchievementState::CompleteAndTakeGift;
    engine::Ref<AchievementEnter> mEnterIcon;
    engine::Ref<engine::UIButton> mCloseBtn;
    engine::Ref<engine::GameObject> mGiftBoxRoot;
    engine::Ref<game_model::Entity> mGiftBox;
    std::array<engine::Ref<engine::UISprite>, kGiftIcons> mGiftDresses;
    std::array<engine::Ref<engine::UISprite>, kItems> mTimeBoxes;
    std::array<engine::Ref<engine::UILabel>, kItems> mTimeLabels;
    std::array<engine::Ref<engine::UISprite>, kItems> mGameIcons;
    std::array<engine::Ref<engine::UISprite>, kItems> mGameGrayIcons;
    std::array<engine::Ref<engine::UISprite>, kItems> mGetIcons;
    engine::Ref<engine::UILabel> mAchComplTimes;
    engine::Ref<engine::ParticleSystem> mGiftIdleFx;
    EventPopupBoxBase mOnAchHide;
    engine::Ref<engine::UISprite> mDogIcon;

    static AchievementPopup* Generate();
    void PopupPanel(int dogKey, AchievementState state, AchievementEnter* enterIcon,
                    EventPopupBoxBase callback, float delay);

    void OnClickClose();
    bool OnTouchGiftBox(DragObject* sender);
    void TakeGift();
    void RefreshGiftBox();
    void RefreshDress();
    void ShowDress();
    void RefreshItems();
    void OnBoxOpenCompleted();

    template <class T>
    static T* Bind(const engine::GameObject* root, const std::string& name) {
        return popups::Bind<T>(root, name);
    }

    static void Describe(engine::TypeBuilder<AchievementPopup>& t);

protected:
    void SuperAwake() override;
    void OnBeginShow() override;

private:
    engine::Ref<DragObject> mGiftDrag;
    bool mClosing = false;
};
