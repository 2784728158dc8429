/*
 * Draws one quad that maps UVRect onto the widget's drawing rectangle. Loading by path and sizing
 * to pixels need the render module; built without it, the path is ignored and the size stays
 * unchanged.
 */
#include "engine/ui/UITexture.h"

#ifdef PUPPY_UI_HAVE_RENDER
#include "engine/render/Render.h"
#include "engine/scene/SceneModule.h"
#endif

namespace engine {

ENGINE_REGISTER(UITexture)

void UITexture::Describe(TypeBuilder<UITexture>& t) {
    t.Property("Texture", &UITexture::SetTexturePath).Property("UVRect", &UITexture::SetUVRect);
}

void UITexture::SetTexturePath(AssetPath p) {
#ifdef PUPPY_UI_HAVE_RENDER
    SetTexture(p.Empty() ? nullptr : Resources::Load<Texture>(p.path));
#else
    (void)p;
#endif
}

void UITexture::SetTexture(std::shared_ptr<Texture> t) {
    mTexture = std::move(t);
    MarkAsChanged();
}

void UITexture::SetUVRect(const Rect& r) {
    mUVRect = r;
    MarkAsChanged();
}

void UITexture::MakePixelPerfect() {
#ifdef PUPPY_UI_HAVE_RENDER
    // A texture 256 wide with a UVRect width of 0.5 gives 128; fractions are cut off.
    if (mTexture)
        SetDimensions(int(mTexture->Width() * mUVRect.width),
                      int(mTexture->Height() * mUVRect.height));
#endif
}

void UITexture::OnFill(UIGeometry& g) {
    const Vec4 d = DrawingDimensions();
    // UVRect holds origin and size while the quad takes corners, so x 0.25 and width 0.5 span 0.25
    // to 0.75.
    g.AddQuad({d.x, d.y}, {d.z, d.w}, {mUVRect.x, mUVRect.y},
              {mUVRect.x + mUVRect.width, mUVRect.y + mUVRect.height}, DrawColor());
}

}  // namespace engine
