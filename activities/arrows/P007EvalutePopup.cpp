/*
 * Loads the result popup's prefab under the right-hand anchor and attaches the popup component to
 * it; a missing anchor is logged, and that or a failed load gives null.
 */
#include "activities/arrows/P007EvalutePopup.h"

#include "framework/util/ToolUtils.h"

ENGINE_REGISTER(P007EvalutePopup)

P007EvalutePopup* P007EvalutePopup::Generate() {
    engine::GameObject* right = engine::GameObject::Find("UI Root/Screen_Right");
    if (right == nullptr) {
        engine::Log::Error("P007EvalutePopup: no UI Root/Screen_Right to hold the popup");
        return nullptr;
    }
    engine::GameObject* go = ToolUtils::InstantiatePrefab(kTemplate, right, true);
    return go ? go->AddComponent<P007EvalutePopup>() : nullptr;
}
