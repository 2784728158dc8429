#pragma once
// A widget that draws one sprite of an atlas: simple, nine-sliced or filled (a progress bar
// or a clock-like radial fill).
#include <memory>
#include <string>

#include "engine/ui/UIAtlas.h"
#include "engine/ui/UIWidget.h"

namespace engine {

enum class UISpriteType { Simple, Sliced, Filled };
// Radial90 turns around the bottom-left corner, Radial180 around the bottom middle, Radial360
// around the centre starting at the top; all clockwise unless inverted.
enum class UIFillDirection { Horizontal, Vertical, Radial90, Radial180, Radial360 };

class UISprite : public UIWidget {
    ENGINE_COMPONENT(UISprite, UIWidget)
public:
    const std::shared_ptr<UIAtlas>& Atlas() const { return mAtlas; }
    void SetAtlas(std::shared_ptr<UIAtlas> atlas);
    const std::string& SpriteName() const { return mSpriteName; }
    void SetSpriteName(std::string name);
    const UISpriteData* GetSpriteData() const;

    UISpriteType Type() const { return mType; }
    void SetType(UISpriteType t);
    UIFillDirection FillDirection() const { return mFillDirection; }
    void SetFillDirection(UIFillDirection d);
    float FillAmount() const { return mFillAmount; }
    void SetFillAmount(float amount);
    bool Invert() const { return mInvert; }
    void SetInvert(bool invert);
    bool FillCenter = true;

    void MakePixelPerfect() override;
    std::shared_ptr<Texture> MainTexture() const override;

    static void Describe(TypeBuilder<UISprite>& t);

protected:
    void OnFill(UIGeometry& geom) override;

private:
    void SetAtlasPath(AssetPath path);
    std::shared_ptr<UIAtlas> mAtlas;
    std::string mSpriteName;
    UISpriteType mType = UISpriteType::Simple;
    UIFillDirection mFillDirection = UIFillDirection::Radial360;
    float mFillAmount = 1;
    bool mInvert = false;
};

// Fills `rect` (x0, y0, x1, y1) with uvs `uv` (u0, v0, u1, v1) as the given fill; shared by
// sprites and textures.
void FillRect(UIGeometry& geom, Vec4 rect, Vec4 uv, const Color& c, UIFillDirection dir,
              float amount, bool invert);

}  // namespace engine
