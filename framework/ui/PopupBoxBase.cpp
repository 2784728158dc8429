#include "framework/ui/PopupBoxBase.h"

#include "engine/physics/Physics.h"
#include "engine/tween/Tween.h"
#include "engine/ui/UISprite.h"
#include "engine/ui/UITools.h"
#include "framework/ui/UiServices.h"
#include "framework/ui/WidgetTweens.h"

using engine::GameObject;
using engine::Tweens;

namespace {

GameObject* DirectChild(const GameObject& parent, std::string_view name) {
    for (const auto& c : parent.Children())
        if (c->Name() == name) return c.get();
    return nullptr;
}

}  // namespace

void PopupBoxBase::Awake() {
    SuperAwake();
}

void PopupBoxBase::Start() {
    SuperStart();
}

void PopupBoxBase::OnDestroy() {
    SetCountedShown(false);
    SuperOnDestroy();
}

void PopupBoxBase::SuperAwake() {
    GameObject& self = GetGameObject();
    mContent = DirectChild(self, "content");
    if (!mContent) engine::Log::Error("Need a content in the gameobject!");
    GameObject* mask = DirectChild(self, "mask");
    mMask = mask ? mask->GetComponent<engine::UISprite>() : nullptr;
    if (!mMask) engine::Log::Error("Need a mask in the gameobject!");
    self.SetActive(false);

    // Full-screen blocker above the page; on only while the content pops in or out.
    GameObject* blocker = engine::UITools::AddChild(self, "PopupMenu Event Mask");
    auto* widget = blocker->AddComponent<engine::UIWidget>();
    auto* box = blocker->AddComponent<engine::BoxCollider>();
    box->Size = engine::Vec3(9999, 9999, 0);
    widget->SetDepth(999);
    blocker->SetActive(false);
    mEventMask = widget;
}

void PopupBoxBase::Show(float delay, EventPopupBoxBase onshowed) {
    OnBeginShow();
    // A show during a pop-out takes over: the pop-out must not deactivate us later.
    ++mHideSerial;
    if (mHiding) {
        mHiding = false;
        mOnHide = nullptr;
    }
    // The pop-in starts from the content's scale as its rest scale: a show that interrupts
    // a pop (in or out) must not take a half or swollen size for it.
    if (mContent) {
        Tweens::Kill(&mContent->GetTransform());
        mContent->GetTransform().SetLocalScale(engine::Vec3(1));
    }
    GetGameObject().SetActive(true);
    if (mContent) mContent->SetActive(false);
    if (mEventMask) mEventMask->GetGameObject().SetActive(true);
    mOnShowed = std::move(onshowed);
    if (mMask) {
        mMask->SetAlpha(0);
        Tweens::Kill(mMask.Get());
    }
    CancelInvoke(&PopupBoxBase::DoShow);
    if (delay > 0)
        Invoke(&PopupBoxBase::DoShow, delay);
    else
        DoShow();
}

void PopupBoxBase::DoShow() {
    if (mMask) fwui::AlphaTo(*mMask, mMaskAlpha, 3.0f);
    if (mContent) mContent->SetActive(true);
    if (mEventMask) mEventMask->GetGameObject().SetActive(true);
    engine::Ref<PopupBoxBase> self(this);
    auto showed = [self](GameObject*) {
        if (!self) return;
        if (self->mOnShowed) {
            // The callback may show or hide us again; run the copy it cannot replace.
            auto cb = self->mOnShowed;
            cb();
        }
        if (self) self->OnShowedOver();
    };
    // Without a content there is nothing to animate; finishing at once keeps the blocker
    // from staying up for good.
    if (!mContent) {
        showed(nullptr);
        return;
    }
    ActionEvent::ActionShowDialog(mContent.Get(), mPopType, showed);
}

void PopupBoxBase::Hide(EventPopupBoxBase onhide, bool autoDestroy) {
    if (mHiding) {
        // Already popping out: keep that animation, run both callbacks at its end.
        auto first = std::move(mOnHide);
        mOnHide = [first, onhide] {
            if (first) first();
            if (onhide) onhide();
        };
        mHideDestroys = mHideDestroys || autoDestroy;
        return;
    }
    CancelInvoke(&PopupBoxBase::DoShow);
    if (!GetGameObject().ActiveInHierarchy()) {
        // Nothing on screen to animate.
        SetCountedShown(false);
        if (onhide) onhide();
        OnHidedOver();
        if (autoDestroy) engine::Object::Destroy(&GetGameObject());
        return;
    }
    OnBeginHide();
    mOnHide = std::move(onhide);
    mHiding = true;
    mHideDestroys = autoDestroy;
    if (mMask) {
        Tweens::Kill(mMask.Get());
        fwui::AlphaTo(*mMask, 0, 0.3f);
    }
    if (mEventMask) mEventMask->GetGameObject().SetActive(true);
    const int serial = ++mHideSerial;
    engine::Ref<PopupBoxBase> self(this);
    ActionEvent::ActionHideDialog(mContent.Get(), mPopType, [self, serial](GameObject*) {
        if (!self || self->mHideSerial != serial) return;
        self->FinishHide();
    });
    if (!mContent) FinishHide();
}

void PopupBoxBase::FinishHide() {
    engine::Ref<PopupBoxBase> self(this);
    mHiding = false;
    const bool destroy = mHideDestroys;
    const int serial = mHideSerial;
    if (auto cb = std::move(mOnHide)) cb();
    // The callback may have shown or hidden us again; that newer call owns the popup now.
    if (!self || mHideSerial != serial) return;
    if (mContent) mContent->GetTransform().SetLocalScale(engine::Vec3(1));
    GetGameObject().SetActive(false);
    SetCountedShown(false);
    OnHidedOver();
    if (destroy) engine::Object::Destroy(&GetGameObject());
}

void PopupBoxBase::OnShowedOver() {
    if (mEventMask) mEventMask->GetGameObject().SetActive(false);
    SetCountedShown(true);
}

void PopupBoxBase::OnHidedOver() {
    if (mEventMask) mEventMask->GetGameObject().SetActive(false);
}

void PopupBoxBase::OnBeginShow() {
    UiServices::PlaySoundEffect("Common:popup");
}

void PopupBoxBase::OnBeginHide() {
    UiServices::PlaySoundEffect("Common:close");
}

void PopupBoxBase::SetCountedShown(bool shown) {
    if (shown == mCountedShown) return;
    mCountedShown = shown;
    sShownCount += shown ? 1 : -1;
}

void PopupBoxBase::Describe(engine::TypeBuilder<PopupBoxBase>& t) {
    t.Setting("mMaskAlpha", &PopupBoxBase::mMaskAlpha)
        .Enum("mPopType", &PopupBoxBase::mPopType,
              {{"Scale", ActionEvent::DialogAnimationType::Scale},
               {"ScaleEaseBack", ActionEvent::DialogAnimationType::ScaleEaseBack}})
        .Method("DoShow", &PopupBoxBase::DoShow);
}

ENGINE_REGISTER(PopupBoxBase)
