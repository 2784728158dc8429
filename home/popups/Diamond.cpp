/*
 * Saves each change of the count at once and lets the number on screen catch up later. Plus and
 * Minus write the new count, and Fly sends off a copy of the label whose end calls
 * RefreshArrowCount. That hands the saved count to the JumpyNumber added by Start, so the number
 * can follow only after Start has run with a label.
 */
#include "home/popups/Diamond.h"

#include <algorithm>
#include <climits>

#include "engine/scene/SceneModule.h"
#include "engine/tween/Tween.h"
#include "engine/ui/UI.h"
#include "framework/components/SceneComponents.h"
#include "framework/ui/WidgetTweens.h"
#include "game_model/UserData.h"

ENGINE_REGISTER(Diamond)

using engine::Tweens;
using engine::Vec3;

namespace {

// Held between zero and the int limit: a spend past the count saves zero, never a debt.
int Clamped(long long v) {
    return int(std::clamp<long long>(v, 0, INT_MAX));
}

void SaveCount(long long v) {
    game_model::UserData::Instance().SetInt(Diamond::kSaveKey, Clamped(v));
}

}  // namespace

void Diamond::Describe(engine::TypeBuilder<Diamond>& t) {
    t.Setting("mDiamondCountLabel", &Diamond::mDiamondCountLabel)
        .Setting("Content", &Diamond::Content);
}

// A count never saved reads as zero, and so does a negative one.
int Diamond::GetDiamondCount() {
    return std::max(0, game_model::UserData::Instance().GetInt(kSaveKey, 0));
}

void Diamond::Start() {
    const int n = GetDiamondCount();
    if (!mDiamondCountLabel) return;
    mDiamondCountLabel->SetText(std::to_string(n));
    mJumpNumber = mDiamondCountLabel->GetGameObject().AddComponent<JumpyNumber>();
    mJumpNumber->ResultValue = n;
    // Current and target value start equal, so the number does not count up when the scene opens.
    mJumpNumber->SetCurValue(n);
    mJumpNumber->JumpyFactor = 0.3f;
    mJumpNumber->TickTime = 0.03f;
}

void Diamond::RefreshArrowCount() {
    // Reads the save instead of adding an amount, so several labels in flight still end on the
    // right total.
    if (mJumpNumber) mJumpNumber->ResultValue = GetDiamondCount();
}

void Diamond::Plus(int count) {
    Fly("+" + std::to_string(count), engine::Color(1, 1, 1, 1));
    // Widened before adding, so a count near the int limit is clamped instead of overflowing.
    SaveCount(static_cast<long long>(GetDiamondCount()) + count);
}

void Diamond::Minus(int count) {
    Fly("-" + std::to_string(count), engine::Color(1, 0, 0, 1));
    // The label shows the amount asked for, the save what is left: with 5 saved, Minus(8) flies
    // "-8" and stores 0.
    SaveCount(static_cast<long long>(GetDiamondCount()) - count);
}

void Diamond::Fly(const std::string& text, const engine::Color& colour) {
    if (!mDiamondCountLabel) return;
    engine::GameObject& src = mDiamondCountLabel->GetGameObject();
    engine::GameObject* go = engine::Instantiate(src, src.GetTransform().Parent());
    if (go == nullptr) return;
    // The copy brings the counter along, which must go at once or it could write its own number
    // over the text.
    if (auto* j = go->GetComponent<JumpyNumber>()) engine::Object::DestroyImmediate(j);
    engine::Transform& t = go->GetTransform();
    t.SetLocalPosition(src.GetTransform().LocalPosition());
    t.SetLocalRotation(src.GetTransform().LocalRotation());
    t.SetLocalScale(Vec3(0.01f));
    auto* label = go->GetComponent<engine::UILabel>();
    if (label == nullptr) {
        engine::Object::Destroy(go);
        return;
    }
    label->SetText(text);
    label->SetColor(colour);
    label->SetAlpha(0.01f);
    engine::Ref<Diamond> self(this);
    engine::Ref<engine::UILabel> ref(label);
    Tweens::Scale(t, Vec3(1), 0.15f);
    // The label appears in 0.15 seconds, then rises 30 units and doubles in size for 0.3. The fade
    // waits 0.1 and takes 0.2, so both end together.
    fwui::AlphaTo(*label, 1, 0.15f).OnComplete([self, ref] {
        if (!ref) return;
        engine::Transform& lt = ref->GetTransform();
        Tweens::LocalMove(lt, lt.LocalPosition() + Vec3(0, 30, 0), 0.3f);
        Tweens::Scale(lt, Vec3(2), 0.3f);
        fwui::AlphaTo(*ref, 0, 0.2f).SetDelay(0.1f).OnComplete([self, ref] {
            // Tested apart from the label, so the copy is destroyed even when the counter has
            // gone.
            if (self) self->RefreshArrowCount();
            if (ref) engine::Object::Destroy(&ref->GetGameObject());
        });
    });
}

void Diamond::Shake() {
    if (!Content) return;
    engine::Transform& t = Content->GetTransform();
    // Ends an earlier shake, so repeated calls do not pile up endless loops on the same transform.
    // SetTarget below lets this call find the sequence.
    Tweens::Kill(&t);
    Tweens::Sequence()
        .Append(Tweens::Scale(t, Vec3(1.2f), 0.1f))
        .Append(Tweens::Scale(t, Vec3(1), 0.1f))
        .Append(Tweens::Scale(t, Vec3(1.1f), 0.1f))
        .Append(Tweens::Scale(t, Vec3(1), 0.1f))
        .AppendInterval(3)
        .SetLoops(-1)
        .SetTarget(&t);
}
