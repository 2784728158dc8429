#pragma once
// The close-up's game bar at the bottom left: one icon per mini-game, filled in for the
// games opened for the puppy and grey for the others; dragging an opened game's icon up or
// tapping it picks the game, touching a closed one shakes the last opened game's icon. A
// swap button slides the bar in and out.
#include <vector>

#include "engine/core/Core.h"
#include "framework/util/Delegates.h"
#include "game_model/PageNumber.h"

namespace engine {
class UIButton;
class UIPanel;
class UISprite;
class UIWidget;
class UIScrollView;
}  // namespace engine
class DragObject;

class MainGameBox : public engine::Component {
    ENGINE_COMPONENT(MainGameBox, engine::Component)
public:
    static constexpr const char* kPrefab = "UI/Game/Prefabs/MainGameBox";
    // UI units kept free left of the row (swap button) and in all (plus the photo button).
    static constexpr int kLeftRoom = 100;
    static constexpr int kSideRoom = 230;
    using EventSelected = engine::Event<void(game_model::PageNumber)>;
    EventSelected OnGameSelected;

    static MainGameBox* Generate();
    void Show(int dogKey);
    void Hide();
    void Swap(std::function<void()> callback);
    void Swap(bool b, std::function<void()> callback);
    void SetGameIconsTouchAble(bool b);
    void ShakeLastGameIcon();
    void OnClickSwap();
    bool OnTouchIconBegin(DragObject* sender);
    bool OnIconMove(DragObject* sender, engine::Vec2 delta);
    bool OnTouchIconEnd(DragObject* sender);

    bool SwapShowed() const { return mSwapShowed; }
    int DogKey() const { return mDogKey; }
    int LastGameIndex() const { return mLastGameIndex; }
    const std::vector<engine::Ref<DragObject>>& GameIcons() const { return mGameIcons; }
    const std::vector<engine::Ref<engine::UISprite>>& HLightIcons() const {
        return mGameHLightIcons;
    }

    void Awake() override;
    void Start() override;
    static void Describe(engine::TypeBuilder<MainGameBox>& t);

private:
    void PickGame(DragObject* icon);
    void SetSwapEnabled(bool on);

    engine::Ref<engine::UIButton> mSwapBtn;
    engine::Ref<engine::GameObject> mGameTem;
    engine::Ref<engine::GameObject> mBackground;
    engine::Ref<engine::UIPanel> mScrollViewPanel;
    engine::Ref<engine::UIScrollView> mScrollView;
    std::vector<engine::Ref<DragObject>> mGameIcons;
    std::vector<engine::Ref<engine::UISprite>> mGameHLightIcons;
    bool mSwapShowed = false;
    engine::Ref<engine::UIWidget> mTouchWidget;
    bool mIsMoved = false;
    engine::Vec2 mLastTouchPos{0};
    int mDogKey = 1001;
    int mLastGameIndex = 0;
    engine::Ref<engine::GameObject> mDressNew;
    bool mStarted = false;
};

class GameEnterIcon : public engine::Component {
    ENGINE_COMPONENT(GameEnterIcon, engine::Component)
public:
    static constexpr const char* kPrefab = "UI/Game/Prefabs/GameIcon";
    static constexpr const char* kStarFx = "Particles/Star/Star_05";
    engine::Event<void()> OnClickBtn;

    static GameEnterIcon* Generate();
    void Show(const std::string& spriteName);
    void Hide();
    bool IsShowed() const { return mIsShowed; }
    const std::string& LastSprite() const { return mLastSpr; }
    void OnClick() override;

    void Awake() override;

private:
    std::string mLastSpr;
    engine::Ref<engine::UIButton> mButton;
    engine::Ref<engine::UISprite> mSprite;
    bool mIsShowed = false;
};
