#include "engine/ui/UIAtlas.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <mutex>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/ui/UIText.h"
#ifdef PUPPY_UI_HAVE_SCENE
#include "engine/scene/SceneModule.h"
#endif
#ifdef PUPPY_UI_HAVE_RENDER
#include "engine/render/Render.h"
#endif

namespace engine {

UIAtlas::UIAtlas(std::string name, int width, int height)
    : mName(std::move(name)),
      mWidth(width),
      mHeight(height),
      mPixels(size_t(std::max(width, 0)) * size_t(std::max(height, 0)) * 4, 0) {}

const UISpriteData* UIAtlas::GetSprite(std::string_view name) const {
    for (const auto& s : mSprites)
        if (s.name == name) return &s;
    return nullptr;
}

void UIAtlas::PixelRectToUV(float x0, float y0, float x1, float y1, float& u0, float& v0, float& u1,
                            float& v1) const {
    const float w = float(std::max(mWidth, 1)), h = float(std::max(mHeight, 1));
    u0 = x0 / w;
    u1 = x1 / w;
    // Image rows run top-down; texture v runs bottom-up.
    v0 = 1.0f - y1 / h;
    v1 = 1.0f - y0 / h;
}

std::shared_ptr<Texture> UIAtlas::GetTexture() const {
#ifdef PUPPY_UI_HAVE_RENDER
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

struct Canvas {
    std::vector<uint8_t>& px;
    int w, h;
    // Blends colour c with coverage a (0..1) over pixel (x, y).
    void Blend(int x, int y, const Color& c, float a) {
        if (x < 0 || y < 0 || x >= w || y >= h || a <= 0) return;
        uint8_t* p = &px[(size_t(y) * w + x) * 4];
        const float sa = c.a * a, da = p[3] / 255.0f;
        const float oa = sa + da * (1 - sa);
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
    const float qx = std::fabs(px) - hx + r, qy = std::fabs(py) - hy + r;
    const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
}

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
        if (FcPatternGetString(match, FC_FILE, 0, &f) == FcResultMatch)
            file = reinterpret_cast<char*>(f);
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pat);
    cache[family] = file;
    return file;
}

// Draws text centred in the box; colour bitmaps (emoji) keep their own colours.
void DrawGlyphs(Canvas& cv, const std::string& text, const std::string& family, float size, int bx,
                int by, int bw, int bh, const Color& color, bool colourFont) {
    static FT_Library lib = nullptr;
    if (!lib && FT_Init_FreeType(&lib)) return;
    const std::string file = FindFontFile(family);
    FT_Face face = nullptr;
    if (file.empty() || FT_New_Face(lib, file.c_str(), 0, &face)) {
        Log::WarningF("Atlas glyph: no font for '{}'", family);
        return;
    }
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
                    o[0] = a > 0 ? uint8_t(std::min(255.0f, s[2] / a)) : 0;
                    o[1] = a > 0 ? uint8_t(std::min(255.0f, s[1] / a)) : 0;
                    o[2] = a > 0 ? uint8_t(std::min(255.0f, s[0] / a)) : 0;
                    o[3] = s[3];
                } else {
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
    const float tw = penW * scale, th = (ascent + descent) * scale;
    const float ox = bx + (bw - tw) * 0.5f, oy = by + (bh - th) * 0.5f;
    float pen = 0;
    for (const G& g : glyphs) {
        // Nearest sampling of the (possibly scaled) bitmap into place.
        const int dw = int(std::ceil(g.w * scale)), dh = int(std::ceil(g.h * scale));
        const float gx = ox + (pen + g.left) * scale, gy = oy + (ascent - g.top) * scale;
        for (int y = 0; y < dh; ++y)
            for (int x = 0; x < dw; ++x) {
                const int sx = std::min(g.w - 1, int(x / scale)),
                          sy = std::min(g.h - 1, int(y / scale));
                const uint8_t* s = &g.rgba[(size_t(sy) * g.w + sx) * 4];
                Color c = colourFont && s[0] + s[1] + s[2] < 765
                              ? Color(s[0] / 255.0f, s[1] / 255.0f, s[2] / 255.0f, 1)
                              : color;
                if (colourFont) c.a = 1;
                cv.Blend(int(gx) + x, int(gy) + y, c,
                         s[3] / 255.0f * (colourFont ? 1 : color.a) / std::max(c.a, 1e-3f));
            }
        pen += g.adv;
    }
}

void DrawShape(Canvas& cv, const nlohmann::json& d, int sx, int sy, int sw, int sh) {
    const std::string shape = d.value("shape", std::string("rect"));
    int bx = sx, by = sy, bw = sw, bh = sh;
    if (d.contains("box")) {
        const auto& b = d["box"];
        if (!b.is_array() || b.size() != 4) throw std::runtime_error("box must be [x, y, w, h]");
        bx = sx + b[0].get<int>();
        by = sy + b[1].get<int>();
        bw = b[2].get<int>();
        bh = b[3].get<int>();
    }
    const Color col = ReadColor(d, "color", Color::White());
    if (shape == "glyph" || shape == "emoji") {
        const std::string text = d.value("text", std::string());
        const bool emoji = shape == "emoji";
        const std::string font =
            d.value("font", std::string(emoji ? "Noto Color Emoji" : "DejaVu Sans"));
        const float size = d.value("size", float(std::min(bw, bh)) * (emoji ? 0.9f : 0.7f));
        DrawGlyphs(cv, text, font, size, bx, by, bw, bh, col, emoji);
        return;
    }
    const bool hasGrad = d.contains("gradient");
    const Color grad = ReadColor(d, "gradient", col);
    const float outline = d.value("outline", 0.0f);
    const Color outCol = ReadColor(d, "outlineColor", Color::Black());
    const float hx = bw * 0.5f, hy = bh * 0.5f;
    float radius = 0;
    if (shape == "roundrect")
        radius = std::min(d.value("radius", 8.0f), std::min(hx, hy));
    else if (shape != "rect" && shape != "circle" && shape != "ellipse")
        throw std::runtime_error("unknown shape '" + shape + "'");
    for (int y = 0; y < bh; ++y)
        for (int x = 0; x < bw; ++x) {
            const float px = x + 0.5f - hx, py = y + 0.5f - hy;
            float dist;
            if (shape == "circle" || shape == "ellipse") {
                // Distance scaled to the ellipse: good enough for antialiasing edges.
                const float nx = px / hx, ny = py / hy;
                dist = (std::sqrt(nx * nx + ny * ny) - 1.0f) * std::min(hx, hy);
            } else {
                dist = RoundBoxDistance(px, py, hx, hy, radius);
            }
            const float cover = math::Clamp01(0.5f - dist);
            if (cover <= 0) continue;
            Color c = hasGrad ? Color::Lerp(col, grad, (y + 0.5f) / bh) : col;
            if (outline > 0) c = Color::Lerp(c, outCol, math::Clamp01(dist + outline + 0.5f));
            cv.Blend(bx + x, by + y, c, cover);
        }
}

}  // namespace

