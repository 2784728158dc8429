#pragma once
// Module-private: the flat shadow a character casts on the ground along the sun, drawn as a
// second pass of its own (posed) mesh after the opaque objects.
#include "engine/render/GlPrograms.h"

namespace engine::detail {

struct PlanarShadowProgram {
    GlProgram base;  // view-projection and bones, as the lit pass has them
    int worldPos = -1, projDir = -1, plane = -1, fade = -1, falloff = -1, tint = -1;
};

// Compiled on first use, one for plain and one for skinned meshes; null (logged once) when
// the driver refuses it.
PlanarShadowProgram* GetPlanarShadowProgram(bool skinned);
void ReleasePlanarShadowPrograms();

}  // namespace engine::detail
