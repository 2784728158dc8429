#pragma once
// Painting straight into a texture's CPU pixels: tinted stamps and fills. Works the same
// with or without a GPU; the texture uploads its changes on next use.
#include "engine/core/Math.h"
#include "engine/render/Shader.h"

namespace engine {

class Texture;

class PixelPainter {
public:
    // Draws src, tinted by `tint`, into dest over `rect`: pixels of dest counted from the
    // top-left corner (x right, y down), the rect's top edge at rect.y. The brush's top row
    // lands at the top of the rect. Parts outside dest are cut off. `blend` picks how the
    // brush meets what is there: Alpha (over), Additive, Multiply or Opaque (replace).
    static void Stamp(Texture& dest, const Texture& src, const Rect& rect, const Color& tint,
                      BlendMode blend = BlendMode::Alpha);
    // Every pixel of dest becomes `color`.
    static void Fill(Texture& dest, const Color& color);
};

}  // namespace engine
