#pragma once
// Where a point of the yard shows in the widget layer: through the main camera to the
// screen, and from the screen through the UI camera that draws `uiObject`.
#include "engine/core/Core.h"
#include "engine/render/Render.h"
#include "framework/util/ToolUtils.h"

namespace building_screen {

inline bool AnchorToUi(const engine::Vec3& world, const engine::GameObject& uiObject,
                       engine::Vec3& out) {
    engine::Camera* main = engine::Camera::Main();
    engine::Camera* ui = ToolUtils::QueryCamera(&uiObject);
    if (main == nullptr || ui == nullptr) return false;
    engine::Vec3 s = main->WorldToScreenPoint(world);
    s.z = 0;
    out = ui->ScreenToWorldPoint(s);
    return true;
}

// The box around the building's model: every renderer under its "Renderer".
inline bool ModelBounds(const engine::GameObject* renderer, engine::Bounds& out) {
    if (renderer == nullptr) return false;
    bool any = false;
    for (auto* r : renderer->GetComponentsInChildren<engine::Renderer>(false)) {
        const engine::Bounds b = r->Bounds();
        if (!any)
            out = b;
        else
            out.Encapsulate(b);
        any = true;
    }
    return any;
}

}  // namespace building_screen
