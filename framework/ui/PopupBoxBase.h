#pragma once
// Base of every popup: a template with a "content" child (what pops) and a "mask" sprite
// (the dim layer). Hidden once created; Show dims and pops the content in, Hide fades and
// pops it away, then deactivates (or destroys) the popup. While popping in or out, the
// popup's own full-screen blocker swallows every touch.
#include <functional>

#include "engine/core/Core.h"
#include "framework/ui/ActionEvent.h"

namespace engine {
class UISprite;
class UIWidget;
}  // namespace engine

class PopupBoxBase : public engine::Component {
    ENGINE_COMPONENT(PopupBoxBase, engine::Component)
public:
    using EventPopupBoxBase = std::function<void()>;

    // Not virtual: every popup opens the same way. delay > 0 keeps the popup active and
    // blocking, content hidden, until the pop-in starts.
    void Show(float delay, EventPopupBoxBase onshowed);
    void Show(float delay = 0) { Show(delay, nullptr); }
    virtual void Hide(EventPopupBoxBase onhide, bool autoDestroy);
    virtual void DoShow();

    // Popups fully shown right now, over the whole process.
    static int ShownCount() { return sShownCount; }
    bool IsShown() const { return mCountedShown; }
    bool IsHiding() const { return mHiding; }

    engine::GameObject* Content() const { return mContent.Get(); }
    engine::UISprite* MaskSprite() const { return mMask.Get(); }
    engine::UIWidget* EventMask() const { return mEventMask.Get(); }

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    static void Describe(engine::TypeBuilder<PopupBoxBase>& t);

protected:
    virtual void SuperAwake();
    virtual void SuperStart() {}
    virtual void SuperOnDestroy() {}
    virtual void OnShowedOver();
    virtual void OnHidedOver();
    virtual void OnBeginShow();
    virtual void OnBeginHide();

    engine::Ref<engine::GameObject> mContent;
    engine::Ref<engine::UISprite> mMask;
    engine::Ref<engine::UIWidget> mEventMask;
    EventPopupBoxBase mOnShowed;
    EventPopupBoxBase mOnHide;
    ActionEvent::DialogAnimationType mPopType = ActionEvent::DialogAnimationType::ScaleEaseBack;
    float mMaskAlpha = 0.4f;

private:
    void SetCountedShown(bool shown);
    void FinishHide();
    static inline int sShownCount = 0;
    bool mCountedShown = false;
    bool mHiding = false;
    bool mHideDestroys = false;
    int mHideSerial = 0;  // a newer Show makes an older hide's completion stale
};
