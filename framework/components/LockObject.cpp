/*
 * Connects touch callbacks of a drag object to an unlock state that Refresh works out anew each
 * time. Start registers the callbacks; a tap or swipe ends in Trigger, which runs the owner's
 * handler or asks for a reward ad. When a reward video closes, the notice may set bRewardVideo and
 * marks the badge dirty, and the following Refresh picks the state and shows the matching badge or
 * destroys the object.
 */
#include "framework/components/LockObject.h"

#include "engine/fx/ParticleSystem.h"
#include "engine/ui/UICamera.h"
#include "engine/ui/UIScrollView.h"
#include "framework/media/Common.h"
#include "framework/ui/DragObject.h"
#include "framework/util/ToolUtils.h"

using namespace engine;

void LockObject::Start() {
    DragObject* drag = GetComponent<DragObject>();
    if (!drag) drag = GetGameObject().AddComponent<DragObject>();
    drag->CanDragMove = false;
    drag->TouchEffectPositionBy = Vec3(0);
    drag->TouchEffectRotationBy = Vec3(0);
    drag->TouchEffectScaleBy = Vec3(0.03f);
    // All callbacks are added with this badge as owner, the handle by which OnDestroy takes them
    // off again.
    drag->OnTouchBegin.Add([this](DragObject* s) { return OnTouchObjBegin(s); }, this);
    drag->OnTouchEnd.Add([this](DragObject* s) { return OnTouchObjEnd(s); }, this);
    drag->OnMoving.Add([this](DragObject* s, Vec2 d) { return OnObjMoving(s, d); }, this);
    mDragObject = drag;
    ToolUtils::OnGetFreeRewardVideoClose.Add(
        [this](const std::string& key, int rewarded) { OnNotifyGetFreeVideoClose(key, rewarded); },
        this);
    // Polls every two seconds: Refresh asks again whether the key is unlocked, so an unlock made
    // elsewhere shows up without a notice.
    InvokeRepeating(&DirtyObject::Dirty, 2.0f, 2.0f);
}

void LockObject::OnDestroy() {
    // This event is static and outlives the badge, while its handler captures this; left
    // registered, it would call into a destroyed object.
    ToolUtils::OnGetFreeRewardVideoClose.RemoveOwner(this);
    if (mDragObject) {
        mDragObject->OnTouchBegin.RemoveOwner(this);
        mDragObject->OnTouchEnd.RemoveOwner(this);
        mDragObject->OnMoving.RemoveOwner(this);
    }
}

void LockObject::Refresh() {
    if (GetFreeObj) GetFreeObj->SetActive(false);
    if (LockObj) LockObj->SetActive(false);
    // Only ever raises the flag, so a reward already noted is kept even if the key is not reported
    // as unlocked.
    if (!GetFreeKey.empty() && ToolUtils::IsGetFreeUnlocked(GetFreeKey)) bRewardVideo = true;
    // Comes before the reward check: a badge with NeedGetFree off stays locked whatever
    // bRewardVideo says.
    if (!NeedGetFree) {
        mCurState = State::WaitUnLock;
        if (LockObj) LockObj->SetActive(true);
    } else if (!bRewardVideo) {
        mCurState = State::WaitGetFree;
        if (GetFreeObj) GetFreeObj->SetActive(true);
    } else {
        mCurState = State::Unlocked;
        // An item found unlocked at the first draw loses its badge without a burst; the burst is
        // for unlocks that happen while the badge is on show.
        if (!mIsFirstDo) {
            // Shown at the badge but kept by its parent: the badge goes now.
            if (ParticleSystem* fx = Common::ShowParticles("Unlock", &GetGameObject(), 2.0f)) {
                // The system may sit deep inside the effect, so the loop climbs to the object
                // directly below the badge and the whole branch moves, not just a part of it.
                GameObject* root = &fx->GetGameObject();
                while (root->Parent() && root->Parent() != &GetGameObject()) root = root->Parent();
                root->GetTransform().SetParent(GetGameObject().GetTransform().Parent(), true);
            }
        }
        Object::Destroy(&GetGameObject());
    }
    mIsFirstDo = false;
}

Vec2 LockObject::TouchPosition() {
    return UICamera::CurrentTouch ? UICamera::CurrentTouch->pos : UICamera::LastTouchPosition;
}

bool LockObject::OnTouchObjBegin(DragObject* sender) {
    mTouchPos = TouchPosition();
    mIsMoved = false;
    // Touch mode fires on the press itself and gives up the event focus; TouchUp waits for
    // OnTouchObjEnd.
    if (TMode == TriggerMode::Touch) {
        Trigger();
        if (sender) sender->RemoveEventFocus();
        return true;
    }
    return false;
}

bool LockObject::OnObjMoving(DragObject* sender, Vec2 /*delta*/) {
    // Set by any movement, even with no swipe direction, so a release after a move does not count
    // as a tap.
    mIsMoved = true;
    if (TDirection == TriggerDirection::None) return false;
    // Measured from the press point, not from the last move, so slow swipes add up. With TForce
    // 100 and Left, an x offset of -120 passes and exactly -100 does not.
    const Vec2 offset = ToolUtils::Pixel2Wudge(TouchPosition() - mTouchPos);
    bool passed = false;
    switch (TDirection) {
        case TriggerDirection::Left:
            passed = offset.x < -TForce;
            break;
        case TriggerDirection::Right:
            passed = offset.x > TForce;
            break;
        case TriggerDirection::Up:
            passed = offset.y > TForce;
            break;
        case TriggerDirection::None:
            break;
    }
    if (!passed) return false;
    Trigger();
    ReleaseScrollViewPress();
    if (sender) sender->GoBack(true);
    return true;
}

bool LockObject::OnTouchObjEnd(DragObject* /*sender*/) {
    if (!mIsMoved) Trigger();
    return false;
}

void LockObject::ReleaseScrollViewPress() {
    if (auto* scroll = GetGameObject().GetComponentInParent<UIScrollView>()) scroll->Press(false);
}

void LockObject::Trigger() {
    // A handler replaces the default action entirely. Without one, only WaitGetFree reacts; a
    // trigger in WaitUnLock does nothing.
    if (OnTrigger) {
        OnTrigger();
        return;
    }
    if (mCurState == State::WaitGetFree) ToolUtils::ShowAdReward();
}

void LockObject::OnNotifyGetFreeVideoClose(const std::string& getFreeLockKey, int rewarded) {
    // Every badge hears every closed video, so the key must match, and an empty key never does.
    // The redraw is asked for either way.
    if (rewarded > 0 && !GetFreeKey.empty() && getFreeLockKey == GetFreeKey) bRewardVideo = true;
    Dirty();
}

void LockObject::Describe(TypeBuilder<LockObject>& t) {
    t.Enum("TMode", &LockObject::TMode,
           {{"Touch", TriggerMode::Touch}, {"TouchUp", TriggerMode::TouchUp}})
        .Enum("TDirection", &LockObject::TDirection,
              {{"None", TriggerDirection::None},
               {"Left", TriggerDirection::Left},
               {"Right", TriggerDirection::Right},
               {"Up", TriggerDirection::Up}})
        .Setting("TForce", &LockObject::TForce)
        .Setting("NeedGetFree", &LockObject::NeedGetFree)
        .Setting("GetFreeKey", &LockObject::GetFreeKey)
        .Setting("GetFreeObj", &LockObject::GetFreeObj)
        .Setting("LockObj", &LockObject::LockObj)
        .Method("Trigger", &LockObject::Trigger);
}

ENGINE_REGISTER(LockObject)
