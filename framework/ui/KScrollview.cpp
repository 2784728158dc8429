/*
 * Scrolls content by moving a target, mPullPoint, and letting Update spring the content's centre
 * toward it. Items pass touches to Press and Drag, which change only that target and the touch
 * state, never the grid itself. Points are in the container's local space, and the content's
 * centre is the grid's local position plus mSubGridOffset. Size and offset are measured only in
 * Refresh, so it must run again after items are added, moved or removed.
 */
#include "framework/ui/KScrollview.h"

#include <algorithm>
#include <limits>

#include "engine/render/Camera.h"
#include "engine/ui/UICamera.h"
#include "framework/util/ToolUtils.h"

using engine::GameObject;
using engine::Vec2;
using engine::Vec3;

namespace {

Vec2 TouchPosition() {
    const engine::MouseOrTouch* t = engine::UICamera::CurrentTouch;
    return t ? t->pos : engine::UICamera::LastTouchPosition;
}

}  // namespace

void KScrollview::Awake() {
    Refresh();
}

void KScrollview::Refresh() {
    // The grid must exist before its items can be measured.
    FixedGrid();
    ResetSubGridSize();
}

void KScrollview::FixedGrid() {
    mSubGrid = ToolUtils::FindGameObjectByName(&GetGameObject(), kGridName);
    if (mSubGrid) return;
    GameObject* grid = GameObject::Create(kGridName);
    ToolUtils::AddChild(&GetGameObject(), grid, true);
    mSubGrid = grid;
}

// Measures item positions, not their extents: items at x 0, 100 and 200 give size 200 and offset
// 100, so half an item at each end is not counted.
void KScrollview::ResetSubGridSize() {
    constexpr float kMax = std::numeric_limits<float>::max();
    Vec2 lo(kMax), hi(-kMax);
    if (mSubGrid)
        for (const ScrollviewDragItem* item :
             mSubGrid->GetComponentsInChildren<ScrollviewDragItem>()) {
            const Vec3 p = item->GetTransform().LocalPosition();
            lo = glm::min(lo, Vec2(p));
            hi = glm::max(hi, Vec2(p));
        }
    // With no items the sum cancels to 0 while the size stays hugely negative.
    mSubGridOffset = (lo + hi) / 2.0f;
    mSubGridSize = hi - lo;
    // With the target equal to the offset, the grid's local position springs back to zero.
    mPullPoint = mSubGridOffset;
}

// Needs mSubGrid; callers check it first.
Vec2 KScrollview::ContentCentre() const {
    return Vec2(mSubGrid->GetTransform().LocalPosition()) + mSubGridOffset;
}

void KScrollview::Update() {
    if (!mSubGrid) return;
    const float k = mIsAutoScroll ? AutoSpring : Spring;
    // The share of the remaining way covered this frame: Spring 10 at 0.016 s gives 0.16. A 0.5 s
    // frame would give 5 and overshoot, so the limit of 1 lands exactly on the target.
    const float t = std::clamp(engine::Time::DeltaTime() * k, 0.0f, 1.0f);
    const Vec2 step = (mPullPoint - ContentCentre()) * t;
    engine::Transform& tr = mSubGrid->GetTransform();
    tr.SetLocalPosition(tr.LocalPosition() + Vec3(step, 0));
    OnScrolling.Raise(this, step);
}

void KScrollview::Press(bool pressed) {
    const int id = engine::UICamera::CurrentTouchId;
    if (pressed) {
        if (mTouchId != NoTouchID || !mSubGrid) return;
        mTouchId = id;
        mLastPos = CalcHitLocalPosition(TouchPosition());
        mIsAutoScroll = false;
        // Stops any glide where the content is now. Clearing the last step as well means a tap
        // without a drag adds no inertia.
        mPullPoint = ContentCentre();
        mLastMoveDir = Vec2(0);
        return;
    }
    if (mTouchId == NoTouchID || id != mTouchId) return;
    // Inertia comes before the correction, so a last step of 30 carries the target 30 further and
    // the edges still have the final say.
    mPullPoint += mLastMoveDir * Inertia;
    RestrictPullPointInContainerRect();
    mIsAutoScroll = true;
    mTouchId = NoTouchID;
}

void KScrollview::Drag() {
    if (mTouchId == NoTouchID || engine::UICamera::CurrentTouchId != mTouchId) return;
    // Both points lie on the container's plane, so the step is in content units whatever the
    // camera's distance.
    const Vec2 p = CalcHitLocalPosition(TouchPosition());
    const Vec2 step = (p - mLastPos) * DragScale;
    mLastMoveDir = step;
    // Not restricted here: the finger may pull the content past its edges.
    mPullPoint += step;
    mLastPos = p;
}

