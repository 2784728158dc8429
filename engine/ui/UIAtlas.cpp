/*
 * Turns a JSON description of sprites into one packed RGBA image and looks up the sprites' places
 * in it. Load goes through the resource system to FromJson, which checks sizes, packs the sprites
 * on shelves, draws each one's shapes through a Canvas and then spreads its edge colours into its
 * padding. Faults in the description are thrown as exceptions from any depth and caught once in
 * FromJson, which returns null with the message. The drawing helpers share the atlas's pixel
 * buffer and a running work count that bounds the cost of a file. The GPU texture is made from the
 * finished pixels when first asked for.
 */
#include "engine/ui/UIAtlas.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/ui/UIText.h"
#ifdef PUPPY_UI_HAVE_SCENE
#include "engine/scene/SceneModule.h"
#endif
#ifdef PUPPY_UI_HAVE_RENDER
#include "engine/render/Image.h"
#include "engine/render/Render.h"
#endif

namespace engine {

// The buffer starts at zero, which is fully transparent. A negative side counts as 0 for the
// buffer, and the product is taken in size_t so that large sides do not overflow an int.
UIAtlas::UIAtlas(std::string name, int width, int height)
    : mName(std::move(name)),
      mWidth(width),
      mHeight(height),
      mPixels(size_t(std::max(width, 0)) * size_t(std::max(height, 0)) * 4, 0) {}

// A linear search in which the first of several sprites with the same name wins. The pointer leads
// into mSprites, so adding a sprite afterwards can leave it dangling.
const UISpriteData* UIAtlas::GetSprite(std::string_view name) const {
    for (const auto& s : mSprites)
        if (s.name == name) return &s;
    return nullptr;
}

void UIAtlas::PixelRectToUV(float x0, float y0, float x1, float y1, float& u0, float& v0, float& u1,
                            float& v1) const {
    // A side of 0 is treated as 1 to avoid dividing by zero. Example: in a 256x128 atlas the
    // rectangle (0, 0)-(64, 32) gives u 0..0.25 and v 0.75..1, the top of the texture.
    const float w = float(std::max(mWidth, 1)), h = float(std::max(mHeight, 1));
    u0 = x0 / w;
    u1 = x1 / w;
    // Image rows run top-down; texture v runs bottom-up.
    v0 = 1.0f - y1 / h;
    v1 = 1.0f - y0 / h;
}

std::shared_ptr<Texture> UIAtlas::GetTexture() const {
#ifdef PUPPY_UI_HAVE_RENDER
    // The texture is made once and then kept, so pixels written through Pixels() after the first
    // call do not reach it; finish drawing before asking for it.
    if (!mTexture) {
        Image img;
        img.width = mWidth;
        img.height = mHeight;
        img.rgba = mPixels;
        mTexture = Texture::FromImage(img);
    }
#endif
    return mTexture;
}

namespace {

// Draws on a pixel buffer it does not own. The reference and the sizes must stay in step, so the
// buffer may not be resized while a Canvas is using it.
struct Canvas {
    std::vector<uint8_t>& px;
    int w, h;
    // Blends colour c with coverage a (0..1) over pixel (x, y).
    void Blend(int x, int y, const Color& c, float a) {
        if (x < 0 || y < 0 || x >= w || y >= h || a <= 0) return;
        uint8_t* p = &px[(size_t(y) * w + x) * 4];
        // Source-over blending with straight (not premultiplied) colour: the weighted sum is
        // divided by the resulting alpha. Opaque red at coverage 0.5 over a clear pixel gives oa =
        // 0.5 and red 0.5 / 0.5 = 1, so the texel is stored as full red with alpha 128 and the
        // edge does not darken.
        const float sa = c.a * a, da = p[3] / 255.0f;
        const float oa = sa + da * (1 - sa);
        // Nothing visible results, and the division below needs an alpha above zero.
        if (oa <= 0) return;
        const float src[3] = {c.r, c.g, c.b};
        for (int k = 0; k < 3; ++k) {
            const float d = p[k] / 255.0f;
            p[k] = uint8_t(std::clamp((src[k] * sa + d * da * (1 - sa)) / oa, 0.0f, 1.0f) * 255 +
                           0.5f);
        }
        p[3] = uint8_t(std::clamp(oa, 0.0f, 1.0f) * 255 + 0.5f);
    }
};

// An absent key yields the default, while a present but malformed one throws. An array of three
// numbers is opaque. Components are not limited here; Blend clamps the result when it stores it.
Color ReadColor(const nlohmann::json& j, const char* key, Color def) {
    if (!j.contains(key)) return def;
    const auto& v = j[key];
    Color c = def;
    if (v.is_string()) {
        if (!Color::FromHex(v.get<std::string>(), c))
            throw std::runtime_error(std::string("bad colour in ") + key);
    } else if (v.is_array() && (v.size() == 3 || v.size() == 4)) {
        c = {v[0].get<float>(), v[1].get<float>(), v[2].get<float>(),
             v.size() == 4 ? v[3].get<float>() : 1.0f};
    } else {
        throw std::runtime_error(std::string("bad colour in ") + key);
    }
    return c;
}

// Signed distance to a rounded box centred at the origin (negative inside).
float RoundBoxDistance(float px, float py, float hx, float hy, float r) {
    // Folds the point into one quadrant and measures from the centre of the corner arc. With hx =
    // hy = 16 and r = 8, the point (16, 0) gives q = (8, -8) and distance 8 + 0 - 8 = 0, on the
    // edge; the box corner (16, 16) gives about 11.3 - 8 = 3.3, outside the arc.
    const float qx = std::fabs(px) - hx + r, qy = std::fabs(py) - hy + r;
    const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
}

// Asks fontconfig for the best match, which may be a substitute when the family is not installed.
// Results are cached by family, empty ones too, so a failed search is not repeated. The lock
// covers the cache and the fontconfig calls alike.
std::string FindFontFile(const std::string& family) {
    static std::mutex m;
    static std::map<std::string, std::string> cache;
    std::lock_guard lock(m);
    if (auto it = cache.find(family); it != cache.end()) return it->second;
    std::string file;
    FcInit();
    FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(family.c_str()));
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult res;
    if (FcPattern* match = FcFontMatch(nullptr, pat, &res)) {
        FcChar8* f = nullptr;
        // The string belongs to the match pattern, so it is copied into `file` before the pattern
        // is destroyed.
        if (FcPatternGetString(match, FC_FILE, 0, &f) == FcResultMatch)
            file = reinterpret_cast<char*>(f);
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pat);
    cache[family] = file;
    return file;
}

// A pixel rectangle drawing stays inside: its sprite.
struct Clip {
    int x0, y0, x1, y1;
    bool Contains(int x, int y) const { return x >= x0 && y >= y0 && x < x1 && y < y1; }
};

// Draws text centred in the box; colour bitmaps (emoji) keep their own colours.
void DrawGlyphs(Canvas& cv, const Clip& clip, const std::string& text, const std::string& family,
                float size, int bx, int by, int bw, int bh, const Color& color, bool colourFont) {
    // The FreeType library is set up on first use and kept for later calls; if that fails, the
    // text is left out.
    static FT_Library lib = nullptr;
    if (!lib && FT_Init_FreeType(&lib)) return;
    const std::string file = FindFontFile(family);
    FT_Face face = nullptr;
    if (file.empty() || FT_New_Face(lib, file.c_str(), 0, &face)) {
        Log::WarningF("Atlas glyph: no font for '{}'", family);
        return;
    }
    // A font made only of bitmaps cannot be set to an arbitrary size. Its first strike is loaded
    // as it is and scaled while drawing: a strike 128 high asked for at size 32 gives a scale of
    // 0.25. Glyph measures below are in unscaled bitmap pixels until multiplied by this.
    float scale = 1;
    if (FT_HAS_FIXED_SIZES(face) && !FT_IS_SCALABLE(face)) {
        FT_Select_Size(face, 0);
        scale = size / float(face->available_sizes[0].height);
    } else {
        FT_Set_Pixel_Sizes(face, 0, FT_UInt(size));
    }
    struct G {
        std::vector<uint8_t> rgba;
        int w, h, left, top, adv;
    };
    std::vector<G> glyphs;
    int penW = 0, ascent = 0, descent = 0;
    // First pass: render each character and copy its bitmap, because the face's glyph slot is
    // overwritten by the next load. The total advance and the tallest ascent and descent must be
    // known before the text can be centred. A character that fails to load is skipped and takes no
    // width.
    for (char32_t cp : DecodeUtf8(text)) {
        const FT_UInt gi = FT_Get_Char_Index(face, cp);
        if (FT_Load_Glyph(face, gi, FT_LOAD_RENDER | (colourFont ? FT_LOAD_COLOR : 0))) continue;
        const FT_Bitmap& bm = face->glyph->bitmap;
        G g{{},
            int(bm.width),
            int(bm.rows),
            face->glyph->bitmap_left,
            face->glyph->bitmap_top,
            int(face->glyph->advance.x >> 6)};
        g.rgba.resize(size_t(g.w) * g.h * 4);
        for (int y = 0; y < g.h; ++y)
            for (int x = 0; x < g.w; ++x) {
                uint8_t* o = &g.rgba[(size_t(y) * g.w + x) * 4];
                const uint8_t* row = bm.buffer + y * bm.pitch;
                if (bm.pixel_mode == FT_PIXEL_MODE_BGRA) {
                    const uint8_t* s = row + x * 4;
                    const float a = s[3] / 255.0f;  // premultiplied
                    // Divides the colour by alpha to get the straight colour the rest of the code
                    // expects, and swaps BGRA to RGBA. A stored red of 64 with alpha 128 becomes
                    // 127.
                    o[0] = a > 0 ? uint8_t(std::min(255.0f, s[2] / a)) : 0;
                    o[1] = a > 0 ? uint8_t(std::min(255.0f, s[1] / a)) : 0;
                    o[2] = a > 0 ? uint8_t(std::min(255.0f, s[0] / a)) : 0;
                    o[3] = s[3];
                } else {
                    // Monochrome bitmaps pack eight pixels to a byte, leftmost in the highest bit:
                    // x = 10 is bit 5 of byte 1. Other bitmaps are read as one coverage byte per
                    // pixel.
                    const uint8_t v = bm.pixel_mode == FT_PIXEL_MODE_MONO
                                          ? ((row[x >> 3] >> (7 - (x & 7))) & 1) * 255
                                          : row[x];
                    o[0] = o[1] = o[2] = 255;
                    o[3] = v;
                }
            }
        penW += g.adv;
        ascent = std::max(ascent, g.top);
        descent = std::max(descent, g.h - g.top);
        glyphs.push_back(std::move(g));
    }
    FT_Done_Face(face);
    // Centres by the sum of advances and by the tallest ascent plus deepest descent, not by the
    // exact inked area. Text 40 wide in a box 96 wide starts 28 pixels in. Text larger than the
    // box overhangs it evenly and is cut only at the sprite's edge.
    const float tw = penW * scale, th = (ascent + descent) * scale;
    const float ox = bx + (bw - tw) * 0.5f, oy = by + (bh - th) * 0.5f;
    float pen = 0;
    for (const G& g : glyphs) {
        // Each target pixel takes the area-weighted mean of the bitmap texels it covers (in
        // premultiplied colour), so a scaled colour bitmap keeps smooth edges.
        const float gx = ox + (pen + g.left) * scale, gy = oy + (ascent - g.top) * scale;
        const int tx0 = std::max(clip.x0, int(std::floor(gx))),
                  ty0 = std::max(clip.y0, int(std::floor(gy)));
        const int tx1 = std::min(clip.x1, int(std::ceil(gx + g.w * scale))),
                  ty1 = std::min(clip.y1, int(std::ceil(gy + g.h * scale)));
        for (int ty = ty0; ty < ty1; ++ty)
            for (int tx = tx0; tx < tx1; ++tx) {
                // The target pixel in bitmap texels.
                const float sx0 = (tx - gx) / scale, sx1 = (tx + 1 - gx) / scale;
                const float sy0 = (ty - gy) / scale, sy1 = (ty + 1 - gy) / scale;
                float sum[4] = {0, 0, 0, 0}, area = 0;
                for (int sy = std::max(0, int(std::floor(sy0)));
                     sy < std::min(g.h, int(std::ceil(sy1))); ++sy)
                    for (int sx = std::max(0, int(std::floor(sx0)));
                         sx < std::min(g.w, int(std::ceil(sx1))); ++sx) {
                        // The overlap of this texel with the target pixel's footprint. At scale
                        // 0.25 a target pixel spans 4x4 texels, each weighing up to 1; at scale 2
                        // it spans half a texel each way and the weight is at most 0.25.
                        const float wx = std::min(sx1, float(sx + 1)) - std::max(sx0, float(sx));
                        const float wy = std::min(sy1, float(sy + 1)) - std::max(sy0, float(sy));
                        const float wgt = std::max(0.0f, wx) * std::max(0.0f, wy);
                        const uint8_t* p = &g.rgba[(size_t(sy) * g.w + sx) * 4];
                        const float a = p[3] / 255.0f * wgt;
                        for (int k = 0; k < 3; ++k) sum[k] += p[k] / 255.0f * a;
                        sum[3] += a;
                    }
                // The whole footprint counts, including any part beyond the bitmap, so pixels at
                // the bitmap's rim come out partly covered. Colour is divided by the alpha sum
                // instead, which undoes the premultiplying.
                area = (sx1 - sx0) * (sy1 - sy0);
                if (sum[3] <= 0 || area <= 0) continue;
                const float cover = std::min(1.0f, sum[3] / area);
                Color c = color;
                if (colourFont) {
                    const Color own(sum[0] / sum[3], sum[1] / sum[3], sum[2] / sum[3], 1);
                    // White texels of a colour font take the asked colour.
                    c = own.r + own.g + own.b < 2.99f ? own : Color(color.r, color.g, color.b, 1);
                    cv.Blend(tx, ty, c, cover);
                } else {
                    cv.Blend(tx, ty, c, cover);
                }
            }
        pen += g.adv;
    }
}

// A fault in one sprite's description, named by sprite and key.
struct AtlasError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Carries the sprite's name so that each check on a JSON value can say where it failed. The
// readers return a value of the right type and range or throw; callers need no error path of their
// own.
class SpriteReader {
public:
    SpriteReader(std::string sprite) : mSprite(std::move(sprite)) {}

