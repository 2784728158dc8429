#pragma once
// A text widget: UTF-8 text (Chinese included) in a font from Font/NAME, with colour markup,
// alignment and overflow handling (shrink to fit, clamp, or resize the widget).
#include <functional>
#include <memory>
#include <string>

#include "engine/ui/UIText.h"
#include "engine/ui/UIWidget.h"

namespace engine {

class Font;

enum class UILabelAlignment { Automatic, Left, Center, Right };
enum class UILabelOverflow { ShrinkContent, ClampContent, ResizeFreely, ResizeHeight };
enum class UILabelEffect { None, Shadow, Outline };

// One glyph as layout needs it: advance and quad relative to the pen on the baseline (y up).
struct UIGlyphInfo {
    float advance = 0;
    Vec4 rect{0};  // x0, y0, x1, y1
    Vec4 uv{0};    // u0, v0, u1, v1
};

class UILabel : public UIWidget {
    ENGINE_COMPONENT(UILabel, UIWidget)
public:
    const std::string& Text() const { return mText; }
    void SetText(std::string text);
    int FontSize() const { return mFontSize; }
    void SetFontSize(int size);
    const std::shared_ptr<Font>& GetFont() const { return mFont; }
    void SetFont(std::shared_ptr<Font> f);
    UILabelAlignment Alignment = UILabelAlignment::Automatic;
    UILabelOverflow Overflow = UILabelOverflow::ShrinkContent;
    bool SupportEncoding = true;  // colour markup
    UILabelEffect Effect = UILabelEffect::None;
    Color EffectColor = Color::Black();
    Vec2 EffectDistance{1, 1};
    int SpacingX = 0, SpacingY = 0;
    int MaxLineCount = 0;  // 0: any

    // Size of the laid-out text in local units (after shrinking).
    Vec2 PrintedSize() const { return mPrinted; }
    // The font size actually used after shrinking.
    float FinalFontSize() const { return mFinalSize; }
    // The text as shown (markup removed), for state dumps and scripts.
    std::string ProcessedText() const { return StripMarkup(mText); }

    std::shared_ptr<Texture> MainTexture() const override;
    void MakePixelPerfect() override;

    // Glyphs for layout; defaults to the label's font. Tests give their own.
    using GlyphSource = std::function<bool(char32_t, int size, UIGlyphInfo&)>;
    void SetGlyphSource(GlyphSource g) {
        mGlyphs = std::move(g);
        MarkAsChanged();
    }

    static void Describe(TypeBuilder<UILabel>& t);

protected:
    void OnFill(UIGeometry& g) override;
    bool GeometryStale() const override;

private:
    void SetFontPath(AssetPath p);
    bool Glyph(char32_t c, int size, UIGlyphInfo& out) const;
    void Layout(UIGeometry& g);
    // The label's font, else the default one (null without the renderer).
    Font* ActiveFont() const;
    std::string mText;
    int mFontSize = 16;
    std::shared_ptr<Font> mFont;
    GlyphSource mGlyphs;
    Vec2 mPrinted{0};
    float mFinalSize = 16;
    uint64_t mAtlasGeneration = 0;  // of the font atlas the glyph uvs came from
};

}  // namespace engine
