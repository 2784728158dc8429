/*
 * Runs a hint bubble through opening, waiting and closing with tweens and delayed calls. Show
 * stops whatever is still running, then ShowDialogue widens the strip and schedules HideDialogue,
 * while MoveIn slides the character in. HideDialogue fades the text and the dim, then NarrowStrip
 * shrinks the strip, and Hide deactivates the object and runs the callback. Any new step in this
 * chain must also be cancelled in Show and HideDialogue, or a stale one could act on a newer text.
 */
#include "framework/ui/DialogBox.h"

#include <algorithm>

#include "engine/tween/Tween.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UIRoot.h"
#include "engine/ui/UISprite.h"
#include "framework/ui/DragObject.h"
#include "framework/ui/WidgetTweens.h"

using engine::Tweens;

void DialogBox::SuperAwake() {
    PopupBoxBase::SuperAwake();
    // The adapter lives on the same object and points back here, and HintFace hands it out.
    auto* face = GetGameObject().AddComponent<DialogBoxHint>();
    face->Box = this;
    mHintFace = face;
    MoveIn();
    Popup();
}

void DialogBox::Start() {
    // Replaces the popup base's first frame on purpose: the bubble runs its own show.
    Prepare();
}

// Runs once, from Start or from the first Show, whichever comes first. The mask gets its click
// handler but stays disabled until the strip is fully open.
void DialogBox::Prepare() {
    if (mPrepared) return;
    mPrepared = true;
    if (MaskSprite) MaskSprite->SetAlpha(0);
    if (Mask) {
        Mask->OnClick.Add([this](DragObject* sender) { return OnClickSkip(sender); }, this);
        Mask->SetEnabled(false);
    }
    if (Background) {
        Background->SetAlpha(0);
        Background->SetWidth(kStubWidth);
    }
    if (Label) Label->SetAlpha(0);
    // The first show slides the character in too.
    if (mEntity) {
        // SuperAwake has already started a MoveIn, which would pull the character away from its
        // waiting place.
        Tweens::Kill(&mEntity->GetTransform());
        mEntity->GetTransform().SetLocalPosition(OutPosition());
    }
}

void DialogBox::FitLabel() {
    if (!Label) return;
    // The bubble sits on the bottom-left anchor: the label's x is its distance from the left
    // edge, in the same units as the screen's width times the root's pixel adjustment.
    const float screenUnits = float(engine::Screen::Width()) *
                              engine::UIRoot::GetPixelSizeAdjustment(Label->GetGameObject());
    const float left = Label->GetTransform().LocalPosition().x;
    // With 1280 screen units and the label at 200, the width is 1280 - 200 - 40 = 1040. The stub
    // width is the lower limit on very narrow screens.
    Label->SetWidth(std::max(kStubWidth, int(screenUnits - left) - kLabelRightMargin));
}

void DialogBox::Show(const std::string& content, float hidetime, bool bAutoHide) {
    Prepare();
    // The timer of an earlier show would otherwise close this one too early.
    CancelInvoke(&DialogBox::HideDialogue);
    // A show while closing cancels the close, so its end cannot hide the new text.
    CancelInvoke(&DialogBox::NarrowStrip);
    if (Background) Tweens::Kill(Background.Get());
    if (MaskSprite) Tweens::Kill(MaskSprite.Get());
    if (Label) Tweens::Kill(Label.Get());
    if (mEntity) Tweens::Kill(&mEntity->GetTransform());
    GetGameObject().SetActive(true);
    // This only decides whether a tap may close the bubble; the timer closes it either way. The
    // flag and the text are static, so all bubbles share them.
    bHide = bAutoHide;
    lableContent = content;
    hideTime = hidetime;
    ShowDialogue(lableContent);
    MoveIn();
}

void DialogBox::ShowDialogue(const std::string& talkContent) {
    FitLabel();
    if (Label) Label->SetText(talkContent);
    GetGameObject().SetActive(true);
    if (MaskSprite) fwui::AlphaTo(*MaskSprite, 0.3f, 0.3f);
    if (Background) {
        fwui::AlphaTo(*Background, 0.5f, 0.3f);
        engine::Ref<DialogBox> self(this);
        // The target is wider than the screen: 2780 for a width of 1280. Text and taps wait for
        // the end of this tween.
        fwui::WidthTo(*Background, engine::Screen::Width() + kOpenExtraWidth, 0.6f)
            .SetEase(engine::Ease::InOutBack)
            .OnComplete([self] {
                if (!self) return;
                if (self->Label) fwui::AlphaTo(*self->Label, 1, 0.3f);
                if (self->Mask) self->Mask->SetEnabled(true);
            });
    }
    // The time counts from the start of opening. With 6 s, the strip opens by 0.6 s, the text is
    // fully visible at 0.9 s and closing starts 5.1 s later.
    Invoke(&DialogBox::HideDialogue, hideTime);
}