    // Being noreturn, it can end a branch with nothing after it, as in the catch block of Colour.
    [[noreturn]] void Fail(const std::string& key, const std::string& why) const {
        throw AtlasError("sprite '" + mSprite + "', key '" + key + "': " + why);
    }
    int Int(const nlohmann::json& j, const std::string& key, int lo, int hi) const {
        if (!j.is_number_integer()) Fail(key, "expected a whole number, got " + j.dump());
        // Read as 64 bits before the range check, so 4294967297 is refused instead of wrapping to
        // 1 in an int.
        const auto v = j.get<int64_t>();
        if (v < lo || v > hi)
            Fail(key, "must be within " + std::to_string(lo) + ".." + std::to_string(hi));
        return int(v);
    }
    float Number(const nlohmann::json& j, const std::string& key, float lo, float hi) const {
        if (!j.is_number()) Fail(key, "expected a number, got " + j.dump());
        const double v = j.get<double>();
        // Written as a negated "within" test so that a NaN, which fails every comparison, is
        // refused too.
        if (!(v >= lo && v <= hi))
            Fail(key, "must be within " + std::to_string(lo) + ".." + std::to_string(hi));
        return float(v);
    }
    Color Colour(const nlohmann::json& d, const char* key, Color def) const {
        // ReadColor's own errors and the JSON library's type errors (text inside a colour array,
        // say) both end up as one message naming the sprite and key.
        try {
            return ReadColor(d, key, def);
        } catch (const std::exception&) {
            Fail(key, "expected \"#RRGGBB(AA)\" or [r, g, b(, a)]");
        }
    }

private:
    std::string mSprite;
};

// Sprites are at most this big, and so is the atlas; more would be no UI art.
constexpr int kMaxAtlasSide = 4096;
// Drawing work per atlas, in shape pixels: a few full passes over the largest atlas.
constexpr int64_t kMaxDrawPixels = int64_t(4) * kMaxAtlasSide * kMaxAtlasSide;

// Signed distance to an ellipse of half sizes hx, hy, to first order: exact enough for a
// one-pixel edge ramp even on a long thin ellipse.
float EllipseDistance(float px, float py, float hx, float hy) {
    // k is 1 on the outline, below 1 inside; dividing (k - 1) by the length of k's gradient, g /
    // k, turns it into pixels. For hx = hy = 10 and the point (9, 0), k = 0.9 and g = 0.09, giving
    // -1. The centre has no gradient and returns the smaller half size instead. Both half sizes
    // must be above zero.
    const float nx = px / hx, ny = py / hy;
    const float k = std::sqrt(nx * nx + ny * ny);
    const float gx = nx / hx, gy = ny / hy;
    const float g = std::sqrt(gx * gx + gy * gy);
    if (k <= 0 || g <= 0) return -std::min(hx, hy);
    return (k - 1.0f) * k / g;
}

// A PNG from the resources, scaled into its box (bilinear, weighed by alpha so clear texels
// lend no colour) and tinted by `color`: art rendered by a script rather than drawn here.
void DrawImage(Canvas& cv, const Clip& clip, const SpriteReader& r, const std::string& where,
               const nlohmann::json& d, int bx, int by, int bw, int bh, const Color& tint) {
    if (!d.contains("image") || !d["image"].is_string())
        r.Fail(where + ".image", "an image shape needs a resource path");
    const std::string path = d["image"].get<std::string>();
#if defined(PUPPY_UI_HAVE_SCENE) && defined(PUPPY_UI_HAVE_RENDER)
    std::string why;
    if (!Resources::IsSafePath(path, &why)) r.Fail(where + ".image", why);
    const auto file = Resources::PathOf(path, ".png");
    std::optional<Image> img;
    if (!file.empty()) img = Image::LoadFile(file.string());
    if (!img || img->Empty()) r.Fail(where + ".image", "no readable image '" + path + ".png'");
    if (img->width > kMaxAtlasSide || img->height > kMaxAtlasSide)
        r.Fail(where + ".image", "larger than " + std::to_string(kMaxAtlasSide) + " a side");
    // Comes after the file checks, so a bad path is reported even for an empty box, and before the
    // divisions by the box size.
    if (bw <= 0 || bh <= 0) return;
    // Coordinates beyond the image repeat its edge texels, so the four-texel sample below may
    // reach one past the border.
    const auto texel = [&](int x, int y) {
        x = std::clamp(x, 0, img->width - 1);
        y = std::clamp(y, 0, img->height - 1);
        return &img->rgba[(size_t(y) * img->width + x) * 4];
    };
    const float sx = float(img->width) / bw, sy = float(img->height) / bh;
    for (int ty = std::max(by, clip.y0); ty < std::min(by + bh, clip.y1); ++ty)
        for (int tx = std::max(bx, clip.x0); tx < std::min(bx + bw, clip.x1); ++tx) {
            // Maps pixel centre to texel centre. A 64-wide image in a 32-wide box has sx = 2, so
            // the first pixel lands at 0.5 * 2 - 0.5 = 0.5, halfway between texels 0 and 1.
            const float gx = (tx - bx + 0.5f) * sx - 0.5f, gy = (ty - by + 0.5f) * sy - 0.5f;
            const int ix = int(std::floor(gx)), iy = int(std::floor(gy));
            const float fx = gx - ix, fy = gy - iy;
            float sum[4] = {0, 0, 0, 0};
            // Bit 0 of k picks the left or right texel, bit 1 the upper or lower. The weight
            // includes the texel's alpha, so sum[3] ends as the interpolated alpha and dividing by
            // it recovers straight colour.
            for (int k = 0; k < 4; ++k) {
                const uint8_t* p = texel(ix + (k & 1), iy + (k >> 1));
                const float w = ((k & 1) ? fx : 1 - fx) * ((k >> 1) ? fy : 1 - fy) * p[3] / 255.0f;
                for (int c = 0; c < 3; ++c) sum[c] += w * p[c] / 255.0f;
                sum[3] += w;
            }
            if (sum[3] <= 0) continue;
            const Color c{sum[0] / sum[3] * tint.r, sum[1] / sum[3] * tint.g,
                          sum[2] / sum[3] * tint.b, tint.a};
            cv.Blend(tx, ty, c, std::min(sum[3], 1.0f));
        }
#else
    (void)cv, (void)clip, (void)bx, (void)by, (void)bw, (void)bh, (void)tint;
    r.Fail(where + ".image", "images need the resources and the renderer built in");
#endif
}

// The outline band (coverage t) laid over the fill, weighed by alpha: a clear fill lends the
// ring's inner edge no colour of its own (mixing straight colours, a white-clear fill paled it).
Color OutlineOver(const Color& fill, const Color& line, float t) {
    // Example: a clear white fill under an opaque black line at t = 0.5 gives la = 0.5 and fa = 0,
    // so the result is black at alpha 0.5 with no white mixed in.
    const float la = line.a * t, fa = fill.a * (1 - t), a = la + fa;
    if (a <= 0) return {line.r, line.g, line.b, 0};
    return {(line.r * la + fill.r * fa) / a, (line.g * la + fill.g * fa) / a,
            (line.b * la + fill.b * fa) / a, a};
}

// Checks one shape's description and paints it over what the sprite already holds, so later shapes
// in the list cover earlier ones. Images and text branch off to their own functions; the remaining
// shapes are drawn here from a signed distance. `where` is the shape's place in the list, used in
// messages.
void DrawShape(Canvas& cv, const SpriteReader& r, const std::string& where, const nlohmann::json& d,
               int sx, int sy, int sw, int sh, int64_t& work) {
    if (!d.is_object()) r.Fail(where, "a shape must be a JSON object");
    // The type is checked before d.value, which would otherwise throw the JSON library's own error
    // without the sprite's name.
    if (d.contains("shape") && !d["shape"].is_string()) r.Fail(where + ".shape", "expected text");
    const std::string shape = d.value("shape", std::string("rect"));
    int bx = sx, by = sy, bw = sw, bh = sh;
    if (d.contains("box")) {
        const auto& b = d["box"];
        if (!b.is_array() || b.size() != 4) r.Fail(where + ".box", "box must be [x, y, w, h]");
        // Inside the sprite or near it; drawing is clipped to the sprite anyway.
        bx = sx + r.Int(b[0], where + ".box", -kMaxAtlasSide, kMaxAtlasSide);
        by = sy + r.Int(b[1], where + ".box", -kMaxAtlasSide, kMaxAtlasSide);
        bw = r.Int(b[2], where + ".box", 0, 2 * kMaxAtlasSide);
        bh = r.Int(b[3], where + ".box", 0, 2 * kMaxAtlasSide);
    }
    const Clip clip{sx, sy, sx + sw, sy + sh};
    const int x0 = std::max(bx, clip.x0), y0 = std::max(by, clip.y0);
    const int x1 = std::min(bx + bw, clip.x1), y1 = std::min(by + bh, clip.y1);
    // Only the part of the box inside the sprite is charged, before any drawing. The count runs on
    // across all sprites of the atlas, so many full-size shapes stacked in one file are refused
    // once they pass 67108864 pixels together.
    work += int64_t(std::max(0, x1 - x0)) * std::max(0, y1 - y0);
    if (work > kMaxDrawPixels)
        r.Fail(where, "the atlas draws more than " + std::to_string(kMaxDrawPixels) +
                          " shape pixels; use fewer or smaller shapes");
    const Color col = r.Colour(d, "color", Color::White());
    if (shape == "image") {
        DrawImage(cv, clip, r, where, d, bx, by, bw, bh, col);
        return;
    }
    if (shape == "glyph" || shape == "emoji") {
        if (d.contains("text") && !d["text"].is_string()) r.Fail(where + ".text", "expected text");
        const std::string text = d.value("text", std::string());
        const bool emoji = shape == "emoji";
        if (d.contains("font") && !d["font"].is_string()) r.Fail(where + ".font", "expected text");
        const std::string font =
            d.value("font", std::string(emoji ? "Noto Color Emoji" : "DejaVu Sans"));
        // Without a size the text follows the box's shorter side: a 64x48 box gives 33.6 for a
        // glyph and 43.2 for an emoji, and an empty box gives 1.
        const float size = d.contains("size")
                               ? r.Number(d["size"], where + ".size", 1, 1024)
                               : std::max(1.0f, float(std::min(bw, bh)) * (emoji ? 0.9f : 0.7f));
        DrawGlyphs(cv, clip, text, font, std::min(size, 1024.0f), bx, by, bw, bh, col, emoji);
        return;
    }
    const bool hasGrad = d.contains("gradient");
    const Color grad = r.Colour(d, "gradient", col);
    const float outline =
        d.contains("outline") ? r.Number(d["outline"], where + ".outline", 0, 4096) : 0.0f;
    const Color outCol = r.Colour(d, "outlineColor", Color::Black());
    const float hx = bw * 0.5f, hy = bh * 0.5f;
    float radius = 0;
    // The radius is capped at half the shorter side, where the ends become semicircles: 30 asked
    // for in a 40x20 box becomes 10. A plain rect keeps radius 0.
    if (shape == "roundrect")
        radius = std::min(
            d.contains("radius") ? r.Number(d["radius"], where + ".radius", 0, 1e6f) : 8.0f,
            std::min(hx, hy));
    else if (shape != "rect" && shape != "circle" && shape != "ellipse")
        r.Fail(where + ".shape", "unknown shape '" + shape + "'");
    // After the option checks, so mistakes in an empty box are still reported; the distance and
    // gradient code below divides by the box's size.
    if (bw <= 0 || bh <= 0) return;
    for (int ty = y0; ty < y1; ++ty)
        for (int tx = x0; tx < x1; ++tx) {
            const int x = tx - bx, y = ty - by;
            const float px = x + 0.5f - hx, py = y + 0.5f - hy;
            const float dist = shape == "circle" || shape == "ellipse"
                                   ? EllipseDistance(px, py, hx, hy)
                                   : RoundBoxDistance(px, py, hx, hy, radius);
            // A one-pixel ramp across the edge: smooth at any size.
            const float cover = math::Clamp01(0.5f - dist);
            if (cover <= 0) continue;
            Color c = hasGrad ? Color::Lerp(col, grad, (y + 0.5f) / bh) : col;
            // The outline lies inside the shape's edge. For a width of 2 the band is full from
            // distance -1.5 outwards, half at -2 and gone at -2.5, while the outer edge fades
            // through `cover`.
            if (outline > 0) c = OutlineOver(c, outCol, math::Clamp01(dist + outline + 0.5f));
            cv.Blend(tx, ty, c, cover);
        }
}

// Texels that are fully transparent still reach the screen through linear filtering: give
// them the colour of their visible neighbours (so an edge fades to its own colour, never to
// black), then copy the sprite's edge texels out into its padding (so a sample at the very
// edge of the sprite meets the same colour and alpha).
void Extrude(std::vector<uint8_t>& px, int width, const UISpriteData& s, int pad) {
    const auto at = [&](int x, int y) { return &px[(size_t(y) * width + x) * 4]; };
    const int w = s.width, h = s.height;
    // Marks the texels whose colour may be lent to neighbours: at first those with any alpha,
    // later also those filled by an earlier pass.
    std::vector<uint8_t> known(size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) known[size_t(y) * w + x] = at(s.x + x, s.y + y)[3] > 0;
    // Two rings are all that bilinear sampling with a little minification reaches.
    for (int pass = 0; pass < 2; ++pass) {
        // Newly filled texels are marked only after the pass ends. Marking them at once would let
        // a colour run across the sprite in scan order instead of growing by one ring.
        std::vector<std::pair<int, int>> filled;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                if (known[size_t(y) * w + x]) continue;
                int sum[3] = {0, 0, 0}, n = 0;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = x + dx, ny = y + dy;
                        if (nx < 0 || ny < 0 || nx >= w || ny >= h || !known[size_t(ny) * w + nx])
                            continue;
                        const uint8_t* q = at(s.x + nx, s.y + ny);
                        for (int k = 0; k < 3; ++k) sum[k] += q[k];
                        ++n;
                    }
                if (n == 0) continue;
                uint8_t* p = at(s.x + x, s.y + y);
                // The mean rounded to nearest: a sum of 10 over 4 neighbours gives (10 + 2) / 4 =
                // 3. Alpha is left at 0, so the texel stays invisible.
                for (int k = 0; k < 3; ++k) p[k] = uint8_t((sum[k] + n / 2) / n);
                filled.emplace_back(x, y);
            }
        for (auto [x, y] : filled) known[size_t(y) * w + x] = 1;
    }
    // Rows first, then whole columns (corners included).
    for (int y = 0; y < h; ++y)
        for (int k = 1; k <= pad; ++k) {
            std::memcpy(at(s.x - k, s.y + y), at(s.x, s.y + y), 4);
            std::memcpy(at(s.x + w - 1 + k, s.y + y), at(s.x + w - 1, s.y + y), 4);
        }
    // Copies whole rows with their side padding, which the loop above has just filled; that is how
    // the corners get their colour. With pad 2 a 32-wide sprite copies 36 texels. The sprite needs
    // `pad` free texels on each side, which the packing in FromJson reserves.
    for (int k = 1; k <= pad; ++k) {
        std::memcpy(at(s.x - pad, s.y - k), at(s.x - pad, s.y), size_t(w + 2 * pad) * 4);
        std::memcpy(at(s.x - pad, s.y + h - 1 + k), at(s.x - pad, s.y + h - 1),
                    size_t(w + 2 * pad) * 4);
    }
}

}  // namespace

