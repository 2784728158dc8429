#pragma once
// The widget kit's frame tasks: each module piece adds its task once; the kit installs one
// hook per phase in every World that uses widgets.
#include <functional>

#include "engine/core/World.h"

namespace engine {

// Adds a task run in `phase` of every frame of every World using the kit (order: lower first).
void AddUIFrameTask(FramePhase phase, int order, std::function<void()> task);
void InstallUIHooks();

}  // namespace engine
