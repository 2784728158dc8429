/*
 * Cuts the material's main texture into one small texture per tile at Start, then shows them in
 * turn by elapsed time while scrolling the texture offset and waving the vertices. Start checks
 * the renderer, material and mesh, makes this object's own mesh, and only then cuts the sheet;
 * Step does nothing if any of that failed or no tile was made. The wave is computed from stored
 * rest positions, so it does not drift over time.
 */
#include "effects/components/SpriteSheet.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Render.h"
#include "framework/util/ToolUtils.h"

namespace effects {

void QvSpriteSheet::Describe(engine::TypeBuilder<QvSpriteSheet>& t) {
    t.Setting("TileX", &QvSpriteSheet::TileX)
        .Setting("TileY", &QvSpriteSheet::TileY)
        .Setting("RollingSpeedX", &QvSpriteSheet::RollingSpeedX)
        .Setting("RollingSpeedY", &QvSpriteSheet::RollingSpeedY)
        .Setting("WaveRange", &QvSpriteSheet::WaveRange)
        .Setting("WaveFrequency", &QvSpriteSheet::WaveFrequency)
        .Setting("Frames", &QvSpriteSheet::Frames);
}

bool QvSpriteSheet::NecessaryPartsTest() {
    mMeshRender = GetComponent<engine::MeshRenderer>();
    if (!mMeshRender || !mMeshRender->SharedMaterial()) {
        engine::Log::Error("Need a MeshRender and material!!!!");
        return false;
    }
    mMeshFilter = GetComponent<engine::MeshFilter>();
    if (!mMeshFilter || !mMeshFilter->Mesh()) {
        engine::Log::Error("Need a mMeshFilter and mesh!!!!");
        return false;
    }
    // Bob a copy: the mesh asset may be shared with other objects.
    mMesh = mMeshFilter->Mesh()->Clone();
    mMesh->MarkDynamic();
    mMeshFilter->SetMesh(mMesh);
    // Rest positions are taken once, before the first wave moves the copy, and each vertex gets
    // its own random phase so that neighbours do not move together.
    mVertices = mMesh->vertices;
    mVerticesTime.resize(mVertices.size());
    for (float& p : mVerticesTime) p = engine::Random::Range(0.0f, 360.0f);
    return true;
}

void QvSpriteSheet::ResetTextures() {
    mSpriteSheetIndex = 0;
    mSegmentTextures.clear();
    auto* mat = mMeshRender->GetMaterial();
    const auto sheet = mat ? mat->MainTexture() : nullptr;
    if (!sheet) {
        engine::Log::Error("Need a MeshRender and material!!!!");
        return;
    }
    // A sheet of no tiles, or more tiles than pixels, still plays: at least one tile of at
    // least one pixel a side.
    const int tx = std::max(TileX, 1), ty = std::max(TileY, 1);
    if (tx != TileX || ty != TileY)
        engine::Log::WarningF("QvSpriteSheet on '{}': {} x {} tiles played as {} x {}",
                              GetGameObject().Path(), TileX, TileY, tx, ty);
    // Whole-number division drops the remainder: a sheet 100 pixels wide in 8 tiles gives tiles of
    // 12 and leaves the last 4 columns unused.
    const int w = std::max(sheet->Width() / tx, 1), h = std::max(sheet->Height() / ty, 1);
    const auto& src = sheet->RawPixels();
    for (int i = 0; i < ty; ++i)
        for (int j = 0; j < tx; ++j) {
            std::vector<uint8_t> rgba(size_t(w) * h * 4);
            // Tiles are stored row by row from the highest pixel rows down: with 8 rows of 32
            // pixels, tile row 0 starts at pixel row 224 and tile row 7 at 0.
            const int x0 = j * w, y0 = (ty - 1 - i) * h;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    // Matters when there are more tiles than pixels: a sheet 4 wide in 8 tiles has
                    // x0 up to 7, which is held at column 3 instead of reading past the row.
                    const int sx = std::min(x0 + x, sheet->Width() - 1);
                    const int sy = std::min(y0 + y, sheet->Height() - 1);
                    std::copy_n(src.begin() + (long(sy) * sheet->Width() + sx) * 4, 4,
                                rgba.begin() + (long(y) * w + x) * 4);
                }
            auto tile = engine::Texture::FromPixels(w, h, rgba);
            tile->WrapMode = sheet->WrapMode;
            tile->Filter = sheet->Filter;
            tile->Apply();
            mSegmentTextures.push_back(std::move(tile));
        }
}

void QvSpriteSheet::Start() {
    mReady = NecessaryPartsTest();
    if (mReady) ResetTextures();
}

void QvSpriteSheet::Update() {
    Step(engine::Time::DeltaTime());
}

// Gives -1 when there are no tiles. The modulo also folds an index equal to the tile count back to
// 0.
int QvSpriteSheet::CurrentTile() const {
    if (mSegmentTextures.empty()) return -1;
    return int(mSpriteSheetIndex) % int(mSegmentTextures.size());
}

void QvSpriteSheet::Step(float dt) {
    if (!mReady || mSegmentTextures.empty()) return;
    auto* mat = mMeshRender->GetMaterial();
    const float count = float(mSegmentTextures.size());
    // Frames is a rate in tiles per second: 24 with a step of 0.5 s moves on 12 tiles.
    mSpriteSheetIndex += dt * float(Frames);
    // Kept within one round so a long run does not lose the fraction.
    if (mSpriteSheetIndex >= count) mSpriteSheetIndex = std::fmod(mSpriteSheetIndex, count);
    // fmod keeps the sign, so a backward run is lifted by one round: with 64 tiles, -1 becomes 63.
    if (mSpriteSheetIndex < 0) mSpriteSheetIndex = count + std::fmod(mSpriteSheetIndex, count);
    mat->SetMainTexture(mSegmentTextures[size_t(CurrentTile())]);
    mat->SetMainTextureOffset(mat->MainTextureOffset() +
                              engine::Vec2(RollingSpeedX, RollingSpeedY) * dt);
    // The size test keeps the loop inside both arrays if the mesh's vertex list has been changed
    // since Start.
    if (WaveRange != 0 && mMesh && mMesh->vertices.size() == mVertices.size()) {
        for (size_t i = 0; i < mVertices.size(); ++i) {
            engine::Vec3 v = mVertices[i];
            v.y += WaveRange * ToolUtils::HighPerformanceSin(mVerticesTime[i]);
            mMesh->vertices[i] = v;
            mVerticesTime[i] += dt * WaveFrequency;
        }
        mMesh->MarkChanged();
    }
}

}  // namespace effects

ENGINE_REGISTER(effects::QvSpriteSheet)
