#pragma once
// Work other modules do on what scene data builds. Once a scene, a template or a clone is
// all built, and before any of it wakes, each hook sees the components made from data with
// the entries they were made from; the renderer hands equal materials one object here.
#include <functional>
#include <span>

#include "engine/core/Ref.h"

namespace engine {

class Component;
struct TemplateComponent;

struct BuiltComponent {
    Ref<Component> component;       // null when something destroyed it before the end
    const TemplateComponent* data;  // its entry, settings and all
};

using BuildHook = std::function<void(std::span<const BuiltComponent> built)>;

// Hooks run in order of adding, on every build; a module adds its own once, as it loads.
void AddBuildHook(BuildHook hook);

}  // namespace engine
