#pragma once
// The achievement entry at the top right: the shown puppy's achievement icon with its "new"
// and gift badges, and the photo button with the countdown of the photo cooldown.
#include <string>

#include "engine/core/Core.h"
#include "home/popups/PopupsShared.h"

namespace engine {
class UIButton;
class UILabel;
class UISprite;
}  // namespace engine

enum class AchievementState {
    UnCompleted = 0,
    UnCompletedNew = 1,
    Completed = 2,
    CompleteAndTakeGift = 3
};

class AchievementEnter : public engine::Component {
    ENGINE_COMPONENT(AchievementEnter, engine::Component)
public:
    static constexpr const char* kTemplate = "UI/Game/Prefabs/AchievementEnter";
    static constexpr const char* kParentPath = "UI Root/Screen_TopRight";
    static constexpr const char* kLockFx = "Lock";
    static constexpr const char* kStarFx = "Particles/Star/Star_05";
    static constexpr const char* kTipFx = "ach_tip";
    static constexpr float kSlideSeconds = 0.3f;
    static constexpr float kOutX = 128;
    static constexpr float kNewTipDelay = 5;

    engine::Event<void()> OnClickAchievement;
    engine::Event<void()> OnClickTakePhoto;

    engine::Ref<engine::UIButton> mAchievementBtn;
    engine::Ref<engine::UISprite> mAchievementNew;
    engine::Ref<engine::UISprite> mAchievementGift;
    engine::Ref<engine::UIButton> mTakePhotoBtn;
    engine::Ref<engine::UISprite> mTimeBox;
    engine::Ref<engine::UILabel> mTimeOver;

    static AchievementEnter* Generate();
    // The puppy's state as the entry and the popup show it.
    static AchievementState QueryState(int dogKey);
    // "04:59"; three digits of minutes above 99.
    static std::string FormatCountdown(int seconds);

    AchievementState CurAchievementState() const { return mCurAchievementState; }
    bool CanTakePhoto() const { return mCanTakePhoto; }
    int ShownDogKey() const { return mDogKey; }

    // Slides the entry in and shows the puppy's state; true on the first call only.
    bool Show(int dogKey);
    void Hide();
    void ShowMiniIcon(engine::UISprite* sprite);
    void HideMiniIcon(engine::UISprite* sprite);
    void OnClickAchievementBtn();
    void OnClickTakePhotoBtn();
    void OnTickPreSecond();
    void OnShowNewTip();

    template <class T>
    T* BindObject(const std::string& name) {
        return popups::Bind<T>(&GetGameObject(), name);
    }

    void Awake() override;
    void Start() override;
    static void Describe(engine::TypeBuilder<AchievementEnter>& t);

private:
    AchievementState mCurAchievementState = AchievementState::UnCompleted;
    bool mCanTakePhoto = false;
    bool mCanShowFx = false;
    bool mIsFirstShow = true;
    int mDogKey = 0;
};
