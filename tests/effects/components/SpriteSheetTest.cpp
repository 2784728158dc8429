#include <gtest/gtest.h>

#include "effects/components/SpriteSheet.h"
#include "engine/render/Render.h"

using namespace engine;
using effects::QvSpriteSheet;

namespace {

// A sheet whose every pixel holds its own position: red = x / 255, green = y / 255 (bottom-up).
std::shared_ptr<Texture> Sheet(int w, int h) {
    std::vector<Color> px;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            px.emplace_back(float(x % 256) / 255, float(y % 256) / 255, 0, 1);
    auto t = Texture::Create(w, h);
    t->SetPixels(px);
    return t;
}

QvSpriteSheet* MakePlayer(int w, int h, int tx, int ty, float wave = 0) {
    GameObject* go = GameObject::Create("Sheet");
    go->AddComponent<MeshFilter>()->SetMesh(Mesh::Primitive(PrimitiveType::Quad));
    auto m = Material::Create("Unlit/Transparent");
    m->SetMainTexture(Sheet(w, h));
    go->AddComponent<MeshRenderer>()->SetSharedMaterial(m);
    auto* s = go->AddComponent<QvSpriteSheet>();
    s->TileX = tx;
    s->TileY = ty;
    s->WaveRange = wave;
    s->Start();
    return s;
}

}  // namespace

TEST(SpriteSheet, TilesAreCutRowByRowFromTheTop) {
    World w;
    auto* s = MakePlayer(512, 256, 8, 8);
    ASSERT_EQ(s->Tiles().size(), 64u);
    const auto& first = *s->Tiles()[0];
    EXPECT_EQ(first.Width(), 64);
    EXPECT_EQ(first.Height(), 32);
    // Tile 0 is the sheet's top-left corner: its bottom row is sheet row 224.
    EXPECT_NEAR(first.GetPixel(0, 0).g, 224.0f / 255, 1e-3f);
    EXPECT_NEAR(first.GetPixel(63, 31).r, 63.0f / 255, 1e-3f);
    // Tile 9 is the second row, second column.
    EXPECT_NEAR(s->Tiles()[9]->GetPixel(0, 0).r, 64.0f / 255, 1e-3f);
    EXPECT_NEAR(s->Tiles()[9]->GetPixel(0, 0).g, 192.0f / 255, 1e-3f);
}

TEST(SpriteSheet, FrameIndexRunsAtTheFrameRateAndStartsOver) {
    struct Case {
        int steps;  // of 1/64 s, exact in floats
        int tile;
    };
    // 24 tiles a second over 64 tiles: a round takes 2.67 s (170.7 steps).
    const Case cases[] = {{1, 0}, {32, 12}, {170, 63}, {171, 0}, {192, 8}, {3840, 32}};
    for (const auto& c : cases) {
        World w;
        auto* s = MakePlayer(64, 64, 8, 8);
        for (int i = 0; i < c.steps; ++i) s->Step(1.0f / 64);
        EXPECT_EQ(s->CurrentTile(), c.tile) << c.steps << " steps";
        EXPECT_EQ(s->GetComponent<MeshRenderer>()->GetMaterial()->MainTexture(),
                  s->Tiles()[size_t(c.tile)]);
    }
}

TEST(SpriteSheet, OddTileCountsStillPlay) {
    struct Case {
        int w, h, tx, ty;
        size_t tiles;
        int tileW, tileH;
    };
    const Case cases[] = {
        {64, 32, 0, 0, 1, 64, 32},  // no tiles: one tile of the whole sheet
        {64, 32, 1, 4, 4, 64, 8},   // one column
        {4, 4, 8, 2, 16, 1, 2},     // more columns than pixels
        {64, 32, -3, 2, 2, 64, 16},
    };
    for (const auto& c : cases) {
        World w;
        auto* s = MakePlayer(c.w, c.h, c.tx, c.ty);
        ASSERT_EQ(s->Tiles().size(), c.tiles) << c.tx << " x " << c.ty;
        EXPECT_EQ(s->Tiles()[0]->Width(), c.tileW);
        EXPECT_EQ(s->Tiles()[0]->Height(), c.tileH);
        for (int i = 0; i < 50; ++i) s->Step(0.05f);
        EXPECT_LT(s->CurrentTile(), int(c.tiles));
    }
}

TEST(SpriteSheet, VertexWaveBobsItsOwnMeshCopy) {
    World w;
    auto* still = MakePlayer(8, 8, 1, 1, 0);
    const auto before = still->GetComponent<MeshFilter>()->Mesh()->vertices;
    for (int i = 0; i < 10; ++i) still->Step(0.1f);
    EXPECT_EQ(still->GetComponent<MeshFilter>()->Mesh()->vertices, before);

    auto* bob = MakePlayer(8, 8, 1, 1, 0.5f);
    bob->WaveFrequency = 10;
    // Phases of 90.7 and 270.2 degrees read the table's whole degrees 90 and 270.
    bob->VertexPhases() = {90.7f, 270.2f, 0, 30};
    bob->Step(0.1f);
    const auto& v = bob->GetComponent<MeshFilter>()->Mesh()->vertices;
    EXPECT_NEAR(v[0].y, -0.5f + 0.5f, 1e-5f);
    EXPECT_NEAR(v[1].y, -0.5f - 0.5f, 1e-5f);
    EXPECT_NEAR(v[3].y, 0.5f + 0.25f, 1e-4f);
    EXPECT_NEAR(bob->VertexPhases()[0], 91.7f, 1e-4f);
    // The shared primitive is left as it was.
    EXPECT_EQ(Mesh::Primitive(PrimitiveType::Quad)->vertices[0].y, -0.5f);
}

TEST(SpriteSheet, MissingPartsAreReported) {
    World w;
    LogCapture log;
    GameObject::Create("Bare")->AddComponent<QvSpriteSheet>()->Start();
    EXPECT_TRUE(log.Contains("Need a MeshRender and material!!!!"));
    GameObject* go = GameObject::Create("NoMesh");
    go->AddComponent<MeshRenderer>()->SetSharedMaterial(Material::Create("Unlit/Texture"));
    auto* s = go->AddComponent<QvSpriteSheet>();
    s->Start();
    EXPECT_TRUE(log.Contains("Need a mMeshFilter and mesh!!!!"));
    s->Step(1);  // plays nothing, breaks nothing
    EXPECT_EQ(s->CurrentTile(), -1);
}
