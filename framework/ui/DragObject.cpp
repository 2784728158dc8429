/*
 * Claims one touch for an object and turns its press, drag and release into events and built-in
 * motion. Notices enter through OnPress and the OnDrag methods, are checked against the owner id
 * in mTouchID, and go on to the virtual OnNotify steps, which raise an event and then act. A press
 * must finish running tweens before it saves the local transform, because GoBack later tweens to
 * that saved state. While a go-back runs, mIsGobackEnd is false and drags are refused. Event
 * handlers may destroy the object, so code that continues after an event holds a Ref and tests it
 * first.
 */
#include "framework/ui/DragObject.h"
#include "framework/util/ToolUtils.h"

#include <algorithm>
#include <cfloat>

#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/tween/Tween.h"
#include "engine/ui/UICamera.h"
#include "engine/ui/UIRoot.h"
#include "engine/ui/UIWidget.h"
#include "framework/ui/WudgeToolsExtends.h"

using engine::GameObject;
using engine::Tweens;
using engine::UICamera;
using engine::Vec2;
using engine::Vec3;

namespace {

// Used both as an object name and as a layer name; either one marks a collider as a drag surface.
constexpr const char* kDragSurface = "DragObjectCollider";

// Four zeros are the initial value of mStartRotation and no valid rotation, so they mark "nothing
// saved yet". The exact comparison works because the value is assigned, not computed.
bool IsZeroQuat(const engine::Quat& q) {
    return q.w == 0 && q.x == 0 && q.y == 0 && q.z == 0;
}

// Outside a running touch notice there is no current touch, so the last known position stands in.
Vec2 CurrentScreenPos() {
    if (UICamera::CurrentTouch) return UICamera::CurrentTouch->pos;
    return UICamera::LastTouchPosition;
}

}  // namespace

void DragObject::Awake() {
    GameObject& go = GetGameObject();
    // A collider already on the object is kept, whatever its kind. The choice below depends on the
    // parent at this moment, so an object must sit under its UI root before it wakes to get a
    // widget collider.
    if (!go.GetComponent<engine::Collider>()) {
        if (IsWidget())
            engine::UIWidget::AddWidgetCollider(go);
        else
            go.AddComponent<engine::MeshCollider>()->IsTrigger = false;
    }
    SuperAwake();
}

// The search starts at the parent, so an object without one is not a widget.
bool DragObject::IsWidget() const {
    const GameObject* parent = GetGameObject().Parent();
    return parent && engine::UIRoot::FindInParents(*parent) != nullptr;
}

// Replaces the state GoBack returns to. The values are local, as GoBack uses local tweens, and the
// next accepted press overwrites them.
void DragObject::SetStartTransform(const Vec3& startPos, const engine::Quat& startRotation,
                                   const Vec3& startScale) {
    mStartPos = startPos;
    mStartRotation = startRotation;
    mStartScale = startScale;
}

// ---- notices ----

void DragObject::OnPress(bool pressed) {
    HandlePress(pressed);
}

// Shared by OnPress and OccupyEventFocus. A press counts only while no touch owns the object, so a
// second finger is ignored, and only the owner's release is accepted.
void DragObject::HandlePress(bool pressed) {
    if (!Enabled()) {
        RemoveEventFocus();
        return;
    }
    if (pressed && mTouchID == NoTouchID) {
        mTouchID = UICamera::CurrentTouchId;
        // The order matters: tweens end first so that the saved transform is not one caught
        // halfway, and the save comes before OnNotityPress, whose pop moves the object.
        CompleteAndKillTweens();
        SaveCurrentTransform();
        IncreaseZorder(&GetGameObject(), true);
        OnNotityPress(true);
    } else if (!pressed && mTouchID != NoTouchID && UICamera::CurrentTouchId == mTouchID) {
        engine::Ref<DragObject> self(this);
        OnNotityPress(false);
        if (!self) return;
        OnNotifyClick();
        // A built-in go-back has already cleared the id; this covers a handler that took over the
        // touch end.
        if (self) mTouchID = NoTouchID;
    }
}

void DragObject::OnDragStart() {
    if (mTouchID == NoTouchID || UICamera::CurrentTouchId != mTouchID) return;
    if (!Enabled()) {
        RemoveEventFocus();
        return;
    }
    if (!mIsGobackEnd) return;
    // Ends the press pop before dragging, so the pop does not work against the drag and
    // OnNotifyDragStart reads a settled position.
    CompleteAndKillTweens();
    OnNotifyDragStart();
}

