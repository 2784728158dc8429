#pragma once
// The one touch component: on a widget or a 3D object it claims a single touch, plays a
// short press pop, raises the widget tree's depth while held, follows the finger (UI units
// for a widget, drag surfaces for a 3D object), tweens back on release and reports a click
// when the finger is released still over the object.
//
// Every event returns a flag; with several handlers the last one counts. True from
// OnTouchBegin skips the press pop, from OnTouchEnd the go-back and the release of the
// touch, from OnMoving this step's move. The others' values are ignored.
#include <climits>

#include "engine/core/Core.h"
#include "engine/tween/Ease.h"

namespace engine {
class Camera;
}

// The touch id meaning "no touch owns this object".
inline constexpr int NoTouchID = INT_MIN;

class DragObject : public engine::Component {
    ENGINE_COMPONENT(DragObject, engine::Component)
public:
    using EventTouchBegin = engine::Event<bool(DragObject*)>;
    using EventTouchEnd = engine::Event<bool(DragObject*)>;
    using EventMoveBegin = engine::Event<bool(DragObject*)>;
    using EventMoving = engine::Event<bool(DragObject*, engine::Vec2)>;
    using EventMoveEnd = engine::Event<bool(DragObject*)>;
    using EventGoBack = engine::Event<bool(DragObject*)>;
    using EventClick = engine::Event<bool(DragObject*)>;

    engine::Vec3 TouchEffectPositionBy{0, 20, 0};
    engine::Vec3 TouchEffectScaleBy{0.1f, 0.1f, 0};
    engine::Vec3 TouchEffectRotationBy{0, 0, 15};
    float EffectDuration = 0.3f;
    int TouchIncreaseZorder = 1;
    bool CanDragMove = true;
    bool NoTouchEffect = false;
    engine::Ease TouchEffectEaseType = engine::Ease::Linear;
    int Tag = 0;
    bool IsSmoothMove = false;
    engine::Ref<engine::GameObject> TagGo;

    EventTouchBegin OnTouchBegin;
    EventTouchEnd OnTouchEnd;
    EventMoveBegin OnMoveBegin;
    EventMoving OnMoving;
    EventMoveEnd OnMoveEnd;
    EventGoBack OnGoBack;
    EventClick OnClick;

    const engine::Vec3& StartPos() const { return mStartPos; }
    void SetStartPos(const engine::Vec3& p) { mStartPos = p; }
    const engine::Quat& StartRotation() const { return mStartRotation; }
    void SetStartRotation(const engine::Quat& q) { mStartRotation = q; }
    const engine::Vec3& StartScale() const { return mStartScale; }
    void SetStartScale(const engine::Vec3& s) { mStartScale = s; }
    void SetStartTransform(const engine::Vec3& startPos, const engine::Quat& startRotation,
                           const engine::Vec3& startScale);
    void SetRealPos(const engine::Vec3& pos) { mRealPosition = pos; }
    int TouchID() const { return mTouchID; }

    void GoBack(bool isRemoveEf);
    void GoBack(float duration, float delay, bool isRemoveEf);
    // Forgets this object as the target of its touch; returns the former owner id.
    int RemoveEventFocus();
    // Makes this object the pressed and dragged target of a running touch.
    void OccupyEventFocus(int touchID);
    void OccupyEventFocus();
    void RemoveSelf() { RemoveSelf(engine::Vec3(0)); }
    void RemoveSelf(const engine::Vec3& offset);
    // True while no go-back runs.
    bool IsGoback() const { return mIsGobackEnd; }
    // First physics hit under the current touch, zero when nothing is hit.
    engine::Vec3 CalcHitPosInWorld();
    // Widget when a UI root lies above the parent; checked anew at every use.
    bool IsWidget() const;

    void SaveCurrentTransform();
    void IncreaseZorder(engine::GameObject* go, bool isPositive);
    float CalcGameObjectScaleFactorIn3D();
    void DoTouchToolEffect();
    engine::Vec3 CalculateTouchPointInWorld(bool& isHit);

    // Notices from the widget kit.
    void Awake() override;
    void OnPress(bool pressed) override;
    void OnDragStart() override;
    void OnDrag(engine::Vec2 delta) override;
    void OnDragEnd() override;

    static void Describe(engine::TypeBuilder<DragObject>& t);

protected:
    virtual void SuperAwake() {}
    virtual void OnNotityPress(bool isPressed);
    virtual void OnNotifyDragStart();
    virtual void OnNotifyDrag(engine::Vec2 delta, bool is2D);
    virtual void OnNotifyDragEnd();
    virtual void OnNotifyClick();
    virtual void OnNotifyGoBack();

private:
    void HandlePress(bool pressed);
    void CompleteAndKillTweens();
    engine::Camera* TouchCamera() const;

    engine::Vec3 mStartPos{0};
    engine::Quat mStartRotation{0, 0, 0, 0};
    engine::Vec3 mStartScale{1};
    int mTouchID = NoTouchID;
    bool mIsGobackEnd = true;
    engine::Vec3 mDrag3DObjectLastPosInWorld{0};
    float mScaleFactor = 1;
    engine::Vec3 mRealPosition{0};
};
