#pragma once
// Widget helpers of the yard's boxes: a delayed alpha tween and a collider switch.
#include "engine/physics/Physics.h"
#include "engine/tween/Tween.h"
#include "engine/ui/UI.h"
#include "framework/ui/WidgetTweens.h"

namespace home_ui {

inline engine::Tween FadeWidget(engine::UIWidget& w, float alpha, float duration, float delay = 0) {
    engine::Tween t = fwui::AlphaTo(w, alpha, duration);
    t.SetDelay(delay);
    return t;
}

inline void SetCollider(engine::GameObject* go, bool on) {
    if (go == nullptr) return;
    if (auto* c = go->GetComponent<engine::Collider>()) c->SetEnabled(on);
}

}  // namespace home_ui