void DragObject::OnDrag(Vec2 delta) {
    if (mTouchID == NoTouchID || UICamera::CurrentTouchId != mTouchID) return;
    if (!Enabled() || !mIsGobackEnd) {
        RemoveEventFocus();
        return;
    }
    const bool widget = IsWidget();
    // A widget uses its own root. A 3D object has none above it, so the first root found through a
    // UI camera supplies the scale.
    engine::UIRoot* root = nullptr;
    if (widget) {
        root = engine::UIRoot::FindInParents(GetGameObject());
    } else {
        for (UICamera* cam : UICamera::List())
            if (cam->EventType == engine::UIEventType::UI) {
                root = engine::UIRoot::FindInParents(cam->GetGameObject());
                if (root) break;
            }
    }
    // Converts screen pixels to UI units: at an adjustment of 1.5, a delta of 10 becomes 15.
    // Without a root the delta stays in pixels.
    const float adjust = root ? root->PixelSizeAdjustment() : 1.0f;
    OnNotifyDrag(delta * adjust, widget);
}

// If the object is disabled or going back, the touch is dropped and OnMoveEnd is not raised.
void DragObject::OnDragEnd() {
    if (mTouchID == NoTouchID || UICamera::CurrentTouchId != mTouchID) return;
    if (Enabled() && mIsGobackEnd)
        OnNotifyDragEnd();
    else
        RemoveEventFocus();
}

// ---- built-in behaviour ----

void DragObject::OnNotityPress(bool isPressed) {
    engine::Ref<DragObject> self(this);
    if (isPressed) {
        // Also records the surface point under the finger, which the first 3D drag step is
        // measured from.
        if (CanDragMove && !IsWidget()) mScaleFactor = CalcGameObjectScaleFactorIn3D();
        // An event that yields no value counts as not handled, so the built-in effect runs.
        const bool handled = OnTouchBegin.Raise(this).value_or(false);
        if (self && !handled && !NoTouchEffect) DoTouchToolEffect();
        return;
    }
    const bool handled = OnTouchEnd.Raise(this).value_or(false);
    if (!self || handled) return;
    engine::Transform& t = GetTransform();
    // Smooth moves are stopped where they are, so the return starts from the visible place instead
    // of jumping to the drag target first. Otherwise the press pop is finished before the return.
    if (!IsSmoothMove) Tweens::Complete(&t);
    Tweens::Kill(&t);
    GoBack(EffectDuration, 0, true);
}

void DragObject::OnNotifyDragStart() {
    const bool widget = IsWidget();
    // Measured again because the finger and the object may have moved since the press; an old
    // reference point would make the first step jump.
    if (CanDragMove && !widget) mScaleFactor = CalcGameObjectScaleFactorIn3D();
    engine::Ref<DragObject> self(this);
    OnMoveBegin.Raise(this);
    if (self && IsSmoothMove)
        mRealPosition = widget ? GetTransform().LocalPosition() : GetTransform().Position();
}

void DragObject::OnNotifyDrag(Vec2 delta, bool is2D) {
    engine::Ref<DragObject> self(this);
    const bool handled = OnMoving.Raise(this, delta).value_or(false);
    if (!self || handled || !CanDragMove) return;
    engine::Transform& t = GetTransform();
    if (is2D) {
        const Vec3 step(delta.x, delta.y, 0);
        if (IsSmoothMove) {
            // Steps add up on the target, not on the lagging object. After two steps of 10 with
            // the object only 4 along, the target is 20; adding to the object's position would
            // give 14.
            mRealPosition += step;
            Tweens::LocalMove(t, mRealPosition, 0.15f);
        } else {
            t.SetLocalPosition(t.LocalPosition() + step);
        }
        return;
    }
    bool hit = false;
    const Vec3 p = CalculateTouchPointInWorld(hit);
    // Off the surface the object waits and the last point is kept, so the next hit covers the
    // whole distance at once.
    if (!hit) return;
    // The built-in 3D move ignores delta and follows the surface point, scaled for the object's
    // distance from the camera.
    const Vec3 move = (p - mDrag3DObjectLastPosInWorld) * mScaleFactor;
    mDrag3DObjectLastPosInWorld = p;
    if (IsSmoothMove) {
        mRealPosition += move;
        Tweens::Move(t, mRealPosition, 0.15f);
    } else {
        t.SetPosition(t.Position() + move);
    }
}

void DragObject::OnNotifyDragEnd() {
    OnMoveEnd.Raise(this);
}

void DragObject::OnNotifyClick() {
    engine::Camera* camera = IsWidget() ? TouchCamera() : engine::Camera::Main();
    // There is no test of distance moved: a drag that ends over the object also counts as a click.
    // Without a camera no click is raised.
    if (camera &&
        ToolUtils::IsScreenPointHitGameObject(CurrentScreenPos(), &GetGameObject(), camera, true))
        OnClick.Raise(this);
}

void DragObject::OnNotifyGoBack() {
    OnGoBack.Raise(this);
}

