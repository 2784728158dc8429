#pragma once
// A widget that draws a whole texture (or a part of it, UVRect).
#include <memory>

#include "engine/ui/UIWidget.h"

namespace engine {

class UITexture : public UIWidget {
    ENGINE_COMPONENT(UITexture, UIWidget)
public:
    const std::shared_ptr<Texture>& GetTexture() const { return mTexture; }
    void SetTexture(std::shared_ptr<Texture> t);
    Rect UVRect() const { return mUVRect; }
    void SetUVRect(const Rect& r);

    std::shared_ptr<Texture> MainTexture() const override { return mTexture; }
    void MakePixelPerfect() override;

    static void Describe(TypeBuilder<UITexture>& t);

protected:
    void OnFill(UIGeometry& g) override;

private:
    void SetTexturePath(AssetPath p);
    std::shared_ptr<Texture> mTexture;
    Rect mUVRect{0, 0, 1, 1};
};

}  // namespace engine