std::shared_ptr<UIAtlas> UIAtlas::FromJson(const nlohmann::json& j, std::string name,
                                           std::string* error) {
    try {
        if (!j.is_object() || !j.contains("sprites") || !j["sprites"].is_array())
            throw std::runtime_error("key 'sprites': an atlas needs a \"sprites\" list");
        const SpriteReader atlasReader("(atlas)");
        // Read first because the size limits and the packing below depend on it; the reader is
        // named "(atlas)" since no sprite is at fault.
        const int pad = j.contains("padding") ? atlasReader.Int(j["padding"], "padding", 0, 16) : 2;
        // Shelf packing, tallest first, into a power-of-two width. Each sprite keeps `pad`
        // texels of its own on every side, filled from its edges.
        struct Item {
            const nlohmann::json* j;
            std::string name;
            int w, h;
        };
        // Each item points at its sprite's JSON inside `j`, which outlives this call's use of it,
        // so the drawing pass can go back to the description.
        std::vector<Item> items;
        int64_t area = 0;
        for (size_t i = 0; i < j["sprites"].size(); ++i) {
            const auto& s = j["sprites"][i];
            if (!s.is_object() || !s.contains("name") || !s["name"].is_string())
                throw std::runtime_error("key 'sprites[" + std::to_string(i) +
                                         "].name': every sprite needs a name");
            const SpriteReader r(s["name"].get<std::string>());
            const auto& sz = s.value("size", nlohmann::json::array({32, 32}));
            if (!sz.is_array() || sz.size() != 2) r.Fail("size", "size must be [w, h] > 0");
            // The limit leaves room for the padding: with pad 2 a side may be at most 4092.
            const int w = r.Int(sz[0], "size", 1, kMaxAtlasSide - 2 * pad);
            const int h = r.Int(sz[1], "size", 1, kMaxAtlasSide - 2 * pad);
            items.push_back({&s, s["name"].get<std::string>(), w, h});
            // Padding is included. Checking after each sprite stops an impossible list early and
            // keeps the sum small.
            area += int64_t(w + 2 * pad) * (h + 2 * pad);
            if (area > int64_t(kMaxAtlasSide) * kMaxAtlasSide)
                r.Fail("size", "the sprites do not fit in a " + std::to_string(kMaxAtlasSide) +
                                   "x" + std::to_string(kMaxAtlasSide) + " atlas");
        }
        // Aims for twice the needed area to allow for gaps. Ten 64x64 sprites with pad 2 need 10 *
        // 68 * 68 = 46240 texels; doubled that is 92480, which 256 squared does not reach, so the
        // width is 512. Seven fit on a shelf, two shelves take 136 rows, and the height becomes
        // 256.
        int width = 64;
        while (int64_t(width) * width < area * 2 && width < kMaxAtlasSide) width *= 2;
        // A long thin sprite widens the atlas instead of being refused.
        for (const Item& it : items)
            while (width < it.w + 2 * pad && width < kMaxAtlasSide) width *= 2;
        // Sorts indices, not items, so the atlas keeps its sprites in file order. The stable sort
        // leaves equal heights in that order too, which makes the layout the same on each load.
        std::vector<size_t> order(items.size());
        for (size_t i = 0; i < order.size(); ++i) order[i] = i;
        std::stable_sort(order.begin(), order.end(),
                         [&](size_t a, size_t b) { return items[a].h > items[b].h; });
        std::vector<std::pair<int, int>> place(items.size());
        int x = 0, y = 0, shelf = 0;
        for (size_t i : order) {
            const int cw = items[i].w + 2 * pad, ch = items[i].h + 2 * pad;
            if (cw > width) SpriteReader(items[i].name).Fail("size", "wider than the atlas");
            // The cell does not fit on this shelf: start a new one below the tallest cell of the
            // old. As cells come tallest first, the first on a shelf sets its height.
            if (x + cw > width) {
                x = 0;
                y += shelf;
                shelf = 0;
            }
            // Stores the sprite's own corner, inside its padding.
            place[i] = {x + pad, y + pad};
            x += cw;
            shelf = std::max(shelf, ch);
            if (y + shelf > kMaxAtlasSide)
                SpriteReader(items[i].name)
                    .Fail("size", "the sprites do not fit in a " + std::to_string(kMaxAtlasSide) +
                                      "x" + std::to_string(kMaxAtlasSide) + " atlas");
        }
        // The loop above kept y + shelf within 4096, so doubling stops there at the latest. An
        // empty sprite list gives a clear 64x64 atlas.
        int height = 64;
        while (height < y + shelf) height *= 2;
        auto atlas = std::make_shared<UIAtlas>(std::move(name), width, height);
        Canvas cv{atlas->mPixels, width, height};
        int64_t work = 0;
        for (size_t i = 0; i < items.size(); ++i) {
            const auto& s = *items[i].j;
            const SpriteReader r(items[i].name);
            UISpriteData d;
            d.name = items[i].name;
            d.x = place[i].first;
            d.y = place[i].second;
            d.width = items[i].w;
            d.height = items[i].h;
            if (s.contains("border")) {
                const auto& b = s["border"];
                // The order is left, bottom, right, top; each value is held within the sprite's
                // size along its own axis.
                if (!b.is_array() || b.size() != 4) r.Fail("border", "border must be [l, b, r, t]");
                d.borderLeft = r.Int(b[0], "border", 0, d.width);
                d.borderBottom = r.Int(b[1], "border", 0, d.height);
                d.borderRight = r.Int(b[2], "border", 0, d.width);
                d.borderTop = r.Int(b[3], "border", 0, d.height);
            }
            // A sprite without a draw list is allowed and stays transparent.
            const auto draw = s.value("draw", nlohmann::json::array());
            if (!draw.is_array()) r.Fail("draw", "expected a list of shapes");
            for (size_t k = 0; k < draw.size(); ++k)
                DrawShape(cv, r, "draw[" + std::to_string(k) + "]", draw[k], d.x, d.y, d.width,
                          d.height, work);
            // Runs once all the sprite's shapes are drawn, since it copies the final edge texels.
            // It writes only within the sprite's padded cell, so neighbours already drawn are
            // untouched.
            Extrude(atlas->mPixels, width, d, pad);
            atlas->mSprites.push_back(std::move(d));
        }
        return atlas;
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        return nullptr;
    }
}

