/*
 * Paints on a texture by casting rays at the object's own mesh collider. Each hit's texture
 * coordinate passes through the subclass's LimitTextureCoord, then StampAt draws the brush there
 * and Mark ticks one cell of a coverage grid. Coverage therefore counts the points hit, not the
 * pixels the brush covers. Awake builds the fallback texture, board, grid and material, and Start
 * clears the board before use.
 */
#include "effects/components/PaintBoard.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/Physics.h"
#include "engine/render/Render.h"
#include "engine/scene/Resources.h"

namespace effects {

using engine::Color;
using engine::Vec2;
using engine::Vec3;

void PaintBoardBase::Describe(engine::TypeBuilder<PaintBoardBase>& t) {
    t.Setting("LimitRange", &PaintBoardBase::LimitRange)
        .Setting("Linegap", &PaintBoardBase::Linegap)
        .Setting("TextureWith", &PaintBoardBase::TextureWith)
        .Setting("TextureHeigth", &PaintBoardBase::TextureHeigth)
        .Property("PaintBrush", &PaintBoardBase::SetPaintBrushPath)
        .Setting("FillTileNum", &PaintBoardBase::FillTileNum)
        .Setting("IsSeamless", &PaintBoardBase::IsSeamless)
        .Setting("PaintShader", &PaintBoardBase::PaintShader)
        .Setting("ClearColor", &PaintBoardBase::ClearColor)
        .Method("Clear", &PaintBoardBase::Clear);
}

void Drawingboard::Describe(engine::TypeBuilder<Drawingboard>& t) {
    t.Setting("IsCircleLimit", &Drawingboard::IsCircleLimit)
        .Setting("CircleLimitRadius", &Drawingboard::CircleLimitRadius);
}

// An empty path or a failed load leaves the brush null. Awake replaces a null brush with the
// fallback; set later, it makes StampAt draw nothing.
void PaintBoardBase::SetPaintBrushPath(engine::AssetPath path) {
    PaintBrush = path.path.empty() ? nullptr : engine::Resources::Load<engine::Texture>(path.path);
    if (!PaintBrush && !path.path.empty())
        engine::Log::WarningF("No brush texture '{}'", path.path);
}

void PaintBoardBase::Awake() {
    CreateNoneTexture();
    CreateBoard();
    CreateFilledSign();
    SetPaintBrushShader(PaintShader);
}

void PaintBoardBase::Start() {
    Clear();
}

void PaintBoardBase::OnDestroy() {
    mRenderTexture.reset();
    mNoneTexture.reset();
}

void PaintBoardBase::CreateNoneTexture() {
    mNoneTexture = engine::Resources::Load<engine::Texture>("Textures/none_texture");
    // The board still clears and paints without the art file.
    if (!mNoneTexture) mNoneTexture = engine::Texture::White();
    // A brush already loaded from the settings is kept.
    if (!PaintBrush) PaintBrush = mNoneTexture;
}

void PaintBoardBase::CreateBoard() {
    // A board needs at least one pixel a side; a texture side past 4096 is no board of ours.
    const int w = std::clamp(TextureWith, 1, 4096), h = std::clamp(TextureHeigth, 1, 4096);
    mRenderTexture = engine::Texture::Create(w, h);
    mRenderTexture->Name = "PaintBoard";
    mRenderTexture->WrapMode = engine::TextureWrapMode::Clamp;
    // Without a renderer or material the board can still be painted, but is not attached to
    // anything here.
    if (auto* r = GetComponent<engine::Renderer>())
        if (auto* m = r->GetMaterial()) m->SetMainTexture(mRenderTexture);
}

// Starts coverage afresh: a FillTileNum of 10 gives 100 cells, each 0.1 wide in texture
// coordinates. At least one cell exists, which keeps the divisions in Mark and IsFinishDraw valid.
void PaintBoardBase::CreateFilledSign() {
    const int n = std::max(FillTileNum, 1);
    mFillSign.assign(size_t(n) * n, false);
    mCurFillCount = 0;
    mTileLocationSize = Vec2(1.0f / n, 1.0f / n);
}

// RenderToTexture takes only the blend mode from this material; without a shader it uses alpha
// blending.
void PaintBoardBase::SetPaintBrushShader(const std::string& name) {
    mPaintMat = engine::Material::Create(name);
}

void PaintBoardBase::RenderToTexture(engine::Texture& dest, const engine::Texture& src,
                                     const Vec2& posInPixel, const Color& color,
                                     const Vec2& scale) {
    // The stamp is centred on the position: a 32 by 32 brush at scale 0.5 covers 16 by 16 pixels,
    // so at (100, 50) its corner is (92, 42).
    const float w = float(src.Width()) * scale.x, h = float(src.Height()) * scale.y;
    const auto blend = mPaintMat && mPaintMat->Shader() ? mPaintMat->Shader()->State().blend
                                                        : engine::BlendMode::Alpha;
    // An opaque paint shader still blends the brush's own alpha in, as painting does.
    engine::PixelPainter::Stamp(
        dest, src, {posInPixel.x - w / 2, posInPixel.y - h / 2, w, h}, color,
        blend == engine::BlendMode::Opaque ? engine::BlendMode::Alpha : blend);
    ++mStampCount;
}

void PaintBoardBase::RenderToTexture(engine::Texture& dest, const engine::Texture& src,
                                     const Vec2& posInPixelStart, const Vec2& posInPixelEnd,
                                     const Color& color, const Vec2& scale) {
    const Vec2 d = posInPixelEnd - posInPixelStart;
    const float len = glm::length(d);
    // Start and end in one place give no direction; the loop then stamps once at the start.
    const Vec2 dir = len <= 0.00001f ? Vec2(0) : d / len;
    // A gap below one pixel would never reach the end; one pixel is the finest useful step.
    const float gap = float(std::max(Linegap, 1));
    // Linegap is a distance in pixels here: a length of 20 with a gap of 8 stamps at 0, 8 and 16.
    // The end is stamped only when a step lands on it.
    for (float s = 0; s <= len; s += gap)
        RenderToTexture(dest, src, posInPixelStart + dir * s, color, scale);
}

void PaintBoardBase::ClearTexture(engine::Texture& rtt, const Color& color) {
    engine::PixelPainter::Fill(rtt, color);
}

// Picture and coverage are reset together so that IsFinishDraw matches the board. The stamp count
// runs on.
void PaintBoardBase::Clear() {
    if (mRenderTexture) ClearTexture(*mRenderTexture, ClearColor);
    std::fill(mFillSign.begin(), mFillSign.end(), false);
    mCurFillCount = 0;
}

// Reaching the rate exactly is enough: 0.6 on a 10 by 10 grid needs 60 cells.
bool PaintBoardBase::IsFinishDraw(float passingRate) const {
    const int n = std::max(FillTileNum, 1);
    return passingRate <= float(mCurFillCount) / float(n * n);
}

bool PaintBoardBase::DrawPoint(const Vec3& screenPos, const Color& color, const Vec2& scale) {
    auto* cam = engine::Camera::Main();
    if (!cam) return false;
    const Vec3 origin = cam->GetTransform().Position();
    // The near plane supplies the depth, so the ray runs from the camera through the point on
    // screen.
    const Vec3 target = cam->ScreenToWorldPoint(Vec3(screenPos.x, screenPos.y, cam->NearClipPlane));
    const Vec3 d = target - origin;
    const float len = glm::length(d);
    // A degenerate ray is passed on with a zero direction, which the other overload rejects.
    return DrawPoint(engine::Ray{origin, len <= 0.00001f ? Vec3(0) : d / len}, color, scale);
}

bool PaintBoardBase::DrawPoint(const engine::Ray& ray, const Color& color, const Vec2& scale) {
    if (glm::length(ray.direction) <= 0.00001f) return false;
    // All hits are taken, not just the nearest, so an object in front of the board does not block
    // painting.
    const auto hits =
        engine::Physics::RaycastAll(ray, INFINITY, engine::Physics::kDefaultRaycastLayers);
    bool result = false;
    for (const auto& hit : hits) {
        auto* mc = dynamic_cast<engine::MeshCollider*>(hit.collider);
        if (!mc || mc->Convex() || &mc->GetGameObject() != &GetGameObject()) continue;
        // Set before the limit is applied: true means the board was hit, even if nothing was
        // stamped.
        result = true;
        Vec2 uv = hit.textureCoord;
        if (!LimitTextureCoord(uv)) continue;
        StampAt(uv, color, scale);
        Mark(uv);
    }
    return result;
}

void PaintBoardBase::StampAt(const Vec2& uv, const Color& color, const Vec2& scale) {
    if (!mRenderTexture || !PaintBrush) return;
    const float W = float(mRenderTexture->Width()), H = float(mRenderTexture->Height());
    // v runs up from the bottom while pixel rows run down from the top: on a 256 by 256 board,
    // (0.25, 0.75) becomes pixel (64, 64).
    const Vec2 p(uv.x * W, (1 - uv.y) * H);
    if (!IsSeamless) {
        RenderToTexture(*mRenderTexture, *PaintBrush, p, color, scale);
        return;
    }
    // Eight copies, one board size away in each direction, carry what hangs over an edge to the
    // opposite side. A 16-pixel brush at x = 2 on a 256-pixel board also fills 250 to 256 from its
    // copy at 258.
    for (int i = -1; i <= 1; ++i)
        for (int j = -1; j <= 1; ++j)
            RenderToTexture(*mRenderTexture, *PaintBrush, p + Vec2(i * W, j * H), color, scale);
}

void PaintBoardBase::Mark(const Vec2& uv) {
    const int n = std::max(FillTileNum, 1);
    // A FillTileNum changed since the grid was built gives a new, empty grid, and the old coverage
    // is lost.
    if (mFillSign.size() != size_t(n) * n) CreateFilledSign();
    // A coordinate of exactly 1 would fall in column n, hence the clamp. With n = 10, (0.35, 0.72)
    // gives column 3, row 7, index 73.
    const int c = std::clamp(int(uv.x / mTileLocationSize.x), 0, n - 1);
    const int r = std::clamp(int(uv.y / mTileLocationSize.y), 0, n - 1);
    const size_t index = size_t(r) * n + c;
    // A cell counts once however often it is painted, so mCurFillCount equals the number of set
    // cells.
    if (!mFillSign[index]) {
        mFillSign[index] = true;
        ++mCurFillCount;
    }
}

// Linegap is a number of segments here, not a pixel distance: 8 gives nine points, both ends
// included. Each point casts its own ray, and a negative value draws nothing.
void PaintBoardBase::DrawLine(const Vec3& screenStartPos, const Vec3& screenEndPos,
                              const Color& color, const Vec2& scale) {
    if (Linegap < 0) return;
    // No steps between the ends: the start alone, rather than a division by zero.
    if (Linegap == 0) {
        DrawPoint(screenStartPos, color, scale);
        return;
    }
    const Vec3 step = (screenEndPos - screenStartPos) / float(Linegap);
    for (int k = 0; k <= Linegap; ++k) DrawPoint(screenStartPos + step * float(k), color, scale);
}

// Moves the point into a centred window, 0.01 inside its border: a LimitRange of 0.9 leaves a
// margin of 0.05 and keeps the coordinate between 0.06 and 0.94.
Vec2 PaintBoardBase::WindowClamp(Vec2 uv) const {
    const float mx = (1 - LimitRange.x) / 2, my = (1 - LimitRange.y) / 2;
    if (uv.x < mx + 0.01f)
        uv.x = mx + 0.01f;
    else if (uv.x > 0.99f - mx)
        uv.x = 0.99f - mx;
    if (uv.y < my + 0.01f)
        uv.y = my + 0.01f;
    else if (uv.y > 0.99f - my)
        uv.y = 0.99f - my;
    return uv;
}

bool QvDrawingboard::LimitTextureCoord(Vec2& uv) const {
    uv = WindowClamp(uv);
    const float mx = (1 - LimitRange.x) / 2, my = (1 - LimitRange.y) / 2;
    // After the clamp this fails only for a tiny window: with a LimitRange side of 0 the point
    // lands at 0.51 or 0.49 and is refused, neither stamped nor counted.
    return mx < uv.x && uv.x < 1 - mx && my < uv.y && uv.y < 1 - my;
}

// Never refuses a point, only moves it. In circle mode a point outside is pulled to the rim along
// its line from the centre: with radius 0.3, (0.9, 0.5) becomes (0.8, 0.5).
bool Drawingboard::LimitTextureCoord(Vec2& uv) const {
    if (!IsCircleLimit) {
        uv = WindowClamp(uv);
        return true;
    }
    const Vec2 d = uv - Vec2(0.5f);
    const float len = glm::length(d);
    // The inner length check matters only for a negative radius, where even the centre counts as
    // outside and has no direction to divide by.
    if (len > CircleLimitRadius)
        uv = len <= 0.00001f ? Vec2(0.5f) : Vec2(0.5f) + d / len * CircleLimitRadius;
    return true;
}

}  // namespace effects

ENGINE_REGISTER(effects::PaintBoardBase)
ENGINE_REGISTER(effects::QvDrawingboard)
ENGINE_REGISTER(effects::Drawingboard)
