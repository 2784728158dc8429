#pragma once
// A scrollable list: it sits on a clipping panel and moves the panel's object while shifting
// the clip offset the other way, so the content slides under a fixed window. Drags carry on
// as momentum after release; content pulled past the edges springs back.
#include "engine/core/Core.h"
#include "engine/ui/EventDelegate.h"

namespace engine {

class UIPanel;
class UIProgressBar;

enum class UIScrollMovement { Horizontal, Vertical, Unrestricted };
enum class UIDragEffect { None, Momentum, MomentumAndSpring };

class UIScrollView : public Component {
    ENGINE_COMPONENT(UIScrollView, Component)
public:
    UIScrollMovement Movement = UIScrollMovement::Horizontal;
    UIDragEffect DragEffect = UIDragEffect::MomentumAndSpring;
    bool RestrictWithinPanel = true;
    bool DisableDragIfFits = false;
    float MomentumAmount = 35;
    Vec2 Scale{1, 1};  // per-axis factor of drags (Unrestricted)
    Ref<UIProgressBar> HorizontalScrollBar;
    Ref<UIProgressBar> VerticalScrollBar;
    // Called when the momentum has died down after a drag.
    std::vector<EventDelegate> OnDragFinished;

    UIPanel* Panel() const;
    // Content bounds in the panel's local space (the widgets below).
    Bounds ContentBounds() const;
    bool CanMoveHorizontally() const;
    bool CanMoveVertically() const;
    bool ShouldMove() const;
    bool IsDragging() const { return mPressed && mDragStarted; }
    Vec3 Momentum() const { return mMomentum; }

    // Touch input (UIDragScrollView relays these from the items).
    void Press(bool pressed);
    void Drag();
    // Moves by a drag of `delta` local units (what Drag does once it has the plane point).
    void DragBy(Vec3 localDelta);

    void MoveRelative(Vec3 relative);
    void MoveAbsolute(Vec3 absolute);
    // Back to the start: top for vertical lists, left for horizontal ones.
    void ResetPosition();
    // 0..1 per axis: 0 puts the content's left (top) edge at the view's left (top) edge.
    void SetDragAmount(float x, float y, bool updateScrollbars = true);
    // Pulls the content back inside the view, at once or with a spring; false when inside.
    bool RestrictWithinBounds(bool instant);
    bool RestrictWithinBounds(bool instant, bool horizontal, bool vertical);
    // How far the content must move (local units) to lie inside the view.
    Vec3 CalculateConstrainOffset() const;
    void UpdateScrollbars();

    void Start() override;
    void LateUpdate() override;

    static void Describe(TypeBuilder<UIScrollView>& t);

private:
    bool mPressed = false;
    bool mDragStarted = false;
    bool mHasPlane = false;
    Vec3 mPlaneNormal{0, 0, -1};
    Vec3 mPlanePoint{0};
    Vec3 mLastPos{0};
    Vec3 mMomentum{0};
    int mDragId = -1;
};

// Put on items of a scroll view: relays presses and drags on the item to the scroll view.
class UIDragScrollView : public Component {
    ENGINE_COMPONENT(UIDragScrollView, Component)
public:
    Ref<UIScrollView> ScrollView;
    void Start() override;
    void OnPress(bool pressed) override;
    void OnDrag(Vec2 delta) override;
    static void Describe(TypeBuilder<UIDragScrollView>& t);

private:
    UIScrollView* Find();
};

}  // namespace engine
