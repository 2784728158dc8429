#pragma once
// A drag-scrolled container of our own: the content node "ksv__Grid" is pulled toward a pull
// point by a spring every frame. A drag moves the pull point; a release carries the last step
// on as inertia and corrects the pull point so the content leaves no gap at the edges.
// Only items (ScrollviewDragItem) forward touches.
#include <cstdint>

#include "engine/core/Core.h"
#include "framework/ui/DragObject.h"

class KScrollview : public engine::Component {
    ENGINE_COMPONENT(KScrollview, engine::Component)
public:
    static constexpr const char* kGridName = "ksv__Grid";
    using EventScrolling = engine::Event<void(KScrollview*, engine::Vec2)>;

    // Raised every frame with the step applied to the content, zero steps included.
    EventScrolling OnScrolling;
    engine::Vec2 ContainerSize{1, 1};
    float Spring = 10;
    float AutoSpring = 3;
    float Inertia = 1;
    // 0 on an axis locks it.
    engine::Vec2 DragScale{1, 1};

    void Refresh();
    void Press(bool pressed);
    void Drag();
    void RemoveEventFocus();
    void MoveToTop();
    void MoveToBottom();
    engine::Vec2 CalcHitLocalPosition(engine::Vec2 screenPos) const;
    engine::Vec3 L2W(engine::Vec2 p) const;
    void RestrictPullPointInContainerRect();

    engine::GameObject* SubGrid() const { return mSubGrid.Get(); }
    engine::Vec2 SubGridSize() const { return mSubGridSize; }
    engine::Vec2 SubGridOffset() const { return mSubGridOffset; }
    engine::Vec2 PullPoint() const { return mPullPoint; }
    void SetPullPoint(engine::Vec2 p) { mPullPoint = p; }
    int32_t TouchId() const { return mTouchId; }
    bool IsAutoScroll() const { return mIsAutoScroll; }

    void Awake() override;
    void Update() override;

    static void Describe(engine::TypeBuilder<KScrollview>& t);

private:
    void FixedGrid();
    void ResetSubGridSize();
    engine::Vec2 ContentCentre() const;

    engine::Ref<engine::GameObject> mSubGrid;
    engine::Vec2 mSubGridSize{0};
    engine::Vec2 mSubGridOffset{0};
    engine::Vec2 mPullPoint{0};
    int32_t mTouchId = NoTouchID;
    engine::Vec2 mLastPos{0};
    engine::Vec2 mLastMoveDir{0};
    bool mIsAutoScroll = true;
};

// On each item: hands the kit's press and drag notices to the nearest container above.
class ScrollviewDragItem : public engine::Component {
    ENGINE_COMPONENT(ScrollviewDragItem, engine::Component)
public:
    engine::Ref<KScrollview> ScrollView;

    // The first container going up from go's parent; go itself is not searched.
    static KScrollview* FindScrollView(const engine::GameObject* go);

    void Start() override;
    void OnPress(bool pressed) override;
    void OnDrag(engine::Vec2 delta) override;

    static void Describe(engine::TypeBuilder<ScrollviewDragItem>& t);
};
