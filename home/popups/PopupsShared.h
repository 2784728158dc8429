#pragma once
// Small helpers the yard's popups share: child binding by name, collider switches and the
// widget tweens a fill needs.
#include <string>

#include "engine/core/Core.h"
#include "engine/physics/Physics.h"
#include "engine/tween/Tween.h"
#include "engine/ui/UISprite.h"
#include "framework/util/ToolUtils.h"

namespace popups {

// The component T on the first descendant of root with that name; null (logged) without one.
template <class T>
T* Bind(const engine::GameObject* root, const std::string& name) {
    T* c = ToolUtils::FindComponent<T>(root, name);
    if (c == nullptr)
        engine::Log::Warning("popups: no " + name + " below " + (root ? root->Name() : ""));
    return c;
}

inline void SetCollider(engine::GameObject* go, bool on) {
    if (go == nullptr) return;
    if (auto* c = go->GetComponent<engine::Collider>()) c->SetEnabled(on);
}

inline engine::Tween FillTo(engine::UISprite& s, float to, float duration) {
    engine::Ref<engine::UISprite> ref(&s);
    return engine::Tweens::To<float>([ref] { return ref ? ref->FillAmount() : 1.0f; },
                                     [ref](float f) {
                                         if (ref) ref->SetFillAmount(f);
                                     },
                                     to, duration)
        .SetTarget(&s);
}

}  // namespace popups
