#pragma once
// The top-right panel of the yard and of every activity page: the selected puppy's icon,
// its level as a label and a ring, and the gem counter. Every gem gain or spend the player
// watches goes through it, so the saved total, the counter, a fly-out label, a sound and the
// leaderboard report always go together. The box keeps no count of its own.
#include <functional>
#include <string>

#include "engine/core/Core.h"
#include "game_model/GameSeams.h"

namespace engine {
class UIButton;
class UILabel;
class UISprite;
}  // namespace engine
class DragObject;
class JumpyNumber;

class AniInfoBox : public game_model::GemReceiver {
    ENGINE_COMPONENT(AniInfoBox, game_model::GemReceiver)
public:
    static constexpr const char* kTemplate = "UI/Game/Prefabs/AniInfoBox";
    static constexpr const char* kParentPath = "UI Root/Screen_TopRight";
    static constexpr float kRingSeconds = 0.3f;
    static constexpr float kFlyoutSeconds = 0.8f;
    static constexpr float kFlyoutRise = 80;
    static constexpr int kFlyoutFontSize = 32;
    static constexpr int kVideoReward = 100;

    engine::Event<void()> OnClickAchievement;

    engine::Ref<engine::UILabel> mLevelLab;
    engine::Ref<engine::UIButton> mInfoBtn;
    engine::Ref<DragObject> mAppInviteBtn;
    engine::Ref<DragObject> mGetDiamond;
    engine::Ref<engine::UISprite> mPonyIcon;
    engine::Ref<engine::UISprite> mLevelSchedule;
    engine::Ref<engine::UISprite> mLevelScheduleEdge;
    engine::Ref<engine::UISprite> mGemIcon;
    engine::Ref<JumpyNumber> mGemNumLab;

    // Clones the box under the top-right anchor; null when the page has none. The box shows
    // the selected puppy on its first frame, so ponyKey is not read.
    static AniInfoBox* Generate(int ponyKey);

    void ResetUI(int key);
    // Both add or take the magnitude of count and return the new saved total.
    int AddGem(int count);
    int MinusGem(int count);
    // Flies count gems from start to the gem icon and adds them on arrival.
    void AddGem(engine::GameObject* start, int count) override;
    void ResetExp(bool isLevelUp);
    void AddExp(engine::GameObject* mSelectAnimal, int mlevel, int mExp);
    engine::Vec3 GetPonyIconPos() const;
    engine::Vec3 GetGemIconPos() const;
    void OnBannerLoaded(int offset);

    // Handlers.
    void OnClick();
    bool OnGetDiamond(DragObject* sender);
    bool OnAppInvite(DragObject* sender);
    void didCompleteRewardedVideo(int reward);
    void WaitShowAd();

    // The ring's fill, and the edge marker's turn that goes with it.
    static float EdgeAngleOf(float fill) { return 90.0f - 360.0f * fill; }

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    static void Describe(engine::TypeBuilder<AniInfoBox>& t);

private:
    void FindChildren();
    void SetRing(float fill);
    void TweenRing(float to, std::function<void()> onComplete);
    void ShowLevelLabel(int key);
    void Flyout(const std::string& text, const engine::Color& color, float rise);
    void TellPuppyLevelChanged();
};
