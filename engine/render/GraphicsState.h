#pragma once
// Module-private: the GL-style matrix state behind Graphics and GL.
#include "engine/core/Math.h"

namespace engine::graphics_state {

// A camera's render starts: immediate drawing uses its matrices (and screen rects its pixel
// rect) until EndCamera.
void BeginCamera(const Mat4& view, const Mat4& proj, const Rect& pixels);
void EndCamera();

}  // namespace engine::graphics_state
