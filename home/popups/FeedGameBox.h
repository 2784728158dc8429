#pragma once
// The yard's food bar at the bottom left: five foods, each with its gem price. A food is
// picked by dragging it up or tapping it, only with enough gems; otherwise the free-video
// popup and the "Insufficient diamonds" hint come up. The bar spends nothing itself: it
// reports the picked food. A swap button slides the bar body in and out.
#include <functional>
#include <vector>

#include "engine/core/Core.h"

namespace engine {
class UIButton;
class UIPanel;
class UIScrollView;
class UIWidget;
}  // namespace engine
class DragObject;

class FeedGameBox : public engine::Component {
    ENGINE_COMPONENT(FeedGameBox, engine::Component)
public:
    static constexpr const char* kTemplate = "UI/Game/Prefabs/FeedGameBox";
    static constexpr const char* kParentName = "Screen_BottomLeft";
    static constexpr int kFoods = 5;
    static constexpr float kPickRise = 100;  // UI units above the press
    static constexpr float kSlidOutY = -165;
    static constexpr int kShortOfGemsTextId = 1002;

    using EventSelected = engine::Event<void(DragObject*)>;
    EventSelected OnItemSelected;
    std::function<void(bool)> OnEventIsShow;

    static FeedGameBox* Generate();
    void Show(std::function<void()> call);
    void Hide();
    void Swap(std::function<void()> callback);
    void Swap(bool b, std::function<void()> callback);
    void ShowSwap(bool b);
    void SetGameIconsTouchAble(bool b);
    void OnSelectItem(DragObject* sender);

    void OnClickSwap();
    bool OnTouchItemBegin(DragObject* sender);
    bool OnItemMoving(DragObject* sender, engine::Vec2 delta);
    bool OnTouchItemEnd(DragObject* sender);

    bool SwapShowed() const { return mSwapShowed; }
    const std::vector<engine::Ref<DragObject>>& Items() const { return mGameItems; }
    int PriceOf(const DragObject& food) const;
    engine::UIPanel* mScrollViewPanel() const { return mScrollPanel.Get(); }
    engine::UIButton* SwapButton() const { return mSwapBtn.Get(); }

    void Awake() override;
    static void Describe(engine::TypeBuilder<FeedGameBox>& t);

private:
    bool CanAfford(const DragObject& food) const;
    void SetSwapEnabled(bool on);

    engine::Ref<engine::UIButton> mSwapBtn;
    engine::Ref<engine::GameObject> mBackground;
    bool mSwapShowed = false;
    engine::Ref<engine::UIWidget> mTouchWidget;
    bool mIsMoved = false;
    bool mPicked = false;  // this touch already reported its food
    engine::Vec2 mLastTouchPos{0};
    std::vector<engine::Ref<DragObject>> mGameItems;
    std::vector<int> mGemCounts;
    engine::Ref<engine::UIPanel> mScrollPanel;
    engine::Ref<engine::UIScrollView> mScrollView;
};
