/*
 * Turns a label's text into glyph quads. The setters store a value and mark the widget changed,
 * and a later fill reaches OnFill, which calls Layout to parse the markup, wrap lines and shrink
 * the size where asked, then place the quads. Glyph metrics and uvs come from a custom glyph
 * source if one is set, else from the active font's atlas. The atlas can start over and move its
 * glyphs, so each fill records the atlas generation, and GeometryStale compares it later.
 */
#include "engine/ui/UILabel.h"

#include <cmath>

#ifdef PUPPY_UI_HAVE_RENDER
#include "engine/render/Render.h"
#endif

namespace engine {

ENGINE_REGISTER(UILabel)

void UILabel::Describe(TypeBuilder<UILabel>& t) {
    // Text, FontSize and Font go through setters that mark the widget changed. The others are
    // plain fields, so code that writes one at run time must call MarkAsChanged itself.
    t.Property("Text", &UILabel::SetText)
        .Property("FontSize", &UILabel::SetFontSize)
        .Property("Font", &UILabel::SetFontPath)
        .Enum("Alignment", &UILabel::Alignment,
              {{"Automatic", UILabelAlignment::Automatic},
               {"Left", UILabelAlignment::Left},
               {"Center", UILabelAlignment::Center},
               {"Right", UILabelAlignment::Right}})
        .Enum("Overflow", &UILabel::Overflow,
              {{"ShrinkContent", UILabelOverflow::ShrinkContent},
               {"ClampContent", UILabelOverflow::ClampContent},
               {"ResizeFreely", UILabelOverflow::ResizeFreely},
               {"ResizeHeight", UILabelOverflow::ResizeHeight}})
        .Setting("SupportEncoding", &UILabel::SupportEncoding)
        .Enum("Effect", &UILabel::Effect,
              {{"None", UILabelEffect::None},
               {"Shadow", UILabelEffect::Shadow},
               {"Outline", UILabelEffect::Outline}})
        .Setting("EffectColor", &UILabel::EffectColor)
        .Setting("EffectDistance", &UILabel::EffectDistance)
        .Setting("SpacingX", &UILabel::SpacingX)
        .Setting("SpacingY", &UILabel::SpacingY)
        .Setting("MaxLineCount", &UILabel::MaxLineCount);
}

void UILabel::SetText(std::string text) {
    // Setting the same text again keeps the geometry already built.
    if (text == mText) return;
    mText = std::move(text);
    MarkAsChanged();
}

void UILabel::SetFontSize(int size) {
    // A size below 1 becomes 1, which is also where shrinking stops.
    mFontSize = std::max(size, 1);
    MarkAsChanged();
}

void UILabel::SetFont(std::shared_ptr<Font> f) {
    mFont = std::move(f);
    MarkAsChanged();
}

void UILabel::SetFontPath(AssetPath p) {
#ifdef PUPPY_UI_HAVE_RENDER
    // An empty path clears the label's own font, so ActiveFont falls back to the default.
    SetFont(p.Empty() ? nullptr : Font::Load(p.path));
#else
    (void)p;
#endif
}

Font* UILabel::ActiveFont() const {
#ifdef PUPPY_UI_HAVE_RENDER
    if (mFont) return mFont.get();
    // Fetched at first need and held from then on, so the raw pointer returned stays valid.
    static const std::shared_ptr<Font> fallback = Font::Default();
    return fallback.get();
#else
    return nullptr;
#endif
}

std::shared_ptr<Texture> UILabel::MainTexture() const {
#ifdef PUPPY_UI_HAVE_RENDER
    // A custom glyph source has no atlas, hence no texture.
    if (Font* f = ActiveFont(); f && !mGlyphs) return f->AtlasTexture();
#endif
    return nullptr;
}

bool UILabel::GeometryStale() const {
#ifdef PUPPY_UI_HAVE_RENDER
    // Another label's glyphs may have restarted the shared atlas since this fill, leaving the uvs
    // here pointing at the wrong places.
    if (Font* f = ActiveFont(); f && !mGlyphs) return f->AtlasGeneration() != mAtlasGeneration;
#endif
    return false;
}

bool UILabel::Glyph(char32_t c, int size, UIGlyphInfo& out) const {
    // A custom source replaces the font entirely: when it returns false, the font is not tried.
    if (mGlyphs) return mGlyphs(c, size, out);
#ifdef PUPPY_UI_HAVE_RENDER
    if (Font* f = ActiveFont()) {
        const engine::Glyph* g = f->GetGlyph(c, size);
        if (!g) return false;
        out.advance = g->advance;
        // Bearing Y is the glyph's top above the baseline: with bearing 8 and height 10 the quad
        // runs from -2 to 8.
        out.rect = {g->bearingX, g->bearingY - g->height, g->bearingX + g->width, g->bearingY};
        out.uv = {g->uv.x, g->uv.y, g->uv.z, g->uv.w};
        return true;
    }
#endif
    (void)c, (void)size, (void)out;
    return false;
}

void UILabel::MakePixelPerfect() {
    // Labels size themselves to their text when resizing freely.
    const UILabelOverflow keep = Overflow;
    // Layout writes the width and height only in the resizing modes, so the mode is switched just
    // long enough for Geometry to lay out, then put back.
    Overflow = UILabelOverflow::ResizeFreely;
    MarkAsChanged();
    Geometry();
    Overflow = keep;
}

void UILabel::OnFill(UIGeometry& g) {
#ifdef PUPPY_UI_HAVE_RENDER
    // New glyphs may fill the font atlas, which then starts over and moves every glyph:
    // lay out again so all uvs come from the same atlas.
    Font* f = mGlyphs ? nullptr : ActiveFont();
    for (int attempt = 0; attempt < 2; ++attempt) {
        const uint64_t gen = f ? f->AtlasGeneration() : 0;
        // A second pass must drop the first one's quads, whose uvs belong to the old atlas.
        g.Clear();
        Layout(g);
        mAtlasGeneration = f ? f->AtlasGeneration() : 0;
        if (mAtlasGeneration == gen) break;
    }
#else
    Layout(g);
#endif
}

void UILabel::Layout(UIGeometry& g) {
    struct Placed {
        char32_t ch;
        Color col;
        float x;
        int line;
        UIGlyphInfo gi;
    };
    // A label lays out again whenever its panel rebuilds: the buffers stay (one label at a
    // time; Glyph does not lay out).
    thread_local std::vector<UIStyledChar> chars;
    thread_local std::vector<Placed> placed;
    thread_local std::vector<float> lineWidths;
    ParseMarkup(mText, DrawColor(), SupportEncoding, chars);
    const float boxW = float(mWidth), boxH = float(mHeight);
    const bool wrap = Overflow != UILabelOverflow::ResizeFreely;
    int size = mFontSize;
    // Lays out at `size`; false when it does not fit and shrinking is asked for.
    auto layout = [&](int sz) {
        placed.clear();
        lineWidths.assign(1, 0.0f);
        float x = 0;
        int line = 0;
        size_t lineStart = 0;
        for (const auto& c : chars) {
            if (c.ch == '\n') {
                lineWidths[line] = x;
                ++line;
                lineWidths.push_back(0);
                x = 0;
                lineStart = placed.size();
                continue;
            }
            UIGlyphInfo gi;
            // A character without a glyph is skipped and takes no width.
            if (!Glyph(c.ch, sz, gi)) continue;
            // The test for x > 0 lets a glyph wider than the box stay on its line instead of
            // leaving an empty one before it.
            if (wrap && x + gi.advance > boxW && x > 0) {
                // Break at the last space of the line when there is one, else here (CJK).
                size_t br = placed.size();
                for (size_t k = placed.size(); k > lineStart; --k)
                    if (placed[k - 1].ch == ' ') {
                        br = k;
                        break;
                    }
                // Glyphs after the space move down together. With a box of 50 and advances of 10,
                // "ab cdef" overflows at e: c at 30 is the shift, so c and d move to 0 and 10, and
                // e follows at 20. Without a space the shift is x, and the new glyph starts at 0.
                const float shift = br < placed.size() ? placed[br].x : x;
                lineWidths[line] = br < placed.size() ? shift : x;
                ++line;
                lineWidths.push_back(0);
                for (size_t k = br; k < placed.size(); ++k) {
                    placed[k].x -= shift;
                    placed[k].line = line;
                }
                x -= shift;
                // Keeps the next search for a space from going back into a finished line.
                lineStart = br;
            }
            placed.push_back({c.ch, c.color, x, line, gi});
            x += gi.advance + float(SpacingX);
        }
        lineWidths[line] = x;
        const float lineH = float(sz + SpacingY);
        const float h = lineH * float(lineWidths.size());
        float w = 0;
        for (float lw : lineWidths) w = std::max(w, lw);
        mPrinted = {w, h};
        const bool tooMany = MaxLineCount > 0 && int(lineWidths.size()) > MaxLineCount;
        // Only height and line count decide the fit; width is left to wrapping.
        return !(h > boxH || tooMany);
    };
    while (!layout(size) && Overflow == UILabelOverflow::ShrinkContent && size > 1) --size;
    // The last layout run used this size, so the placed glyphs, line widths and printed size all
    // match it. At size 1 the text may still overflow.
    mFinalSize = float(size);
    if (Overflow == UILabelOverflow::ResizeFreely) {
        mWidth = int(std::ceil(mPrinted.x));
        mHeight = int(std::ceil(mPrinted.y));
    } else if (Overflow == UILabelOverflow::ResizeHeight) {
        mHeight = int(std::ceil(mPrinted.y));
    }
    // Read after any resize above, so alignment uses the new box.
    const Vec4 d = DrawingDimensions();
    const float lineH = float(size + SpacingY);
    UILabelAlignment al = Alignment;
    // Automatic follows the pivot's side; top, bottom and centre pivots give centred lines.
    if (al == UILabelAlignment::Automatic)
        al = mPivot == UIPivot::Left || mPivot == UIPivot::TopLeft || mPivot == UIPivot::BottomLeft
                 ? UILabelAlignment::Left
             : mPivot == UIPivot::Right || mPivot == UIPivot::TopRight ||
                     mPivot == UIPivot::BottomRight
                 ? UILabelAlignment::Right
                 : UILabelAlignment::Center;
    // Text block is centred vertically in the box; lines are aligned horizontally.
    const float top = (d.y + d.w) * 0.5f + mPrinted.y * 0.5f;
    auto emit = [&](Vec2 off, const Color* over) {
        for (const Placed& p : placed) {
            // Drops lines that don't fit whole: with height 50 and line height 20, the third line
            // ends at 60 and is skipped.
            if (Overflow == UILabelOverflow::ClampContent && float(p.line + 1) * lineH > mHeight)
                continue;
            const float lw = lineWidths[size_t(p.line)];
            const float lx = al == UILabelAlignment::Left    ? d.x
                             : al == UILabelAlignment::Right ? d.z - lw
                                                             : (d.x + d.z - lw) * 0.5f;
            // With y up, each line goes lower. For size 20, no spacing and top 40, the baselines
            // are 24 and 4; the added fifth of the size leaves room for descenders.
            const float baseline = top - float(p.line + 1) * lineH + float(size) * 0.2f;
            const Vec2 o(lx + p.x + off.x, baseline + off.y);
            Color c = over ? *over : p.col;
            // Effect copies fade along with the glyph they sit behind.
            if (over) c.a *= p.col.a;
            g.AddQuad({o.x + p.gi.rect.x, o.y + p.gi.rect.y},
                      {o.x + p.gi.rect.z, o.y + p.gi.rect.w}, {p.gi.uv.x, p.gi.uv.y},
                      {p.gi.uv.z, p.gi.uv.w}, c);
        }
    };
    // Effects go in before the text so that it is drawn over them. Y is negated so a positive
    // distance drops the shadow downwards.
    if (Effect == UILabelEffect::Shadow) emit({EffectDistance.x, -EffectDistance.y}, &EffectColor);
    if (Effect == UILabelEffect::Outline)
        for (Vec2 o : {Vec2(1, 1), Vec2(-1, 1), Vec2(1, -1), Vec2(-1, -1)})
            emit(o * EffectDistance, &EffectColor);
    emit({0, 0}, nullptr);
}

}  // namespace engine
