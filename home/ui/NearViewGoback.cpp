/*
 * Slides a pair of buttons in and out at the right edge and passes their taps on as events. Show
 * and Hide may be called before Start, so all three go through Bind, which finds the buttons and
 * hooks them up once.
 */
#include "home/ui/NearViewGoback.h"

#include "engine/tween/Tween.h"
#include "engine/ui/UI.h"
#include "framework/util/ToolUtils.h"
#include "home/ui/WidgetFade.h"

ENGINE_REGISTER(NearViewGoback)

void NearViewGoback::Describe(engine::TypeBuilder<NearViewGoback>& t) {
    t.Method("OnClickGoback", &NearViewGoback::OnClickGoback)
        .Method("OnClickPhoto", &NearViewGoback::OnClickPhoto);
}

NearViewGoback* NearViewGoback::Generate() {
    engine::GameObject* parent = engine::GameObject::Find("UI Root/Screen_Right");
    engine::GameObject* go = ToolUtils::InstantiatePrefab(kPrefab, parent, true);
    return go != nullptr ? go->AddComponent<NearViewGoback>() : nullptr;
}

void NearViewGoback::Bind() {
    // A second pass would add the click handlers again and raise the events twice per tap.
    if (mBound) return;
    mBound = true;
    mGoback = ToolUtils::FindGameObjectByName(&GetGameObject(), "Goback");
    mForward = ToolUtils::FindGameObjectByName(&GetGameObject(), "Forward");
    if (mGoback)
        if (auto* b = mGoback->GetComponent<engine::UIButton>())
            engine::EventDelegate::Add(b->OnClickList, this, "OnClickGoback");
    if (mForward)
        if (auto* b = mForward->GetComponent<engine::UIButton>())
            engine::EventDelegate::Add(b->OnClickList, this, "OnClickPhoto");
}

void NearViewGoback::Start() {
    Bind();
    // A Show that came before Start has already begun a slide, which this reset would disturb.
    if (!mShown) GetTransform().SetLocalPosition(engine::Vec3(0));
}

void NearViewGoback::SetButtons(bool on) {
    home_ui::SetCollider(mGoback.Get(), on);
    home_ui::SetCollider(mForward.Get(), on);
}

void NearViewGoback::Show(float delay) {
    Bind();
    mShown = true;
    SetButtons(true);
    // Ends a slide still running, such as one from Hide, so that two tweens don't pull the panel
    // to different places.
    engine::Tweens::Kill(&GetTransform());
    engine::Tweens::LocalMove(GetTransform(), engine::Vec3(-128, 0, 0), 0.15f)
        .SetEase(engine::Ease::OutBack)
        .SetDelay(delay);
}

void NearViewGoback::Hide() {
    Bind();
    mShown = false;
    engine::Tweens::Kill(&GetTransform());
    engine::Tweens::LocalMove(GetTransform(), engine::Vec3(0), 0.15f).SetEase(engine::Ease::InBack);
    // The colliders go off at once, not after the 0.15 s slide, so a leaving button takes no taps.
    SetButtons(false);
}
