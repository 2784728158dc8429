#pragma once
// Paint boards: a texture on the object's own material that brushes are stamped into where
// a camera ray meets the object's non-convex mesh collider, with a coarse coverage grid so a
// scene script can ask whether enough of the board is painted. QvDrawingboard and
// Drawingboard differ only in how the hit's texture coordinate is limited.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Core.h"
#include "engine/core/Settings.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"

namespace effects {

class PaintBoardBase : public engine::Component {
    ENGINE_COMPONENT(PaintBoardBase, engine::Component)
public:
    engine::Vec2 LimitRange{0.9f, 0.9f};
    int Linegap = 8;
    int TextureWith = 256;
    int TextureHeigth = 256;
    std::shared_ptr<engine::Texture> PaintBrush;
    int FillTileNum = 10;
    bool IsSeamless = false;
    std::string PaintShader;
    engine::Color ClearColor{1, 1, 1, 0};

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // Screen point in pixels from the bottom-left (z is not read), through the main camera.
    bool DrawPoint(const engine::Vec3& screenPos, const engine::Color& color,
                   const engine::Vec2& scale);
    bool DrawPoint(const engine::Ray& ray, const engine::Color& color, const engine::Vec2& scale);
    void DrawLine(const engine::Vec3& screenStartPos, const engine::Vec3& screenEndPos,
                  const engine::Color& color, const engine::Vec2& scale);
    // Pixel positions from the texture's top-left corner.
    void RenderToTexture(engine::Texture& dest, const engine::Texture& src,
                         const engine::Vec2& posInPixel, const engine::Color& color,
                         const engine::Vec2& scale);
    void RenderToTexture(engine::Texture& dest, const engine::Texture& src,
                         const engine::Vec2& posInPixelStart, const engine::Vec2& posInPixelEnd,
                         const engine::Color& color, const engine::Vec2& scale);
    bool IsFinishDraw(float passingRate) const;
    void Clear();
    void ClearTexture(engine::Texture& rtt, const engine::Color& color);
    void SetPaintBrushShader(const std::string& name);

    const std::shared_ptr<engine::Texture>& BoardTexture() const { return mRenderTexture; }
    int CurFillCount() const { return mCurFillCount; }
    // Stamps drawn since creation (seamless points count nine).
    int StampCount() const { return mStampCount; }

    static void Describe(engine::TypeBuilder<PaintBoardBase>& t);
    void SetPaintBrushPath(engine::AssetPath path);

protected:
    // Limits (u, v) in place; false when the point must be neither stamped nor counted.
    virtual bool LimitTextureCoord(engine::Vec2& uv) const = 0;
    engine::Vec2 WindowClamp(engine::Vec2 uv) const;

private:
    void CreateNoneTexture();
    void CreateBoard();
    void CreateFilledSign();
    void StampAt(const engine::Vec2& uv, const engine::Color& color, const engine::Vec2& scale);
    void Mark(const engine::Vec2& uv);

    std::shared_ptr<engine::Texture> mRenderTexture;
    std::shared_ptr<engine::Texture> mNoneTexture;
    std::shared_ptr<engine::Material> mPaintMat;
    std::vector<bool> mFillSign;
    int mCurFillCount = 0;
    engine::Vec2 mTileLocationSize{0.1f, 0.1f};
    int mStampCount = 0;
};

class QvDrawingboard : public PaintBoardBase {
    ENGINE_COMPONENT(QvDrawingboard, PaintBoardBase)
public:
    QvDrawingboard() { PaintShader = "QvShader/Draw Texture1"; }
    static void Describe(engine::TypeBuilder<QvDrawingboard>&) {}

protected:
    bool LimitTextureCoord(engine::Vec2& uv) const override;
};

class Drawingboard : public PaintBoardBase {
    ENGINE_COMPONENT(Drawingboard, PaintBoardBase)
public:
    Drawingboard() { PaintShader = "QvShader/Draw Texture"; }
    bool IsCircleLimit = false;
    float CircleLimitRadius = 1;
    static void Describe(engine::TypeBuilder<Drawingboard>& t);

protected:
    bool LimitTextureCoord(engine::Vec2& uv) const override;
};

}  // namespace effects