// Prefers the camera of the notice being handled, then the one for the object's layer. The result
// may be null, and callers check for it.
engine::Camera* DragObject::TouchCamera() const {
    if (UICamera::CurrentCamera) return UICamera::CurrentCamera;
    if (UICamera* cam = UICamera::FindCameraForLayer(GetGameObject().Layer()))
        return cam->GetCamera();
    return nullptr;
}

// Complete comes first because Kill alone would leave the object partway through its motion.
void DragObject::CompleteAndKillTweens() {
    engine::Transform& t = GetTransform();
    Tweens::Complete(&t);
    Tweens::Kill(&t);
}

void DragObject::SaveCurrentTransform() {
    const engine::Transform& t = GetTransform();
    mStartPos = t.LocalPosition();
    mStartRotation = t.LocalRotation();
    mStartScale = t.LocalScale();
}

// Adds the same amount to every widget in the tree, so their order among themselves stays: depths
// 3 and 5 become 4 and 6 by default. The end of GoBack passes false to take the raise of a press
// back.
void DragObject::IncreaseZorder(GameObject* go, bool isPositive) {
    if (!go || TouchIncreaseZorder == 0) return;
    if (auto* w = go->GetComponent<engine::UIWidget>())
        w->SetDepth(w->Depth() + (isPositive ? TouchIncreaseZorder : -TouchIncreaseZorder));
    for (const auto& child : go->Children()) IncreaseZorder(child.get(), isPositive);
}

void DragObject::DoTouchToolEffect() {
    engine::Transform& t = GetTransform();
    // The pop takes half the effect time, 0.15 s by default. Its three tweens run together and are
    // relative, so y rises by 20 and a scale of 1 becomes 1.1. Nothing here undoes it; GoBack
    // does.
    const float d = EffectDuration * 0.5f;
    auto s = Tweens::Sequence();
    s.Append(
         Tweens::LocalMove(t, TouchEffectPositionBy, d).SetRelative().SetEase(TouchEffectEaseType))
        .Join(Tweens::LocalRotate(t, TouchEffectRotationBy, d)
                  .SetRelative()
                  .SetEase(TouchEffectEaseType))
        .Join(Tweens::Scale(t, TouchEffectScaleBy, d).SetRelative().SetEase(TouchEffectEaseType));
}

void DragObject::GoBack(bool isRemoveEf) {
    GoBack(EffectDuration, 0, isRemoveEf);
}

void DragObject::GoBack(float duration, float delay, bool isRemoveEf) {
    CompleteAndKillTweens();
    engine::Transform& t = GetTransform();
    engine::Ref<DragObject> self(this);
    auto s = Tweens::Sequence();
    s.Append(Tweens::LocalMove(t, mStartPos, duration))
        .Join(Tweens::Scale(t, mStartScale, duration));
    // Never pressed: there is no saved rotation to return to.
    if (!IsZeroQuat(mStartRotation))
        s.Join(Tweens::LocalRotateQuaternion(t, mStartRotation, duration));
    // The object may be gone before the sequence ends, hence the Ref. The flag is set before the
    // notice so that OnGoBack handlers already see IsGoback() as true.
    s.SetDelay(delay).OnComplete([self] {
        if (!self) return;
        self->IncreaseZorder(&self->GetGameObject(), false);
        self->mIsGobackEnd = true;
        self->OnNotifyGoBack();
    });
    mIsGobackEnd = false;
    if (isRemoveEf) RemoveEventFocus();
}

// ---- touch focus ----

int DragObject::RemoveEventFocus() {
    engine::MouseOrTouch* rec = UICamera::CurrentTouch;
    if (!rec && mTouchID != NoTouchID) rec = UICamera::GetTouch(mTouchID, true);
    if (rec) {
        rec->dragStarted = false;
        rec->pressed = nullptr;
        rec->dragged = nullptr;
        rec->current = nullptr;
    }
    const int former = mTouchID;
    mTouchID = NoTouchID;
    return former;
}

void DragObject::OccupyEventFocus(int touchID) {
    // Must come before HandlePress, which takes the owner id from CurrentTouchId.
    UICamera::CurrentTouchId = touchID;
    engine::MouseOrTouch* rec = UICamera::GetTouch(touchID, true);
    if (!rec) return;
    HandlePress(true);
    // Movement made before the hand-over is cleared, so this object's drag begins from here with
    // its own start.
    rec->totalDelta = Vec2(0);
    rec->delta = Vec2(0);
    rec->dragStarted = false;
    rec->touchBegan = false;
    rec->pressStarted = true;
    GameObject* go = &GetGameObject();
    rec->pressed = go;
    rec->dragged = go;
    rec->current = go;
    rec->last = go;
}

void DragObject::OccupyEventFocus() {
    if (UICamera::CurrentTouch) OccupyEventFocus(UICamera::CurrentTouch->id);
}