std::shared_ptr<UIAtlas> UIAtlas::Load(std::string_view path) {
#ifdef PUPPY_UI_HAVE_SCENE
    // A static initialiser runs once, even with several threads calling, so the loader is
    // registered before the first Resources::Load below and not again.
    static const bool registered = [] {
        Resources::RegisterLoader<UIAtlas>([](std::string_view p) -> std::shared_ptr<UIAtlas> {
            const auto file = Resources::PathOf(p, ".json");
            if (file.empty()) return nullptr;
            const std::string fileName = "resources/" + std::string(p) + ".json";
            nlohmann::json j;
            // Reading errors are logged here and FromJson's below, with the file name added to the
            // latter; either way the loader returns null.
            try {
                j = DataFile::ReadJson(file, fileName);
            } catch (const LoadError& e) {
                Log::ErrorF("Atlas: {}", e.what());
                return nullptr;
            }
            std::string err;
            auto atlas = FromJson(j, std::string(p), &err);
            if (!atlas) Log::ErrorF("Atlas: {}: {}", fileName, err);
            return atlas;
        });
        return true;
    }();
    (void)registered;
    return Resources::Load<UIAtlas>(path);
#else
    Log::ErrorF("Atlas {}: resource loading is not built in", std::string(path));
    return nullptr;
#endif
}

}  // namespace engine
