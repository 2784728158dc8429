/*
 * Finds fonts through fontconfig, opens them with FreeType and rasterises characters on first use
 * into one atlas texture. Load maps a name to a family, opens that face and its fallbacks, and
 * shares the result by family. GetGlyph picks the first face that has the character, renders it,
 * takes a spot in the atlas and caches the metrics; Measure goes through it too, so measuring text
 * can also fill the atlas. When the atlas is full it is replaced, the glyph cache is emptied and
 * the generation rises, so Glyph pointers and uvs hold only until then.
 */
#include "engine/render/Font.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstring>
#include <map>
#include <mutex>
#include <unordered_map>

#include "engine/core/Log.h"
#include "engine/render/Texture.h"

namespace engine {

namespace {

constexpr int kAtlasStart = 1024;
constexpr int kAtlasMax = 2048;

// Started on first use and kept for the life of the process. After a failed start it stays null,
// and OpenFace then gives null for every file.
FT_Library Library() {
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l)) Log::Error("FreeType failed to start");
        return l;
    }();
    return lib;
}

struct FontFile {
    std::string path;
    int index = 0;
};

// fontconfig's best match for a pattern such as "DejaVu Sans:bold".
std::optional<FontFile> Match(const std::string& pattern, bool requireFamily) {
    static std::once_flag once;
    std::call_once(once, [] { FcInit(); });
    FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(pattern.c_str()));
    if (!pat) return std::nullopt;
    // FcFontMatch expects a pattern that has been through both substitutions: the configuration's
    // rules first, then defaults for what is still unset.
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult res = FcResultNoMatch;
    FcPattern* found = FcFontMatch(nullptr, pat, &res);
    std::optional<FontFile> out;
    if (found) {
        FcChar8* file = nullptr;
        FcChar8* family = nullptr;
        int index = 0;
        FcPatternGetInteger(found, FC_INDEX, 0, &index);
        FcPatternGetString(found, FC_FAMILY, 0, &family);
        // The wanted family is the part before the colon, "DejaVu Sans" in "DejaVu Sans:bold";
        // without a colon the whole pattern is taken. It is compared exactly, and only with the
        // first family name of the match.
        const std::string want = pattern.substr(0, pattern.find(':'));
        const bool familyOk =
            !requireFamily || (family && std::string(reinterpret_cast<char*>(family)) == want);
        // The strings belong to the found pattern, so the path is copied into out before the
        // pattern is destroyed.
        if (familyOk && FcPatternGetString(found, FC_FILE, 0, &file) == FcResultMatch)
            out = FontFile{reinterpret_cast<char*>(file), index};
        FcPatternDestroy(found);
    }
    FcPatternDestroy(pat);
    return out;
}

struct Face {
    FT_Face face = nullptr;
    bool color = false;  // fixed-size colour bitmaps
    ~Face() {
        if (face) FT_Done_Face(face);
    }
};

std::unique_ptr<Face> OpenFace(const std::optional<FontFile>& file) {
    if (!file || !Library()) return nullptr;
    auto f = std::make_unique<Face>();
    if (FT_New_Face(Library(), file->path.c_str(), file->index, &f->face)) return nullptr;
    // Needs both colour and no outlines; a scalable face with colour is sized and rendered like a
    // plain one.
    f->color = FT_HAS_COLOR(f->face) && !FT_IS_SCALABLE(f->face);
    return f;
}

// The game's texts are set in a rounded face made for young readers; Chinese comes from a
// soft hand-written face of the same spirit, then Noto CJK and the colour emoji.
constexpr const char* kTextFamily = "Andika:bold";
constexpr const char* kPlainFamily = "DejaVu Sans:bold";
constexpr const char* kFallbacks[] = {"LXGW WenKai:bold", "Noto Sans CJK SC", "Noto Color Emoji"};

// The game's font names to installed families.
std::string FamilyFor(std::string_view name) {
    // "Font/Default" becomes "Default" and so the text family, while an unlisted "Font/Verdana"
    // goes to fontconfig as "Verdana".
    if (name.starts_with("Font/")) name.remove_prefix(5);
    if (name.empty() || name == "Berlin" || name == "Arial" || name == "Default")
        return kTextFamily;
    return std::string(name);
}

}  // namespace