std::shared_ptr<UIAtlas> UIAtlas::FromJson(const nlohmann::json& j, std::string name,
                                           std::string* error) {
    try {
        if (!j.is_object() || !j.contains("sprites") || !j["sprites"].is_array())
            throw std::runtime_error("an atlas needs a \"sprites\" list");
        const int pad = j.value("padding", 2);
        // Shelf packing, tallest first, into a power-of-two width.
        struct Item {
            const nlohmann::json* j;
            int w, h;
        };
        std::vector<Item> items;
        int area = 0;
        for (const auto& s : j["sprites"]) {
            if (!s.is_object() || !s.contains("name") || !s["name"].is_string())
                throw std::runtime_error("every sprite needs a name");
            const auto& sz = s.value("size", nlohmann::json::array({32, 32}));
            if (!sz.is_array() || sz.size() != 2 || !sz[0].is_number_integer() ||
                !sz[1].is_number_integer() || sz[0].get<int>() <= 0 || sz[1].get<int>() <= 0)
                throw std::runtime_error("sprite " + s["name"].get<std::string>() +
                                         ": size must be [w, h] > 0");
            items.push_back({&s, sz[0].get<int>(), sz[1].get<int>()});
            area += (items.back().w + pad) * (items.back().h + pad);
        }
        int width = 64;
        while (width * width < area * 2 && width < 4096) width *= 2;
        std::vector<size_t> order(items.size());
        for (size_t i = 0; i < order.size(); ++i) order[i] = i;
        std::stable_sort(order.begin(), order.end(),
                         [&](size_t a, size_t b) { return items[a].h > items[b].h; });
        std::vector<std::pair<int, int>> place(items.size());
        int x = pad, y = pad, shelf = 0;
        for (size_t i : order) {
            if (items[i].w + 2 * pad > width)
                throw std::runtime_error("sprite wider than the atlas");
            if (x + items[i].w + pad > width) {
                x = pad;
                y += shelf + pad;
                shelf = 0;
            }
            place[i] = {x, y};
            x += items[i].w + pad;
            shelf = std::max(shelf, items[i].h);
        }
        int height = 64;
        while (height < y + shelf + pad) height *= 2;
        auto atlas = std::make_shared<UIAtlas>(std::move(name), width, height);
        Canvas cv{atlas->mPixels, width, height};
        for (size_t i = 0; i < items.size(); ++i) {
            const auto& s = *items[i].j;
            UISpriteData d;
            d.name = s["name"].get<std::string>();
            d.x = place[i].first;
            d.y = place[i].second;
            d.width = items[i].w;
            d.height = items[i].h;
            if (s.contains("border")) {
                const auto& b = s["border"];
                if (!b.is_array() || b.size() != 4)
                    throw std::runtime_error("border must be [l, b, r, t]");
                d.borderLeft = b[0].get<int>();
                d.borderBottom = b[1].get<int>();
                d.borderRight = b[2].get<int>();
                d.borderTop = b[3].get<int>();
            }
            for (const auto& shape : s.value("draw", nlohmann::json::array()))
                DrawShape(cv, shape, d.x, d.y, d.width, d.height);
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
    static const bool registered = [] {
        Resources::RegisterLoader<UIAtlas>([](std::string_view p) -> std::shared_ptr<UIAtlas> {
            const auto file = Resources::PathOf(p, ".json");
            if (file.empty()) return nullptr;
            std::ifstream in(file);
            if (!in) {
                Log::ErrorF("Atlas not found: {}", std::string(p));
                return nullptr;
            }
            nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
            std::string err = j.is_discarded() ? "not valid JSON" : "";
            auto atlas = err.empty() ? FromJson(j, std::string(p), &err) : nullptr;
            if (!atlas) Log::ErrorF("Atlas {}: {}", std::string(p), err);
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
