/*
 * Lays out a string as textured quads in a mesh of its own, one quad for each glyph that has a
 * picture. DrawMesh does the work when asked for the mesh: it hashes the settings, returns the old
 * mesh if nothing differs, and otherwise measures the lines, places them by anchor and alignment,
 * and emits the quads. Measuring comes first because alignment needs the widest line, and because
 * it loads the glyphs before their atlas coordinates are used. The font's atlas is put into the
 * material at the end of a rebuild.
 */
#include "engine/core/GameObject.h"
#include "engine/render/Font.h"
#include "engine/render/Renderers.h"
#include "engine/render/Texture.h"

namespace engine {

ENGINE_REGISTER(TextMesh)

TextMesh::TextMesh() {
    // Created per component, since DrawMesh writes the atlas texture of this component's font into
    // it.
    SetSharedMaterial(Material::Create("GUI/Text Shader"));
    mMesh = std::make_shared<engine::Mesh>();
    mMesh->MarkDynamic();
}

void TextMesh::Describe(TypeBuilder<TextMesh>& t) {
    t.Setting("Text", &TextMesh::Text)
        .Setting("FontSize", &TextMesh::FontSize)
        .Setting("CharacterSize", &TextMesh::CharacterSize)
        .Setting("LineSpacing", &TextMesh::LineSpacing)
        .Enum("Anchor", &TextMesh::Anchor,
              {{"UpperLeft", TextAnchor::UpperLeft},
               {"UpperCenter", TextAnchor::UpperCenter},
               {"UpperRight", TextAnchor::UpperRight},
               {"MiddleLeft", TextAnchor::MiddleLeft},
               {"MiddleCenter", TextAnchor::MiddleCenter},
               {"MiddleRight", TextAnchor::MiddleRight},
               {"LowerLeft", TextAnchor::LowerLeft},
               {"LowerCenter", TextAnchor::LowerCenter},
               {"LowerRight", TextAnchor::LowerRight}})
        .Enum("Alignment", &TextMesh::Alignment,
              {{"Left", TextAlignment::Left},
               {"Center", TextAlignment::Center},
               {"Right", TextAlignment::Right}})
        .Setting("Color", &TextMesh::Color)
        .Property("Font", &TextMesh::SetFontPath);
}

void TextMesh::SetFontPath(AssetPath path) {
    // An empty path clears the font, and the next DrawMesh falls back to the default one.
    mFont = path.Empty() ? nullptr : Font::Load(path.path);
}

engine::Mesh* TextMesh::DrawMesh() {
    if (!mFont) mFont = Font::Default();
    if (!mFont || Text.empty()) return nullptr;
    // A zero or negative FontSize is laid out at one pixel.
    const int size = std::max(FontSize, 1);
    // Rebuild only when something that shapes the text changed.
    uint64_t key = std::hash<std::string>()(Text);
    auto mix = [&](uint64_t v) { key ^= v + 0x9e3779b97f4a7c15ull + (key << 6) + (key >> 2); };
    mix(uint64_t(size));
    mix(std::hash<float>()(CharacterSize));
    mix(std::hash<float>()(LineSpacing));
    mix(uint64_t(Anchor) * 31 + uint64_t(Alignment));
    // Taken before any glyph is loaded. If the loads below change the generation, the key stored
    // at the end no longer matches and the next draw lays the text out again.
    mix(mFont->AtlasGeneration());
    mix(std::hash<float>()(Color.r + Color.g * 3 + Color.b * 7 + Color.a * 13));
    // The string itself is compared too, so two texts with equal hashes cannot be mistaken for
    // each other.
    if (key == mBuiltKey && mBuiltText == Text) return mMesh.get();

    const std::u32string text = DecodeUtf8(Text);
    // Lines first (for alignment), in pixels with y up from the first baseline.
    std::vector<std::pair<size_t, size_t>> lines;
    std::vector<float> widths;
    size_t start = 0;
    // Runs one step past the end to close the last line: "AB\nC" gives the ranges 0 to 2 and 3 to
    // 4, and a trailing newline adds an empty line. At least one line always results, so
    // lines.size() - 1 below cannot wrap.
    for (size_t i = 0; i <= text.size(); ++i)
        if (i == text.size() || text[i] == '\n') {
            lines.push_back({start, i});
            float w = 0;
            for (size_t k = start; k < i; ++k)
                if (const Glyph* g = mFont->GetGlyph(text[k], size)) w += g->advance;
            widths.push_back(w);
            start = i + 1;
        }
    // Getting glyphs may have restarted the atlas; uvs are taken below, after all loads.
    const float lineH = mFont->LineHeight(size) * LineSpacing;
    const float ascent = mFont->Ascent(size);
    const float total = lineH * float(lines.size() - 1) + ascent + mFont->Descent(size);
    float maxW = 0;
    for (float w : widths) maxW = std::max(maxW, w);
    // Relies on the anchors being numbered row by row from the upper left, so 4 gives column 1 and
    // row 1, the middle centre.
    const int col = int(Anchor) % 3, row = int(Anchor) / 3;
    const float ox = col == 0 ? 0 : (col == 1 ? -maxW * 0.5f : -maxW);
    // With two lines, a line height of 20, ascent 15 and descent 5, total is 40. A middle anchor
    // puts top at 20 and the baselines at 5 and -15, so the block spans 20 to -20.
    const float top = row == 0 ? 0 : (row == 1 ? total * 0.5f : total);
    const float scale = CharacterSize * 0.1f;

    auto& m = *mMesh;
    // The same mesh object is refilled, so the pointer handed out stays the same across rebuilds.
    m.Clear();
    m.MarkDynamic();
    for (size_t li = 0; li < lines.size(); ++li) {
        // Lines are aligned within the widest one: for widths 100 and 60, both centred, ox is -50
        // and the second line starts at -50 + 20 = -30.
        const float align = Alignment == TextAlignment::Left
                                ? 0
                                : (Alignment == TextAlignment::Center ? (maxW - widths[li]) * 0.5f
                                                                      : maxW - widths[li]);
        float pen = ox + align;
        const float baseline = top - ascent - lineH * float(li);
        for (size_t k = lines[li].first; k < lines[li].second; ++k) {
            const Glyph* g = mFont->GetGlyph(text[k], size);
            if (!g) continue;
            // Glyphs without a picture, such as spaces, add no quad but still move the pen.
            if (g->width > 0) {
                const float x0 = (pen + g->bearingX) * scale, x1 = x0 + g->width * scale;
                const float y1 = (baseline + g->bearingY) * scale, y0 = y1 - g->height * scale;
                const uint32_t b = uint32_t(m.vertices.size());
                m.vertices.insert(m.vertices.end(),
                                  {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}});
                m.uv.insert(m.uv.end(), {{g->uv.x, g->uv.y},
                                         {g->uv.z, g->uv.y},
                                         {g->uv.z, g->uv.w},
                                         {g->uv.x, g->uv.w}});
                // Colour glyphs (emoji) keep their own colours.
                const engine::Color c = g->colored ? engine::Color(1, 1, 1, Color.a) : Color;
                for (int v = 0; v < 4; ++v) {
                    m.colors.push_back(c);
                    m.normals.push_back({0, 0, -1});
                }
                // Corners run from the lower left around to the upper left, and this index order
                // makes both triangles face -z, the same way as the normals.
                m.triangles.insert(m.triangles.end(), {b, b + 2, b + 1, b, b + 3, b + 2});
            }
            pen += g->advance;
        }
    }
    m.MarkChanged();
    // Compared only after all glyphs are loaded, as loading may have changed which texture the
    // font uses.
    if (auto mat = SharedMaterial(); mat && mat->MainTexture() != mFont->AtlasTexture())
        mat->SetMainTexture(mFont->AtlasTexture());
    mBuiltKey = key;
    mBuiltText = Text;
    return mMesh.get();
}

}  // namespace engine
