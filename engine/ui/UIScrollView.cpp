/*
 * Scrolls content by moving the view's own transform and shifting the panel's clip offset the
 * opposite way, so the window stays put while the content slides under it. Presses and drags
 * arrive through the relay component; Drag converts pixels to local units, DragBy moves the
 * content and builds momentum, and LateUpdate spends that momentum after release. Limits come from
 * comparing ContentBounds with the panel's clip region in local space, and are enforced at once or
 * through a SpringPanel.
 */
#include "engine/ui/UIScrollView.h"

#include <cmath>

#include "engine/ui/SpringPanel.h"
#include "engine/ui/UICameraState.h"
#include "engine/ui/UIPanel.h"
#include "engine/ui/UIProgressBar.h"
#include "engine/ui/UIRoot.h"
#include "engine/ui/UIWidget.h"

namespace engine {

ENGINE_REGISTER(UIScrollView)
ENGINE_REGISTER(UIDragScrollView)

namespace {
constexpr float kMomentumDecay = 9.0f;  // 1/s
constexpr float kSpringStrength = 13.0f;
}  // namespace

void UIScrollView::Describe(TypeBuilder<UIScrollView>& t) {
    t.Enum("Movement", &UIScrollView::Movement,
           {{"Horizontal", UIScrollMovement::Horizontal},
            {"Vertical", UIScrollMovement::Vertical},
            {"Unrestricted", UIScrollMovement::Unrestricted}})
        .Enum("DragEffect", &UIScrollView::DragEffect,
              {{"None", UIDragEffect::None},
               {"Momentum", UIDragEffect::Momentum},
               {"MomentumAndSpring", UIDragEffect::MomentumAndSpring}})
        .Setting("RestrictWithinPanel", &UIScrollView::RestrictWithinPanel)
        .Setting("DisableDragIfFits", &UIScrollView::DisableDragIfFits)
        .Setting("MomentumAmount", &UIScrollView::MomentumAmount)
        .Setting("Scale", &UIScrollView::Scale)
        .Setting("HorizontalScrollBar", &UIScrollView::HorizontalScrollBar)
        .Setting("VerticalScrollBar", &UIScrollView::VerticalScrollBar)
        .Setting("OnDragFinished", &UIScrollView::OnDragFinished)
        .Method("ResetPosition", &UIScrollView::ResetPosition)
        .Method("UpdateScrollbars", &UIScrollView::UpdateScrollbars);
}

UIPanel* UIScrollView::Panel() const {
    return GetComponent<UIPanel>();
}

// Boxes the corners of the active widgets in the view's local space, so scrolling, which moves
// view and widgets together, leaves the result unchanged. With no widgets it is the default
// bounds.
Bounds UIScrollView::ContentBounds() const {
    // Read every frame while the content springs: one captured pointer keeps the visitor
    // inside std::function, and the components are walked in place.
    struct Walk {
        Mat4 toLocal;
        Bounds b;
        bool any = false;
    } walk{GetTransform().WorldToLocalMatrix(), Bounds{}};
    GetGameObject().Visit(
        [w = &walk](GameObject& g) {
            if (!g.ActiveInHierarchy()) return false;
            for (const auto& comp : g.Components()) {
                // The object is active, so this is: enabled and not being destroyed.
                auto* widget = dynamic_cast<UIWidget*>(comp.get());
                if (!widget || !widget->IsActiveAndEnabled()) continue;
                for (const Vec3& c : widget->WorldCorners()) {
                    const Vec3 p = Vec3(w->toLocal * Vec4(c, 1));
                    if (!w->any) {
                        w->b = {p, Vec3(0)};
                        w->any = true;
                    } else {
                        w->b.Encapsulate(p);
                    }
                }
            }
            return true;
        },
        false);
    return walk.b;
}

bool UIScrollView::CanMoveHorizontally() const {
    return Movement == UIScrollMovement::Horizontal ||
           (Movement == UIScrollMovement::Unrestricted && Scale.x != 0);
}
bool UIScrollView::CanMoveVertically() const {
    return Movement == UIScrollMovement::Vertical ||
           (Movement == UIScrollMovement::Unrestricted && Scale.y != 0);
}

// With DisableDragIfFits the content must exceed the clip region on at least one axis it may move
// along. Without a panel there is no region to compare with, so movement is allowed.
bool UIScrollView::ShouldMove() const {
    if (!DisableDragIfFits) return true;
    const UIPanel* p = Panel();
    if (!p) return true;
    const Vec4 clip = p->FinalClipRegion();
    const Bounds b = ContentBounds();
    return (CanMoveHorizontally() && b.Size().x > clip.z) ||
           (CanMoveVertically() && b.Size().y > clip.w);
}

Vec3 UIScrollView::CalculateConstrainOffset() const {
    const UIPanel* p = Panel();
    if (!p) return Vec3(0);
    const Vec4 clip = p->FinalClipRegion();
    const Bounds b = ContentBounds();
    const Vec2 vmin(clip.x - clip.z * 0.5f, clip.y - clip.w * 0.5f);
    const Vec2 vmax(clip.x + clip.z * 0.5f, clip.y + clip.w * 0.5f);
    const Vec3 cmin = b.Min(), cmax = b.Max();
    // Offset to move the content by (relative to the view) so it covers or starts the view.
    auto axis = [](float c0, float c1, float v0, float v1, bool startAtMax) {
        // Larger content must leave no gap: with a view of -100..100 and content of -50..450 the
        // offset is -50, which brings the left edges together. Content that fits is lined up with
        // the view's start instead, the minimum on x and the maximum (the top) on y.
        if (c1 - c0 > v1 - v0) {
            if (c0 > v0) return v0 - c0;
            if (c1 < v1) return v1 - c1;
            return 0.0f;
        }
        return startAtMax ? v1 - c1 : v0 - c0;
    };
    return {axis(cmin.x, cmax.x, vmin.x, vmax.x, false), axis(cmin.y, cmax.y, vmin.y, vmax.y, true),
            0.0f};
}

bool UIScrollView::RestrictWithinBounds(bool instant) {
    return RestrictWithinBounds(instant, true, true);
}

// Returns true when a correction was needed, even if the spring has only just started and the
// content is still outside. Axes that are switched off or cannot scroll are zeroed before the
// test, and offsets up to 0.1 count as inside.
bool UIScrollView::RestrictWithinBounds(bool instant, bool horizontal, bool vertical) {
    Vec3 c = CalculateConstrainOffset();
    if (!horizontal || !CanMoveHorizontally()) c.x = 0;
    if (!vertical || !CanMoveVertically()) c.y = 0;
    if (glm::length(c) <= 0.1f) return false;
    if (instant) {
        MoveRelative(c);
        mMomentum = Vec3(0);
    } else {
        SpringPanel::Begin(GetGameObject(), GetTransform().LocalPosition() + c, kSpringStrength);
    }
    return true;
}

// Transform and clip offset must change together by opposite amounts: moving the content by (0,
// 30) lowers the clip region by 30 in local space, so the window holds its place. Changing only
// the transform would carry the window along with the content.
void UIScrollView::MoveRelative(Vec3 relative) {
    GetTransform().SetLocalPosition(GetTransform().LocalPosition() + relative);
    if (UIPanel* p = Panel()) p->ClipOffset -= Vec2(relative.x, relative.y);
    UpdateScrollbars();
}

void UIScrollView::MoveAbsolute(Vec3 absolute) {
    const Transform& t = GetTransform();
    // The difference of two converted points cancels the transform's translation and leaves the
    // world offset turned and scaled into local units.
    const Vec3 a = t.InverseTransformPoint(absolute);
    const Vec3 b = t.InverseTransformPoint(Vec3(0));
    MoveRelative(a - b);
}

// x runs from 0 at the left to 1 at the right, y from 0 at the top to 1 at the bottom. With
// content 0..500 wide, a view 200 wide and x = 0.5, the view's left edge belongs at 150; if it is
// at 0 now, the content moves by -150 and the clip offset by +150.
void UIScrollView::SetDragAmount(float x, float y, bool updateScrollbars) {
    UIPanel* p = Panel();
    if (!p) return;
    const Vec4 clip = p->FinalClipRegion();
    const Bounds b = ContentBounds();
    const float spanX = std::max(b.Size().x - clip.z, 0.0f);
    const float spanY = std::max(b.Size().y - clip.w, 0.0f);
    // Where the view's left / top edge should sit in content space.
    const float wantLeft = b.Min().x + spanX * math::Clamp01(x);
    const float wantTop = b.Max().y - spanY * math::Clamp01(y);
    Vec3 rel(0);
    if (CanMoveHorizontally()) rel.x = (clip.x - clip.z * 0.5f) - wantLeft;
    if (CanMoveVertically()) rel.y = (clip.y + clip.w * 0.5f) - wantTop;
    GetTransform().SetLocalPosition(GetTransform().LocalPosition() + rel);
    p->ClipOffset -= Vec2(rel.x, rel.y);
    if (updateScrollbars) UpdateScrollbars();
}

void UIScrollView::ResetPosition() {
    // Momentum and a running spring are stopped first, as either would go on moving the content
    // away from the start.
    mMomentum = Vec3(0);
    if (auto* sp = GetComponent<SpringPanel>()) sp->SetEnabled(false);
    SetDragAmount(0, 0, false);
    UpdateScrollbars();
}

void UIScrollView::UpdateScrollbars() {
    UIPanel* p = Panel();
    if (!p) return;
    const Vec4 clip = p->FinalClipRegion();
    const Bounds b = ContentBounds();
    // The inverse of SetDragAmount: content 0..500 seen through 150..350 gives 150 / 300 = 0.5.
    // Content that fits reports 0.
    auto amount = [](float cmin, float cmax, float vmin, float vmax, bool fromTop) {
        const float span = (cmax - cmin) - (vmax - vmin);
        if (span <= 0) return 0.0f;
        return math::Clamp01(fromTop ? (cmax - vmax) / span : (vmin - cmin) / span);
    };
    if (UIProgressBar* h = HorizontalScrollBar.Get())
        h->SetValue(
            amount(b.Min().x, b.Max().x, clip.x - clip.z * 0.5f, clip.x + clip.z * 0.5f, false));
    if (UIProgressBar* v = VerticalScrollBar.Get())
        v->SetValue(
            amount(b.Min().y, b.Max().y, clip.y - clip.w * 0.5f, clip.y + clip.w * 0.5f, true));
}

void UIScrollView::Press(bool pressed) {
    if (!IsActiveAndEnabled()) return;
    if (pressed) {
        // A refused press leaves mPressed unset, so the drags that follow are ignored too.
        if (!ShouldMove()) return;
        mPressed = true;
        mDragStarted = false;
        mMomentum = Vec3(0);
        // Remembered so that Drag ignores other touches.
        mDragId = UICameraState::CurrentTouchId();
        if (auto* sp = GetComponent<SpringPanel>()) sp->SetEnabled(false);
    } else if (mPressed) {
        mPressed = false;
        if (RestrictWithinPanel && Panel() && Panel()->HasClipRect() &&
            glm::length(CalculateConstrainOffset()) > 0.1f) {
            mMomentum = Vec3(0);
            RestrictWithinBounds(DragEffect == UIDragEffect::None, CanMoveHorizontally(),
                                 CanMoveVertically());
        }
        if (DragEffect == UIDragEffect::None) mMomentum = Vec3(0);
    }
}

void UIScrollView::Drag() {
    if (!mPressed || !IsActiveAndEnabled()) return;
    if (UICameraState::CurrentTouchId() != mDragId) return;
    // Screen pixels to UI units, then into the space the panel moves in.
    const Vec2 px = UICameraState::CurrentDelta();
    const float adj = UIRoot::GetPixelSizeAdjustment(GetGameObject());
    Vec3 d(px.x * adj, px.y * adj, 0);
    const UIRoot* root = UIRoot::FindInParents(GetGameObject());
    const Transform* parent = GetTransform().Parent();
    if (root && parent) {
        // The adjustment gives units of the root; the ratio of world scales turns them into the
        // parent's units. Under a parent scaled to twice the root, 10 units become 5, which cover
        // the same distance on screen.
        const Vec3 rs = root->GetTransform().LossyScale(), ps = parent->LossyScale();
        d.x *= ps.x != 0 ? rs.x / ps.x : 1;
        d.y *= ps.y != 0 ? rs.y / ps.y : 1;
    }
    DragBy(d);
}

void UIScrollView::DragBy(Vec3 d) {
    mDragStarted = true;
    if (Movement == UIScrollMovement::Horizontal) d.y = 0;
    if (Movement == UIScrollMovement::Vertical) d.x = 0;
    if (Movement == UIScrollMovement::Unrestricted) {
        d.x *= Scale.x;
        d.y *= Scale.y;
    }
    d.z = 0;
    // Recent movement dominates, so a slow end to a fast drag does not fling.
    mMomentum = glm::mix(mMomentum, mMomentum + d * (0.01f * MomentumAmount), 0.67f);
    if (RestrictWithinPanel && Panel() && Panel()->HasClipRect()) {
        if (DragEffect == UIDragEffect::MomentumAndSpring) {
            // Past the edge the content follows the finger at half speed.
            if (glm::length(CalculateConstrainOffset()) > 1.0f) {
                d *= 0.5f;
                mMomentum *= 0.5f;
            }
            MoveRelative(d);
        } else {
            // Without the spring effect the content is pulled back in the same call, which also
            // clears the momentum at the edge.
            MoveRelative(d);
            RestrictWithinBounds(true, CanMoveHorizontally(), CanMoveVertically());
        }
    } else {
        MoveRelative(d);
    }
}

void UIScrollView::Start() {
    UpdateScrollbars();
}

void UIScrollView::LateUpdate() {
    if (mPressed || DragEffect == UIDragEffect::None) return;
    // Unscaled time keeps the content gliding when game time is slowed or paused.
    const float dt = Time::UnscaledDeltaTime();
    if (glm::length(mMomentum) > 0.01f) {
        // Exponential decay, so the distance does not depend on the frame rate: over 1/60 s a
        // momentum of 100 moves 13.9 and keeps 86.1, and a fling left to run travels about its
        // starting momentum in total.
        const Vec3 step = mMomentum * (1.0f - std::exp(-kMomentumDecay * dt));
        mMomentum -= step;
        MoveRelative(step);
        if (RestrictWithinPanel && Panel() && Panel()->HasClipRect() &&
            glm::length(CalculateConstrainOffset()) > 0.1f) {
            mMomentum = Vec3(0);
            RestrictWithinBounds(DragEffect != UIDragEffect::MomentumAndSpring,
                                 CanMoveHorizontally(), CanMoveVertically());
        }
        // Reached when the fling has faded or was stopped at the edge. With the momentum at zero
        // the outer test fails next frame, so the listeners run once per fling.
        if (glm::length(mMomentum) <= 0.01f) {
            mMomentum = Vec3(0);
            EventDelegate::Execute(OnDragFinished);
        }
    }
}

// ---- relay ----

void UIDragScrollView::Describe(TypeBuilder<UIDragScrollView>& t) {
    t.Setting("ScrollView", &UIDragScrollView::ScrollView);
}

// An assigned view wins; otherwise the nearest one above is looked up and kept. The search starts
// at the parent and is repeated while nothing is found, so the relay may be placed under a view
// later.
UIScrollView* UIDragScrollView::Find() {
    if (!ScrollView)
        if (const Transform* p = GetTransform().Parent())
            ScrollView = p->GetGameObject().GetComponentInParent<UIScrollView>();
    return ScrollView.Get();
}

void UIDragScrollView::Start() {
    Find();
}
void UIDragScrollView::OnPress(bool pressed) {
    if (auto* sv = Find()) sv->Press(pressed);
}
void UIDragScrollView::OnDrag(Vec2) {
    if (auto* sv = Find()) sv->Drag();
}

}  // namespace engine