void DragObject::RemoveSelf(const Vec3& offset) {
    // Focus and Enabled go first so that no touch moves the object while it leaves. The move, the
    // fade and the delayed destruction share EffectDuration and so end together.
    RemoveEventFocus();
    SetEnabled(false);
    engine::Transform& t = GetTransform();
    Tweens::LocalMove(t, t.LocalPosition() + offset, EffectDuration).SetEase(engine::Ease::Linear);
    WudgeToolsExtends::FadeOutChildren(&GetGameObject(), EffectDuration, false, true);
    engine::Object::Destroy(&GetGameObject(), EffectDuration);
}

// ---- hit tests ----

Vec3 DragObject::CalcHitPosInWorld() {
    engine::Camera* camera = IsWidget() ? TouchCamera() : engine::Camera::Main();
    if (!camera) return Vec3(0);
    engine::RaycastHit hit;
    if (engine::Physics::Raycast(camera->ScreenPointToRay(CurrentScreenPos()), hit))
        return hit.point;
    // A hit exactly at the origin looks the same as a miss; CalculateTouchPointInWorld reports the
    // difference through isHit.
    return Vec3(0);
}

Vec3 DragObject::CalculateTouchPointInWorld(bool& isHit) {
    isHit = false;
    engine::Camera* camera = engine::Camera::Main();
    if (!camera) return Vec3(0);
    const int surfaceLayer = engine::Layers::NameToLayer(kDragSurface);
    float best = FLT_MAX;
    Vec3 point(0);
    for (const auto& hit :
         engine::Physics::RaycastAll(camera->ScreenPointToRay(CurrentScreenPos()))) {
        if (!hit.collider) continue;
        const GameObject& go = hit.collider->GetGameObject();
        // The dragged object usually lies between the camera and the surface, so its own collider
        // must not count.
        if (&go == &GetGameObject()) continue;
        // A negative layer number means that no such layer exists; then only the name can match.
        if (go.Name() != kDragSurface && (surfaceLayer < 0 || go.Layer() != surfaceLayer)) continue;
        // Keeps the nearest surface without relying on the order of the hits.
        if (hit.distance < best) {
            best = hit.distance;
            point = hit.point;
            isHit = true;
        }
    }
    return point;
}

// Gives how far the object moves per unit of movement on the surface. With the object 5 from the
// camera and the surface point 10 away the factor is 0.5, so 2 along the surface moves the object
// 1 and it keeps pace with the finger on screen. The factor is capped at 1. Without a surface it
// is 0, which holds the object still until the next measurement.
float DragObject::CalcGameObjectScaleFactorIn3D() {
    bool hit = false;
    mDrag3DObjectLastPosInWorld = CalculateTouchPointInWorld(hit);
    if (!hit) return 0;
    // A hit implies that the main camera exists, so no null check is needed.
    engine::Camera* camera = engine::Camera::Main();
    const Vec3 cam = camera->GetTransform().Position();
    const float toSurface = glm::length(cam - mDrag3DObjectLastPosInWorld);
    if (toSurface <= 0) return 1;
    return std::min(1.0f, glm::length(GetTransform().Position() - cam) / toSurface);
}

void DragObject::Describe(engine::TypeBuilder<DragObject>& t) {
    std::vector<std::pair<std::string, engine::Ease>> eases;
    // Collects names from 0 until one is missing, so Ease values must be numbered without gaps.
    for (int i = 0;; ++i) {
        const char* name = engine::EaseName(static_cast<engine::Ease>(i));
        if (!name) break;
        eases.emplace_back(name, static_cast<engine::Ease>(i));
    }
    t.Setting("TouchEffectPositionBy", &DragObject::TouchEffectPositionBy)
        .Setting("TouchEffectScaleBy", &DragObject::TouchEffectScaleBy)
        .Setting("TouchEffectRotationBy", &DragObject::TouchEffectRotationBy)
        .Setting("EffectDuration", &DragObject::EffectDuration)
        .Setting("TouchIncreaseZorder", &DragObject::TouchIncreaseZorder)
        .Setting("CanDragMove", &DragObject::CanDragMove)
        .Setting("NoTouchEffect", &DragObject::NoTouchEffect)
        .Enum("TouchEffectEaseType", &DragObject::TouchEffectEaseType, std::move(eases))
        .Setting("Tag", &DragObject::Tag)
        .Setting("IsSmoothMove", &DragObject::IsSmoothMove)
        .Setting("TagGo", &DragObject::TagGo)
        .Method("SaveCurrentTransform", &DragObject::SaveCurrentTransform)
        .Method("DoTouchToolEffect", &DragObject::DoTouchToolEffect)
        .Method("GoBack", static_cast<void (DragObject::*)(bool)>(&DragObject::GoBack));
}

ENGINE_REGISTER(DragObject)
