#pragma once
// A sprite atlas: named rectangles of one texture. The art is procedural: an atlas file
// (assets/resources/PATH.json) lists sprites and the shapes, gradients, font glyphs and emoji
// that draw each one; they are rasterised and packed into a single RGBA image at load.
//
//   { "padding": 2,
//     "sprites": [
//       { "name": "btn_ok", "size": [96, 48], "border": [12, 12, 12, 12],
//         "draw": [ { "shape": "roundrect", "radius": 12, "color": "#4caf50",
//                     "gradient": "#2e7d32", "outline": 2, "outlineColor": "#1b5e20" },
//                   { "shape": "glyph", "text": "OK", "font": "DejaVu Sans", "size": 28,
//                     "color": "#ffffff" } ] },
//       { "name": "icon_dog", "size": [64, 64], "draw": [ { "shape": "emoji", "text": "🐶" } ] } ] }
//
// Shapes: "rect", "roundrect" (radius), "circle" / "ellipse" (fills the box), "glyph" (text in
// an installed font; fontconfig finds it), "emoji" (the colour emoji font), "image" (a PNG
// under the resources, "image": "UI/Icons/Dog" for resources/UI/Icons/Dog.png, scaled into
// the box and tinted by "color"). Every shape may give
// "box": [x, y, w, h] inside the sprite (top-left origin; default the whole sprite), "color",
// an optional vertical "gradient" end colour, and "outline" / "outlineColor". Drawing is
// clipped to the sprite. Each sprite keeps "padding" texels of its own on every side, filled
// from its edge, and its unseen texels take their visible neighbours' colour, so linear
// filtering never pulls in a dark fringe. Sprites and the atlas are at most 4096 texels a side.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace engine {

class Texture;

struct UISpriteData {
    std::string name;
    int x = 0, y = 0, width = 0, height = 0;  // pixels, top-left origin in the atlas image
    int borderLeft = 0, borderBottom = 0, borderRight = 0, borderTop = 0;
    bool HasBorder() const { return borderLeft | borderBottom | borderRight | borderTop; }
};

class UIAtlas {
public:
    // "UI/Atlas/Common" -> assets/resources/UI/Atlas/Common.json; cached; null (logged) on faults.
    static std::shared_ptr<UIAtlas> Load(std::string_view path);
    // Null with *error set on a malformed description.
    static std::shared_ptr<UIAtlas> FromJson(const nlohmann::json& j, std::string name,
                                             std::string* error = nullptr);
    // Empty atlas of the given image size, for code-built atlases and tests.
    UIAtlas(std::string name, int width, int height);

    const std::string& Name() const { return mName; }
    const UISpriteData* GetSprite(std::string_view name) const;
    const std::vector<UISpriteData>& Sprites() const { return mSprites; }
    void AddSprite(UISpriteData s) { mSprites.push_back(std::move(s)); }

    int Width() const { return mWidth; }
    int Height() const { return mHeight; }
    // RGBA8, top-left origin.
    std::vector<uint8_t>& Pixels() { return mPixels; }
    const std::vector<uint8_t>& Pixels() const { return mPixels; }
    // The GPU texture made from the pixels (null when the renderer is not built in).
    std::shared_ptr<Texture> GetTexture() const;

    // Texture coordinates of a pixel rectangle (bottom-left uv origin, like every texture).
    void PixelRectToUV(float x0, float y0, float x1, float y1, float& u0, float& v0, float& u1,
                       float& v1) const;

private:
    std::string mName;
    int mWidth, mHeight;
    std::vector<uint8_t> mPixels;
    std::vector<UISpriteData> mSprites;
    mutable std::shared_ptr<Texture> mTexture;
};

}  // namespace engine