struct Font::Impl {
    std::vector<std::unique_ptr<Face>> faces;  // text, Chinese faces, emoji
    std::unordered_map<uint64_t, Glyph> glyphs;
    std::shared_ptr<Texture> atlas;
    int penX = 1, penY = 1, rowH = 0;
    uint64_t generation = 1;
    bool dirty = false;

    // Size in the upper 32 bits, character in the lower, so one character at two sizes makes two
    // entries.
    static uint64_t Key(char32_t c, int size) { return (uint64_t(size) << 32) | uint64_t(c); }

    // The order of faces is the order of preference. When none has the character, the result is
    // null and *color is left as it was.
    FT_Face FaceFor(char32_t c, bool* color) {
        for (auto& f : faces)
            if (FT_Get_Char_Index(f->face, c)) {
                *color = f->color;
                return f->face;
            }
        return nullptr;
    }
    void SetSize(FT_Face face, bool color, int size) {
        if (color) {
            if (face->num_fixed_sizes > 0) FT_Select_Size(face, 0);
        } else {
            FT_Set_Pixel_Sizes(face, 0, FT_UInt(size));
        }
    }
    // Makes up for SetSize, which can only select the first fixed size of a bitmap face: with a
    // strike 128 high and size 32 the factor is 0.25. Outline faces are already rendered at the
    // right size.
    float Scale(FT_Face face, bool color, int size) const {
        if (!color || face->num_fixed_sizes == 0) return 1.0f;
        return float(size) / float(face->available_sizes[0].height);
    }
    // Makes a new texture instead of wiping the old one, so anyone still holding the old one keeps
    // its pixels. Texels start white with zero alpha, which keeps filtered glyph edges from
    // darkening. The glyph map is not touched here; Reserve clears it.
    void ResetAtlas(int side) {
        atlas = Texture::Create(side, side);
        atlas->Name = "font atlas";
        atlas->WrapMode = TextureWrapMode::Clamp;
        std::vector<uint8_t> px(size_t(side) * side * 4, 0);
        for (size_t i = 0; i < px.size(); i += 4) px[i] = px[i + 1] = px[i + 2] = 255;
        atlas->SetPixels32(px);
        penX = penY = 1;
        rowH = 0;
    }
    // Room for w x h; grows the atlas once, then starts it over.
    bool Reserve(int w, int h, int& x, int& y) {
        const int side = atlas->Width();
        // Tested before anything is reset: a glyph that passes is sure to fit in an empty atlas,
        // so the recursive call below ends after one step.
        if (w + 2 > side || h + 2 > side) return false;
        // Glyphs are packed in rows with a texel between them. On a 1024 atlas with penX at 1000,
        // a glyph 30 wide would end past the side, so the pen moves below the tallest glyph of the
        // row.
        if (penX + w + 1 > side) {
            penX = 1;
            penY += rowH + 1;
            rowH = 0;
        }
        if (penY + h + 1 > side) {
            // Full: start over (bigger, up to a limit); holders re-fetch their glyphs when
            // the generation changes.
            ResetAtlas(std::min(side * 2, kAtlasMax));
            glyphs.clear();
            ++generation;
            return Reserve(w, h, x, y);
        }
        x = penX;
        y = penY;
        penX += w + 1;
        rowH = std::max(rowH, h);
        return true;
    }
};

Font::Font(std::unique_ptr<Impl> impl, std::string name)
    : mImpl(std::move(impl)), mName(std::move(name)) {}

Font::~Font() = default;