void DialogBox::MoveIn() {
    if (mEntity)
        Tweens::LocalMove(mEntity->GetTransform(), engine::Vec3(0), 1.0f)
            .SetEase(engine::Ease::Linear);
}

// The call runs when the slide ends; without a character it returns and does not run it.
void DialogBox::MoveOut(ED_Void call) {
    if (!mEntity) return;
    Tweens::LocalMove(mEntity->GetTransform(), OutPosition(), 1.0f)
        .SetEase(engine::Ease::Linear)
        .OnComplete([call] {
            if (call) call();
        });
}

void DialogBox::Popup() {
    GetTransform().SetLocalPosition(engine::Vec3(0));
}

// Reached from the timer or from a tap. The text and dim fade for 0.3 s, then the strip narrows
// for 0.3 s. By then the linear slide of the character has covered 192 of its 320 units.
void DialogBox::HideDialogue() {
    // Nothing is on screen to close.
    if (!GetGameObject().ActiveInHierarchy()) return;
    if (mEntity) Tweens::Kill(&mEntity->GetTransform());
    MoveOut([] {});
    // After a tap the timer is still pending and must not start a second close.
    CancelInvoke(&DialogBox::HideDialogue);
    CancelInvoke(&DialogBox::NarrowStrip);
    if (Background) Tweens::Kill(Background.Get());
    if (MaskSprite) Tweens::Kill(MaskSprite.Get());
    if (Label) Tweens::Kill(Label.Get());
    // Taps during the closing would start it again from the beginning.
    if (Mask) Mask->SetEnabled(false);
    if (MaskSprite) fwui::AlphaTo(*MaskSprite, 0, 0.3f);
    if (Label) fwui::AlphaTo(*Label, 0, 0.3f);
    Invoke(&DialogBox::NarrowStrip, 0.3f);
}

// Without a background there is nothing to narrow, so the bubble hides at once. Otherwise width
// and alpha change together, and the end of the width tween calls Hide.
void DialogBox::NarrowStrip() {
    if (!Background) {
        Hide();
        return;
    }
    engine::Ref<DialogBox> self(this);
    fwui::WidthTo(*Background, kStubWidth, 0.3f)
        .SetEase(engine::Ease::InOutBack)
        .OnComplete([self] {
            if (self) self->Hide();
        });
    fwui::AlphaTo(*Background, 0, 0.3f).SetEase(engine::Ease::Linear);
}

void DialogBox::Hide() {
    if (Background) Background->SetAlpha(1);
    // The dim waits clear: a next show fades it in from nothing instead of flashing it dark.
    if (MaskSprite) MaskSprite->SetAlpha(0);
    GetGameObject().SetActive(false);
    // The bubble is already inactive when the callback runs.
    if (HideDialogCallback) HideDialogCallback();
    CancelInvoke(&DialogBox::HideDialogue);
}

bool DialogBox::OnClickSkip(DragObject* /*sender*/) {
    if (bHide) HideDialogue();
    return false;
}

// The hideTime set here is only a starting value, as each Show overwrites it.
void DialogBox::Describe(engine::TypeBuilder<DialogBox>& t) {
    t.Setting("Label", &DialogBox::Label)
        .Setting("Mask", &DialogBox::Mask)
        .Setting("MaskSprite", &DialogBox::MaskSprite)
        .Setting("Background", &DialogBox::Background)
        .Setting("mEntity", &DialogBox::mEntity)
        .Setting("hideTime", &DialogBox::hideTime)
        .Method("HideDialogue", &DialogBox::HideDialogue)
        .Method("NarrowStrip", &DialogBox::NarrowStrip)
        .Method("MoveIn", &DialogBox::MoveIn)
        .Method("Popup", &DialogBox::Popup);
}

// Forwards to the bubble, with tapToHide becoming its bAutoHide; an empty Box makes this a no-op.
void DialogBoxHint::Show(const std::string& text, float time, bool tapToHide) {
    if (Box) Box->Show(text, time, tapToHide);
}

void DialogBoxHint::Describe(engine::TypeBuilder<DialogBoxHint>& t) {
    t.Setting("Box", &DialogBoxHint::Box);
}

ENGINE_REGISTER(DialogBox)
ENGINE_REGISTER(DialogBoxHint)
