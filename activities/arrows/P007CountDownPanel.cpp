/*
 * Builds the timer panel under the top-right anchor and runs a once-a-second count on it. The page
 * calls Init after Generate to find the labels, then Show, whose finished slide starts Tick; Tick
 * raises OnTimeOver at the limit, and Hide stops the count early. Each setter stores its number
 * and writes its label in one go, so a missing label loses only the display.
 */
#include "activities/arrows/P007CountDownPanel.h"

#include "engine/scene/SceneModule.h"
#include "engine/tween/Tween.h"
#include "engine/ui/UI.h"
#include "framework/components/SceneComponents.h"
#include "framework/ui/WidgetTweens.h"
#include "framework/util/ToolUtils.h"

ENGINE_REGISTER(P007CountDownPanel)

using engine::GameObject;
using engine::Vec3;

void P007CountDownPanel::Describe(engine::TypeBuilder<P007CountDownPanel>& t) {
    // InvokeRepeating and CancelInvoke use Tick by this name, so the strings must match.
    t.Method("Tick", &P007CountDownPanel::Tick);
}

P007CountDownPanel* P007CountDownPanel::Generate() {
    GameObject* corner = GameObject::Find("Screen_TopRight");
    if (corner == nullptr) {
        engine::Log::Error("P007CountDownPanel: no Screen_TopRight to hold the panel");
        return nullptr;
    }
    GameObject* go = ToolUtils::InstantiatePrefab(kTemplate, corner, true);
    if (go == nullptr) return nullptr;
    go->GetTransform().SetLocalPosition(kHiddenPos);
    return go->AddComponent<P007CountDownPanel>();
}

void P007CountDownPanel::Write(engine::UILabel* label, int value) {
    if (label) label->SetText(std::to_string(value));
}

void P007CountDownPanel::Init() {
    const GameObject* self = &GetGameObject();
    mCountDownLable = ToolUtils::FindComponent<engine::UILabel>(self, "time");
    mCurrCountLable = ToolUtils::FindComponent<engine::UILabel>(self, "CurrCount");
    mAllCountLable = ToolUtils::FindComponent<engine::UILabel>(self, "AllCount");
    Tip01 = ToolUtils::FindGameObjectByNameInAllChildren(self, "001");
    Tip02 = ToolUtils::FindGameObjectByNameInAllChildren(self, "002");
    Tip03 = ToolUtils::FindGameObjectByNameInAllChildren(self, "003");
    for (GameObject* tip : {Tip01.Get(), Tip02.Get(), Tip03.Get()})
        if (tip) tip->SetActive(false);
}

void P007CountDownPanel::Duration(int seconds) {
    mDuration = seconds;
    Write(mCountDownLable.Get(), mDuration);
}

void P007CountDownPanel::CurrCount(int count) {
    mCurrCount = count;
    Write(mCurrCountLable.Get(), mCurrCount);
}

void P007CountDownPanel::AllCount(int count) {
    mAllCount = count;
    Write(mAllCountLable.Get(), mAllCount);
}

void P007CountDownPanel::Show() {
    engine::Transform& t = GetTransform();
    // Stops a slide still under way, so that two tweens don't pull the same transform.
    engine::Tweens::Kill(&t);
    const engine::Ref<P007CountDownPanel> self(this);
    engine::Tweens::LocalMove(t, kShownPos, kSlideSeconds)
        .SetEase(engine::Ease::OutBack)
        .OnComplete([self] {
            // Counting starts only once the slide has ended, and the first Tick comes a second
            // later. The Ref covers a panel destroyed during the slide.
            if (self) self->InvokeRepeating("Tick", 1, 1);
        });
}

void P007CountDownPanel::Hide() {
    CancelInvoke("Tick");
    engine::Transform& t = GetTransform();
    engine::Tweens::Kill(&t);
    engine::Tweens::LocalMove(t, kHiddenPos, kSlideSeconds).SetEase(engine::Ease::OutBack);
}

void P007CountDownPanel::Tick() {
    // The repeat goes on while paused but adds nothing, so clearing Pause resumes from the same
    // second.
    if (Pause) return;
    Duration(mDuration + 1);
    if (mDuration >= sMaxTime) {
        // A tick at 179 makes 180 and reaches the limit. The repeat is cancelled before the event,
        // so a listener that starts it again isn't undone.
        CancelInvoke("Tick");
        OnTimeOver.Raise();
    }
    Write(mCountDownLable.Get(), mDuration);
}

void P007CountDownPanel::PlusCount(const engine::Color& color, const std::string& prefix,
                                   float offset) {
    // The count and its label go up first, so the increase stands even when no floating label can
    // be made.
    CurrCount(mCurrCount + 1);
    if (!mCurrCountLable) return;
    GameObject& label = mCurrCountLable->GetGameObject();
    GameObject* clone = engine::Instantiate(label, label.GetTransform().Parent());
    if (clone == nullptr) return;
    clone->SetLayer(label.Layer());
    engine::Transform& t = clone->GetTransform();
    t.SetLocalPosition(label.GetTransform().LocalPosition() + Vec3(0, -10, 0));
    t.SetLocalRotation(engine::Quat(1, 0, 0, 0));
    t.SetLocalScale(Vec3(1));
    // The clone brings the counter's components along; these two go at once so that they don't act
    // on the copy, whose text and colour are set below.
    if (auto* n = clone->GetComponent<JumpyNumber>()) engine::Object::DestroyImmediate(n);
    if (auto* c = clone->GetComponent<engine::TweenColor>()) engine::Object::DestroyImmediate(c);
    auto* text = clone->GetComponent<engine::UILabel>();
    if (text == nullptr) {
        engine::Object::Destroy(clone);
        return;
    }
    text->SetText(prefix + "1");
    text->SetColor(color);
    text->SetAlpha(0.01f);
    // With offset 40 the copy goes from 10 below the counter to 30 above it. The 0.3 seconds equal
    // the two 0.15 second fades, so motion and fade end together.
    engine::Tweens::LocalMove(t, t.LocalPosition() + Vec3(0, offset, 0), 0.3f);
    const engine::Ref<GameObject> floating(clone);
    const engine::Ref<P007CountDownPanel> self(this);
    engine::Tweens::Sequence()
        .Append(fwui::AlphaTo(*text, 1, 0.15f))
        .Append(fwui::AlphaTo(*text, 0.01f, 0.15f))
        .OnComplete([floating, self] {
            if (floating) engine::Object::Destroy(floating.Get());
            if (self) Write(self->mCurrCountLable.Get(), self->mCurrCount);
        })
        .SetTarget(clone);
}
