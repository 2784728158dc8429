#pragma once
#include "engine/core/Utf8.h"
// Fonts through fontconfig and FreeType, glyphs rasterised on demand into one atlas texture
// (white RGB, coverage in alpha; colour emoji keep their colours). A glyph the primary font
// lacks comes from the CJK font, then the emoji font.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class Texture;

// Metrics in pixels at the requested size, y up from the baseline.
struct Glyph {
    char32_t codepoint = 0;
    int size = 0;
    float advance = 0;
    float bearingX = 0;  // left edge from the pen
    float bearingY = 0;  // top edge above the baseline
    float width = 0;
    float height = 0;
    Vec4 uv{0};  // u0, v0 (bottom), u1, v1 (top) in the atlas
    bool colored = false;
};

class Font {
public:
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // "Font/NAME" (the game's font names map to installed families) or a family name;
    // the default Latin family when nothing matches. Null only when no font is installed.
    static std::shared_ptr<Font> Load(std::string_view name);
    static std::shared_ptr<Font> Default();

    const std::string& Name() const { return mName; }
    // Null for control characters or when no installed font has the glyph and no
    // replacement box can be made.
    const Glyph* GetGlyph(char32_t codepoint, int size);
    bool HasGlyph(char32_t codepoint) const;
    float LineHeight(int size) const;
    float Ascent(int size) const;
    float Descent(int size) const;  // positive, below the baseline
    float Kerning(char32_t left, char32_t right, int size) const;
    // Width of the widest line and height of all lines ('\n' breaks).
    Vec2 Measure(std::string_view utf8, int size);

    std::shared_ptr<Texture> AtlasTexture();
    // Bumped when the atlas was cleared for lack of room: glyph uvs from before are stale.
    uint64_t AtlasGeneration() const;

    struct Impl;

private:
    explicit Font(std::unique_ptr<Impl> impl, std::string name);
    std::unique_ptr<Impl> mImpl;
    std::string mName;
};

}  // namespace engine