// Lets go without inertia; only the edge correction is applied.
void KScrollview::RemoveEventFocus() {
    engine::MouseOrTouch* touch = engine::UICamera::CurrentTouch;
    if (!touch && mTouchId != NoTouchID) touch = engine::UICamera::GetTouch(mTouchId, true);
    if (touch) {
        touch->pressed = nullptr;
        touch->dragged = nullptr;
        touch->current = nullptr;
        touch->dragStarted = false;
    }
    mTouchId = NoTouchID;
    RestrictPullPointInContainerRect();
}

// Works on x and sets only the target, so the content glides there. With content 300 and container
// 100 the target is 100: the content spans -50 to 250, flush with the negative edge. MoveToBottom
// mirrors this.
void KScrollview::MoveToTop() {
    mPullPoint.x = mSubGridSize.x / 2 - ContainerSize.x / 2;
}

void KScrollview::MoveToBottom() {
    mPullPoint.x = ContainerSize.x / 2 - mSubGridSize.x / 2;
}

Vec2 KScrollview::CalcHitLocalPosition(Vec2 screenPos) const {
    const engine::Transform& tr = GetTransform();
    engine::Ray ray;
    if (const engine::Camera* cam = engine::Camera::Main()) ray = cam->ScreenPointToRay(screenPos);
    Vec3 normal = tr.Forward();
    const float len = glm::length(normal);
    // A near-zero forward vector becomes zero instead of being divided by its tiny length; the
    // test below then skips the plane.
    normal = len > 1e-5f ? normal / len : Vec3(0);
    const float denom = glm::dot(ray.direction, normal);
    Vec3 hit = ray.origin;
    // A ray parallel to the plane never meets it, so the ray's origin is used instead.
    if (!engine::math::Approximately(denom, 0.0f)) {
        const float dist = glm::dot(tr.Position() - ray.origin, normal) / denom;
        hit = ray.GetPoint(dist);
    }
    return Vec2(tr.InverseTransformPoint(hit));
}

Vec3 KScrollview::L2W(Vec2 p) const {
    return GetTransform().TransformPoint(Vec3(p, 0));
}

// Closes a gap at one edge only as far as content sticks out at the other. With content 300,
// container 100 and pull 180, the content spans 30 to 330: the gap is 80, the overhang 280, and
// pull becomes 100. Content smaller than the container is moved just enough to lie inside; it is
// not centred.
void KScrollview::RestrictPullPointInContainerRect() {
    for (int axis = 0; axis < 2; ++axis) {
        float& pull = mPullPoint[axis];
        const float half = ContainerSize[axis] / 2;
        const float contentHalf = mSubGridSize[axis] / 2;
        const float negOverhang = -half - (pull - contentHalf);  // > 0: sticks out at -edge
        const float posOverhang = (pull + contentHalf) - half;   // > 0: sticks out at +edge
        if (pull < 0) {
            const float gap = -posOverhang;
            if (negOverhang > 0 && gap > 0) pull += std::min(negOverhang, gap);
        } else {
            const float gap = -negOverhang;
            if (gap > 0 && posOverhang > 0) pull -= std::min(gap, posOverhang);
        }
    }
}

void KScrollview::Describe(engine::TypeBuilder<KScrollview>& t) {
    t.Setting("ContainerSize", &KScrollview::ContainerSize)
        .Setting("Spring", &KScrollview::Spring)
        .Setting("AutoSpring", &KScrollview::AutoSpring)
        .Setting("Inertia", &KScrollview::Inertia)
        .Setting("DragScale", &KScrollview::DragScale)
        .Method("Refresh", &KScrollview::Refresh)
        .Method("MoveToTop", &KScrollview::MoveToTop)
        .Method("MoveToBottom", &KScrollview::MoveToBottom);
}

ENGINE_REGISTER(KScrollview)

KScrollview* ScrollviewDragItem::FindScrollView(const GameObject* go) {
    for (const GameObject* g = go ? go->Parent() : nullptr; g; g = g->Parent())
        if (auto* sv = g->GetComponent<KScrollview>()) return sv;
    return nullptr;
}

void ScrollviewDragItem::Start() {
    // Looked up once, replacing any value set before; an item moved later keeps its old container
    // until ScrollView is set again.
    ScrollView = FindScrollView(&GetGameObject());
}

void ScrollviewDragItem::OnPress(bool pressed) {
    if (ScrollView) ScrollView->Press(pressed);
}

// The delta is unused because Drag works out its own step from the touch position.
void ScrollviewDragItem::OnDrag(Vec2 /*delta*/) {
    if (ScrollView) ScrollView->Drag();
}

void ScrollviewDragItem::Describe(engine::TypeBuilder<ScrollviewDragItem>& t) {
    t.Setting("ScrollView", &ScrollviewDragItem::ScrollView);
}

ENGINE_REGISTER(ScrollviewDragItem)
