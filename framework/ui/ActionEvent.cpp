/*
 * Shows and hides a popup object by animating its transform's scale. ActionEvent and BaseAction
 * both forward to PopIn and PopOut, which take the scale they find as the rest scale and build
 * either one eased tween or a short sequence. Both end in a finish lambda that holds a Ref, so an
 * object destroyed during the animation gets no callback.
 */
#include "framework/ui/ActionEvent.h"

#include "engine/tween/Tween.h"

using engine::Ease;
using engine::Tweens;

namespace {

// The small start scale is set before go is activated, so an inactive popup does not appear at
// full size first. A null go returns at once, without calling done.
void PopIn(engine::GameObject* go, bool easeBack,
           const ActionEvent::OnActionDialogCompleteDelegate& done) {
    if (!go) return;
    engine::Transform& t = go->GetTransform();
    // Stops a running tween before the scale is read, so nothing else writes to it afterwards.
    Tweens::Kill(&t);
    const engine::Vec3 rest = t.LocalScale();
    t.SetLocalScale(rest * 0.3f);
    engine::Ref<engine::GameObject> ref(go);
    auto finish = [ref, done] {
        if (done && ref) done(ref.Get());
    };
    if (easeBack) {
        Tweens::Scale(t, rest, 0.6f).SetEase(Ease::OutBack).OnComplete(finish);
    } else {
        auto s = Tweens::Sequence();
        // With a rest scale of 1 this runs 0.3, 1.2, 0.8, 1 and takes 0.4 s. SetTarget gives the
        // sequence the key that Kill(&t) looks for.
        s.Append(Tweens::Scale(t, rest * 1.2f, 0.2f))
            .Append(Tweens::Scale(t, rest * 0.8f, 0.1f))
            .Append(Tweens::Scale(t, rest, 0.1f))
            .SetTarget(&t)
            .OnComplete(finish);
    }
    if (!go->ActiveSelf()) go->SetActive(true);
}

void PopOut(engine::GameObject* go, bool easeBack,
            const ActionEvent::OnActionDialogCompleteDelegate& done) {
    if (!go) return;
    engine::Transform& t = go->GetTransform();
    Tweens::Kill(&t);
    const engine::Vec3 rest = t.LocalScale();
    engine::Ref<engine::GameObject> ref(go);
    auto finish = [ref, done] {
        // The object is already inactive when done runs, so the callback may show it again.
        if (!ref) return;
        ref->SetActive(false);
        if (done) done(ref.Get());
    };
    if (easeBack) {
        Tweens::Scale(t, rest * 0.1f, 0.4f).SetEase(Ease::InBack).OnComplete(finish);
    } else {
        auto s = Tweens::Sequence();
        s.Append(Tweens::Scale(t, rest * 1.3f, 0.2f))
            .Append(Tweens::Scale(t, rest * 0.1f, 0.2f))
            .SetTarget(&t)
            .OnComplete(finish);
    }
}

}  // namespace

void ActionEvent::ActionShowDialog(engine::GameObject* go, DialogAnimationType type,
                                   OnActionDialogCompleteDelegate onCompleteCallback) {
    PopIn(go, type == DialogAnimationType::ScaleEaseBack, onCompleteCallback);
}

void ActionEvent::ActionHideDialog(engine::GameObject* go, DialogAnimationType type,
                                   OnActionDialogCompleteDelegate onCompleteCallback) {
    PopOut(go, type == DialogAnimationType::ScaleEaseBack, onCompleteCallback);
}

void BaseAction::ActionShowDialog(engine::GameObject* go, DialogAnimationType type,
                                  OnActionDialogCompleteDelegate onCompleteCallback) {
    PopIn(go, type == DialogAnimationType::ScaleEaseBack, onCompleteCallback);
}

void BaseAction::ActionHideDialog(engine::GameObject* go, DialogAnimationType type,
                                  OnActionDialogCompleteDelegate onCompleteCallback) {
    PopOut(go, type == DialogAnimationType::ScaleEaseBack, onCompleteCallback);
}