std::shared_ptr<Font> Font::Load(std::string_view name) {
    // Held for the whole load, so two threads asking for one family cannot open it twice. The
    // cache keeps weak references: a font is freed with its last holder and loaded afresh when
    // next asked for.
    static std::mutex m;
    static std::map<std::string, std::weak_ptr<Font>, std::less<>> cache;
    std::lock_guard lock(m);
    const std::string family = FamilyFor(name);
    if (auto it = cache.find(family); it != cache.end())
        if (auto f = it->second.lock()) return f;
    auto impl = std::make_unique<Font::Impl>();
    // The text face must be the one asked for: fontconfig would otherwise hand back any face.
    auto primary = OpenFace(Match(family, family == kTextFamily));
    if (!primary) primary = OpenFace(Match(kPlainFamily, false));
    if (!primary) {
        Log::ErrorF("No font for '{}'", name);
        return nullptr;
    }
    impl->faces.push_back(std::move(primary));
    for (const char* fallback : kFallbacks)
        if (auto face = OpenFace(Match(fallback, true))) impl->faces.push_back(std::move(face));
    impl->ResetAtlas(kAtlasStart);
    std::shared_ptr<Font> font(new Font(std::move(impl), family));
    cache[family] = font;
    return font;
}

std::shared_ptr<Font> Font::Default() {
    static std::shared_ptr<Font> f = Load("Font/Default");
    return f;
}

bool Font::HasGlyph(char32_t c) const {
    bool color = false;
    return mImpl->FaceFor(c, &color) != nullptr;
}

// The returned pointer stays good while more glyphs are added, but not past an atlas restart,
// which a later call may cause.
const Glyph* Font::GetGlyph(char32_t c, int size) {
    if (c < 0x20 || size <= 0) return nullptr;
    // Capped before the key is made, so sizes of 512 and above share one entry.
    size = std::min(size, 512);
    Impl& im = *mImpl;
    const uint64_t key = Impl::Key(c, size);
    if (auto it = im.glyphs.find(key); it != im.glyphs.end()) return &it->second;
    bool color = false;
    FT_Face face = im.FaceFor(c, &color);
    // No face has the character: take one with the replacement character, else the first. The
    // character's index there is 0, FreeType's missing-glyph shape, and the result is cached under
    // the character asked for.
    if (!face) {
        face = im.FaceFor(0xFFFD, &color);
        if (!face) face = im.faces.front()->face, color = im.faces.front()->color;
    }
    im.SetSize(face, color, size);
    const FT_UInt index = FT_Get_Char_Index(face, c ? c : 0xFFFD);
    FT_Int32 flags = FT_LOAD_RENDER;
    if (color) flags |= FT_LOAD_COLOR;
    if (FT_Load_Glyph(face, index, flags)) return nullptr;
    const FT_GlyphSlot slot = face->glyph;
    const float scale = im.Scale(face, color, size);
    const FT_Bitmap& bm = slot->bitmap;
    const int srcW = int(bm.width), srcH = int(bm.rows);
    const int w = std::max(0, int(std::lround(srcW * scale)));
    const int h = std::max(0, int(std::lround(srcH * scale)));
    Glyph g;
    g.codepoint = c;
    g.size = size;
    // FreeType advances are in 64ths of a pixel: 640 is 10 pixels before scaling.
    g.advance = float(slot->advance.x) / 64.0f * scale;
    g.bearingX = float(slot->bitmap_left) * scale;
    g.bearingY = float(slot->bitmap_top) * scale;
    g.width = float(w);
    g.height = float(h);
    g.colored = color;
    // Blank glyphs such as the space take no atlas room; they are cached for their advance alone.
    if (w > 0 && h > 0) {
        int ax = 0, ay = 0;
        // Reserve may replace the atlas, so the texture and its side are read only afterwards.
        if (!im.Reserve(w, h, ax, ay)) return nullptr;
        Texture& atlas = *im.atlas;
        const int side = atlas.Width();
        std::vector<uint8_t>& px = atlas.EditPixels();
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Nearest sample (colour bitmaps are scaled down from their fixed size).
                const int sx = std::min(srcW - 1, int(x / scale));
                const int sy = std::min(srcH - 1, int(y / scale));
                // Rows are stepped by pitch, which can exceed the visible width because of
                // padding.
                const uint8_t* src = bm.buffer + sy * bm.pitch;
                // Bitmap rows run top-down; atlas rows bottom-up.
                uint8_t* dst = &px[(size_t(ay + h - 1 - y) * side + size_t(ax + x)) * 4];
                if (bm.pixel_mode == FT_PIXEL_MODE_BGRA) {
                    const uint8_t* s = src + sx * 4;
                    const float a = s[3] / 255.0f;
                    // Premultiplied BGRA to straight RGBA.
                    dst[0] = a > 0 ? uint8_t(std::min(255.0f, s[2] / a)) : 0;
                    // A stored 64 at alpha 128 comes back as 127. The cap catches values above
                    // their alpha, and zero alpha skips the division.
                    dst[1] = a > 0 ? uint8_t(std::min(255.0f, s[1] / a)) : 0;
                    dst[2] = a > 0 ? uint8_t(std::min(255.0f, s[0] / a)) : 0;
                    dst[3] = s[3];
                } else if (bm.pixel_mode == FT_PIXEL_MODE_MONO) {
                    dst[0] = dst[1] = dst[2] = 255;
                    // One bit a pixel, highest bit first: sx 10 is byte 1, mask 0x20.
                    dst[3] = (src[sx / 8] & (0x80 >> (sx % 8))) ? 255 : 0;
                } else {
                    dst[0] = dst[1] = dst[2] = 255;
                    dst[3] = src[sx];
                }
            }
        const float inv = 1.0f / float(side);
        g.uv = {ax * inv, ay * inv, (ax + w) * inv, (ay + h) * inv};
    }
    return &im.glyphs.emplace(key, g).first->second;
}

