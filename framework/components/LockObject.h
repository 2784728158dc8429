#pragma once
// A badge laid over an item that takes the item's touches: a tap (on press or on release)
// or a swipe in one direction triggers it. While locked it shows the get-free badge or the
// lock badge; once the item is unlocked for free it removes itself with a small burst.
#include <string>

#include "engine/core/Core.h"
#include "framework/components/DirtyObject.h"
#include "framework/util/Delegates.h"

class DragObject;

class LockObject : public DirtyObject {
    ENGINE_COMPONENT(LockObject, DirtyObject)
public:
    enum class TriggerMode { Touch, TouchUp };
    enum class TriggerDirection { None, Left, Right, Up };
    enum class State { Unlocked, WaitUnLock, WaitGetFree };

    // When set, a trigger only calls it.
    ED_Void OnTrigger;
    TriggerMode TMode = TriggerMode::Touch;
    TriggerDirection TDirection = TriggerDirection::None;
    float TForce = 100;  // UI units
    bool NeedGetFree = true;
    // The item's key for the free unlock; a key the ad gates report unlocked unlocks it.
    std::string GetFreeKey;
    engine::Ref<engine::GameObject> GetFreeObj;
    engine::Ref<engine::GameObject> LockObj;
    // The item has been unlocked for free.
    bool bRewardVideo = false;

    State CurState() const { return mCurState; }
    DragObject* GetDragObject() const { return mDragObject.Get(); }

    void Trigger();
    void ReleaseScrollViewPress();
    bool OnTouchObjBegin(DragObject* sender);
    bool OnObjMoving(DragObject* sender, engine::Vec2 delta);
    bool OnTouchObjEnd(DragObject* sender);
    // A rewarded free unlock that ended: with a reward for this badge's key it unlocks.
    void OnNotifyGetFreeVideoClose(const std::string& getFreeLockKey, int rewarded);

    void Start() override;
    void OnDestroy() override;

    void Refresh() override;

    static void Describe(engine::TypeBuilder<LockObject>& t);

private:
    static engine::Vec2 TouchPosition();

    engine::Ref<DragObject> mDragObject;
    engine::Vec2 mTouchPos{0};
    State mCurState = State::Unlocked;
    bool mIsMoved = false;
    bool mIsFirstDo = true;
};
