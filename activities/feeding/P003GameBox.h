#pragma once
// The food picker: a drawer in the bottom-left corner with five foods in a sideways list and
// a swap button that opens and closes it. A food is taken by a tap or an upward swipe, only
// while the player owns at least its gem threshold; taking it costs nothing.
#include <functional>
#include <vector>

#include "engine/core/Core.h"

namespace engine {
class UIButton;
class UIPanel;
class UIWidget;
class UIScrollView;
}  // namespace engine
class DragObject;

class P003GameBox : public engine::Component {
    ENGINE_COMPONENT(P003GameBox, engine::Component)
public:
    using EventSelected = engine::Event<void(DragObject*)>;
    static constexpr const char* kTemplate = "UI/Game/Prefabs/P003GameBox";
    static constexpr int kFoods = 5;
    static constexpr float kSwipeSelect = 100;  // UI units upward
    inline static const engine::Vec3 kBackClosed{0, -165, 0};
    inline static const engine::Vec3 kBackOpen{0, 0, 0};
    inline static const engine::Vec3 kSwapClosed{52, 52, -200};
    inline static const engine::Vec3 kSwapOpen{52, 96, -200};
    inline static const engine::Vec3 kSwapParked{-52, 52, -200};
    inline static const engine::Vec3 kSwapShown{52, 52, -100};

    EventSelected OnItemSelected;
    std::vector<int> mGemCounts;
    std::vector<engine::Ref<DragObject>> mGameItems;
    engine::Ref<engine::UIButton> mSwapBtn;
    engine::Ref<engine::GameObject> mBackground;
    engine::Ref<engine::UIWidget> mTouchWidget;
    bool mSwapShowed = false;
    bool mIsMoved = false;
    engine::Vec2 mLastTouchPos{0};

    // Under "Screen_BottomLeft"; null when the page has no such anchor or template.
    static P003GameBox* Generate();
    engine::UIPanel* mScrollViewPanel() const { return mPanel.Get(); }
    engine::UIScrollView* ScrollView() const { return mScrollView.Get(); }

    void Show(std::function<void()> callback);
    void Hide();
    void Swap(bool open, std::function<void()> callback);
    void OnClickSwap();
    void SetGameIconsTouchAble(bool enable);
    // The threshold of a food number 1..5; 0 outside.
    int ThresholdOf(int food) const;

    void Awake() override;
    static void Describe(engine::TypeBuilder<P003GameBox>& t);

private:
    bool OnTouchItemBegin(DragObject* item);
    bool OnTouchItemEnd(DragObject* item);
    bool OnItemMoving(DragObject* item, engine::Vec2 delta);
    bool CanTake(const DragObject* item) const;
    void Refuse();
    engine::Ref<engine::UIPanel> mPanel;
    engine::Ref<engine::UIScrollView> mScrollView;
    bool mSelectedThisTouch = false;
};