// Font units scaled to pixels: a height of 2400 at 2048 units per em and size 32 gives 37.5. Only
// the first face counts, so fallback glyphs do not change the line spacing.
float Font::LineHeight(int size) const {
    FT_Face f = mImpl->faces.front()->face;
    if (!FT_IS_SCALABLE(f) || f->units_per_EM == 0) return float(size) * 1.2f;
    return float(f->height) / float(f->units_per_EM) * float(size);
}

float Font::Ascent(int size) const {
    FT_Face f = mImpl->faces.front()->face;
    if (!FT_IS_SCALABLE(f) || f->units_per_EM == 0) return float(size) * 0.8f;
    return float(f->ascender) / float(f->units_per_EM) * float(size);
}

float Font::Descent(int size) const {
    FT_Face f = mImpl->faces.front()->face;
    if (!FT_IS_SCALABLE(f) || f->units_per_EM == 0) return float(size) * 0.2f;
    // FreeType's descender is normally negative, hence the sign: -512 of 2048 at size 32 gives 8.
    return -float(f->descender) / float(f->units_per_EM) * float(size);
}

float Font::Kerning(char32_t left, char32_t right, int size) const {
    FT_Face f = mImpl->faces.front()->face;
    if (!FT_HAS_KERNING(f)) return 0;
    const FT_UInt a = FT_Get_Char_Index(f, left), b = FT_Get_Char_Index(f, right);
    if (!a || !b) return 0;
    // The face's size is shared with GetGlyph, which may have left another one set.
    FT_Set_Pixel_Sizes(f, 0, FT_UInt(std::clamp(size, 1, 512)));
    FT_Vector k{};
    if (FT_Get_Kerning(f, a, b, FT_KERNING_DEFAULT, &k)) return 0;
    return float(k.x) / 64.0f;
}

// Adds up advances without kerning. Empty text is still one line high, and a trailing newline adds
// a line.
Vec2 Font::Measure(std::string_view utf8, int size) {
    float width = 0, line = 0;
    int lines = 1;
    for (char32_t c : DecodeUtf8(utf8)) {
        if (c == '\n') {
            width = std::max(width, line);
            line = 0;
            ++lines;
            continue;
        }
        if (const Glyph* g = GetGlyph(c, size)) line += g->advance;
    }
    width = std::max(width, line);
    return {width, LineHeight(size) * float(lines)};
}

// Ask again after the generation changes, since a restart swaps in another texture.
std::shared_ptr<Texture> Font::AtlasTexture() {
    return mImpl->atlas;
}

uint64_t Font::AtlasGeneration() const {
    return mImpl->generation;
}

}  // namespace engine
