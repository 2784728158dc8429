/*
 * Blends a tinted source image into a texture's RGBA bytes on the CPU, or floods the texture with
 * one colour. Stamp cuts the rectangle to the pixels it covers, then picks the nearest source
 * texel for each and blends in integers. Rectangles count y downward while rows are stored
 * bottom-up, so both row lookups are flipped.
 */
#include "engine/render/PixelPainter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/render/Texture.h"

namespace engine {

namespace {

// Rounds to nearest after clamping: 0.5 gives 127.5 + 0.5, so 128.
uint8_t ToByte(float v) {
    return uint8_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

}  // namespace

void PixelPainter::Stamp(Texture& dest, const Texture& src, const Rect& rect, const Color& tint,
                         BlendMode blend) {
    const int dw = dest.Width(), dh = dest.Height();
    const int sw = src.Width(), sh = src.Height();
    if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return;
    // Negated comparisons, so that a NaN size is turned away too.
    if (!(rect.width > 0) || !(rect.height > 0)) return;
    // Pixel centres inside the rect, cut to the texture.
    const int x0 = std::max(0, int(std::ceil(rect.x - 0.5f)));
    // A rect at x 2 with width 3 covers pixels 2, 3 and 4; a neighbour starting at 5 takes over
    // there, so touching rects neither overlap nor leave a gap.
    const int x1 = std::min(dw, int(std::ceil(rect.x + rect.width - 0.5f)));
    const int y0 = std::max(0, int(std::ceil(rect.y - 0.5f)));
    const int y1 = std::min(dh, int(std::ceil(rect.y + rect.height - 0.5f)));
    if (x0 >= x1 || y0 >= y1) return;

    const uint8_t* in = src.RawPixels().data();
    std::vector<uint8_t>& outPixels = dest.EditPixels();
    uint8_t* out = outPixels.data();
    // Tint as 0..256 fixed point so the inner loop stays in integers.
    const int tr = int(std::clamp(tint.r, 0.0f, 1.0f) * 256),
              tg = int(std::clamp(tint.g, 0.0f, 1.0f) * 256);
    // Scaling by 256 lets a full tint pass a byte unchanged: (255 * 256) >> 8 is 255.
    const int tb = int(std::clamp(tint.b, 0.0f, 1.0f) * 256),
              ta = int(std::clamp(tint.a, 0.0f, 1.0f) * 256);
    const float sx = float(sw) / rect.width, sy = float(sh) / rect.height;
    for (int y = y0; y < y1; ++y) {
        // Top-down y in the rect -> bottom-up row of both textures.
        const int srcRowTop = std::clamp(int((y + 0.5f - rect.y) * sy), 0, sh - 1);
        const uint8_t* srcRow = in + size_t(sh - 1 - srcRowTop) * sw * 4;
        uint8_t* dstRow = out + size_t(dh - 1 - y) * dw * 4;
        for (int x = x0; x < x1; ++x) {
            // Samples at the pixel's centre: 4 texels over a width of 8 make sx 0.5, so offset 7
            // reads int(3.75), texel 3. The clamp keeps float rounding at the far edge inside the
            // row.
            const int sxi = std::clamp(int((x + 0.5f - rect.x) * sx), 0, sw - 1);
            const uint8_t* s = srcRow + sxi * 4;
            uint8_t* d = dstRow + x * 4;
            const int r = (s[0] * tr) >> 8, g = (s[1] * tg) >> 8, b = (s[2] * tb) >> 8;
            const int a = (s[3] * ta) >> 8;
            switch (blend) {
                case BlendMode::Opaque:
                    d[0] = uint8_t(r), d[1] = uint8_t(g), d[2] = uint8_t(b), d[3] = uint8_t(a);
                    break;
                case BlendMode::Additive:
                    d[0] = uint8_t(std::min(255, d[0] + ((r * a) >> 8)));
                    d[1] = uint8_t(std::min(255, d[1] + ((g * a) >> 8)));
                    d[2] = uint8_t(std::min(255, d[2] + ((b * a) >> 8)));
                    d[3] = uint8_t(std::min(255, d[3] + a));
                    break;
                // The brush's alpha has no say here, and dest keeps its own.
                case BlendMode::Multiply:
                    d[0] = uint8_t((d[0] * r) / 255), d[1] = uint8_t((d[1] * g) / 255);
                    d[2] = uint8_t((d[2] * b) / 255);
                    break;
                case BlendMode::Alpha:
                case BlendMode::Premultiplied: {
                    if (a == 0) break;
                    const int inv = 255 - a;
                    // Adding 127 rounds the division: 200 at alpha 128 over 100 gives 38427 / 255,
                    // so 150. The weights a and inv add up to 255, so the result fits a byte.
                    d[0] = uint8_t((r * a + d[0] * inv + 127) / 255);
                    d[1] = uint8_t((g * a + d[1] * inv + 127) / 255);
                    d[2] = uint8_t((b * a + d[2] * inv + 127) / 255);
                    d[3] = uint8_t(a + (d[3] * inv + 127) / 255);
                    break;
                }
            }
        }
    }
}

void PixelPainter::Fill(Texture& dest, const Color& color) {
    const uint8_t px[4] = {ToByte(color.r), ToByte(color.g), ToByte(color.b), ToByte(color.a)};
    std::vector<uint8_t>& out = dest.EditPixels();
    for (size_t i = 0; i + 3 < out.size(); i += 4) std::copy(px, px + 4, out.begin() + long(i));
}

}  // namespace engine
