/*
 * Checks how painting on a textured quad works, from the ray that hits the board down to the
 * pixels and the coverage count. A ray is turned into a texture coordinate, moved inside the
 * allowed area, stamped with the brush and counted in a 10 x 10 grid of cells. The tests read back
 * three things: pixel colours, the number of stamps drawn and the number of cells filled. No test
 * ticks its world, so the helper that builds a board must leave it ready to paint.
 */
#include <gtest/gtest.h>

#include "effects/components/PaintBoard.h"
#include "engine/physics/Physics.h"
#include "engine/render/Render.h"

using namespace engine;
using effects::Drawingboard;
using effects::PaintBoardBase;
using effects::QvDrawingboard;

namespace {

// A 1 x 1 board in the XY plane at the origin, texture coordinate (x + 0.5, y + 0.5).
template <class Board>
Board* MakeBoard(int w = 256, int h = 256, int brushSide = 4) {
    GameObject* go = GameObject::Create("Board");
    const std::vector<Vec3> v{
        {-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}};
    const std::vector<Vec2> uv{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    // Wound clockwise as seen from negative z, so the front face looks towards the rays, which
    // start at z = -5.
    go->AddComponent<MeshCollider>()->SetMesh(v, {0, 2, 1, 0, 3, 2}, uv);
    go->AddComponent<MeshRenderer>()->SetSharedMaterial(Material::Create("Unlit/Transparent"));
    auto brush = Texture::Create(brushSide, brushSide);
    // The brush is solid white, so a stamped pixel can be compared with the paint colour exactly.
    brush->SetPixels(std::vector<Color>(size_t(brushSide) * brushSide, Color::White()));
    // Settings are set before Awake, as scene data does.
    go->SetActive(false);
    auto* b = go->AddComponent<Board>();
    b->TextureWith = w;
    b->TextureHeigth = h;
    b->PaintBrush = brush;
    go->SetActive(true);
    // Called by hand because no frame runs here to do it.
    b->Start();
    return b;
}

// Ray straight at texture coordinate uv of the board.
Ray At(Vec2 uv) {
    // Inverts the board's mapping, so it holds only while the board sits at the origin: u = 0.06
    // gives x = -0.44.
    return Ray{Vec3(uv.x - 0.5f, uv.y - 0.5f, -5), Vec3(0, 0, 1)};
}

// Colour of the board at a pixel from its top-left corner.
Color Px(const PaintBoardBase& b, int x, int y) {
    const auto& t = *b.BoardTexture();
    // GetPixel counts rows from the bottom, hence the flip: y = 0 reads row Height - 1.
    return t.GetPixel(x, t.Height() - 1 - y);
}

const Color kRed(1, 0, 0, 1);

}  // namespace

TEST(PaintBoard, CentreHitStampsAtItsPixelAndClearCoversAll) {
    World w;
    // Width and height differ, so mixing them up would put the stamp elsewhere.
    auto* b = MakeBoard<QvDrawingboard>(512, 256);
    EXPECT_TRUE(b->DrawPoint(At({0.5f, 0.5f}), kRed, Vec2(1)));
    // A 4-pixel brush centred on (256, 128) covers 254..257 both ways.
    EXPECT_EQ(Px(*b, 254, 126), kRed);
    EXPECT_EQ(Px(*b, 257, 129), kRed);
    EXPECT_EQ(Px(*b, 253, 128).a, 0);
    EXPECT_EQ(Px(*b, 258, 128).a, 0);
    b->ClearColor = Color(0, 1, 0, 1);
    b->Clear();
    for (const Color& c : b->BoardTexture()->GetPixels()) ASSERT_EQ(c, Color(0, 1, 0, 1));
    EXPECT_EQ(b->CurFillCount(), 0);
}

TEST(PaintBoard, LimitsMoveHitsAndPickTheirCell) {
    struct Case {
        const char* what;
        bool circle;
        float radius;
        Vec2 limit;
        Vec2 hit;
        int stamps;    // stamps drawn
        Vec2 stampUv;  // where the stamp lands
    };
    // A range of 0.9 spans 0.05 to 0.95, and a clamped hit lands 0.01 further in, at 0.06 or 0.94.
    // The circle is measured from the centre: 0.5 + 0.25 = 0.75. It takes the place of the range,
    // so with radius 1 the corner hit, about 0.71 away, stays at 0.999.
    const Case cases[] = {
        {"low u clamps to 0.06", false, 1, {0.9f, 0.9f}, {0.01f, 0.5f}, 1, {0.06f, 0.5f}},
        {"high u clamps to 0.94", false, 1, {0.9f, 0.9f}, {0.99f, 0.5f}, 1, {0.94f, 0.5f}},
        {"circle pulls onto its rim", true, 0.25f, {0.9f, 0.9f}, {0.999f, 0.5f}, 1, {0.75f, 0.5f}},
        {"wide circle leaves the corner",
         true,
         1,
         {0.9f, 0.9f},
         {0.999f, 0.999f},
         1,
         {0.999f, 0.999f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        World w;
        PaintBoardBase* b = nullptr;
        if (c.circle) {
            auto* d = MakeBoard<Drawingboard>(200, 200, 2);
            d->IsCircleLimit = true;
            d->CircleLimitRadius = c.radius;
            b = d;
        } else {
            b = MakeBoard<QvDrawingboard>(200, 200, 2);
        }
        b->LimitRange = c.limit;
        EXPECT_TRUE(b->DrawPoint(At(c.hit), kRed, Vec2(1)));
        EXPECT_EQ(b->StampCount(), c.stamps);
        EXPECT_EQ(b->CurFillCount(), 1);
        // Px counts from the top, so v is flipped: v = 0.999 gives row 0. The minimum keeps a
        // coordinate of 1 from indexing pixel 200.
        const int x = std::min(199, int(c.stampUv.x * 200)), y = int((1 - c.stampUv.y) * 200);
        EXPECT_EQ(Px(*b, x, std::min(y, 199)), kRed);
    }
}

TEST(PaintBoard, CoverageCountsEdgeCellsAndDistinctCells) {
    World w;
    auto* b = MakeBoard<QvDrawingboard>();
    // Clamped to 0.06 and 0.94: the first and the last column of row 5.
    b->DrawPoint(At({0.01f, 0.55f}), kRed, Vec2(1));
    b->DrawPoint(At({0.99f, 0.55f}), kRed, Vec2(1));
    // The same cell again, which must not raise the count.
    b->DrawPoint(At({0.99f, 0.55f}), kRed, Vec2(1));
    EXPECT_EQ(b->CurFillCount(), 2);
    b->Clear();
    EXPECT_FALSE(b->IsFinishDraw(0.01f));
    // A threshold of 0 is met even by an empty board.
    EXPECT_TRUE(b->IsFinishDraw(0));
    // Cells of the inner 8 x 8 block, one by one: the 50th distinct cell reaches half.
    b->LimitRange = Vec2(1, 1);
    int marked = 0;
    // Both loops test the bound: rows 1 to 6 give 48 cells, and row 7 adds the last two.
    for (int r = 1; r < 9 && marked < 50; ++r)
        for (int c = 1; c < 9 && marked < 50; ++c) {
            // Asked before the draw, so it also covers 49 cells, one short of half of 100.
            EXPECT_FALSE(b->IsFinishDraw(0.5f)) << marked;
            b->DrawPoint(At({(c + 0.5f) / 10, (r + 0.5f) / 10}), kRed, Vec2(1));
            ++marked;
        }
    EXPECT_EQ(b->CurFillCount(), 50);
    EXPECT_TRUE(b->IsFinishDraw(0.5f));
}

TEST(PaintBoard, TinyWindowHitsButPaintsNothing) {
    World w;
    auto* b = MakeBoard<QvDrawingboard>();
    // The window is 0.495 to 0.505; moving both ends in by 0.01 makes them cross, so no place is
    // left to paint. The ray still counts as a hit.
    b->LimitRange = Vec2(0.01f, 0.01f);
    EXPECT_TRUE(b->DrawPoint(At({0.5f, 0.5f}), kRed, Vec2(1)));
    EXPECT_EQ(b->StampCount(), 0);
    EXPECT_EQ(b->CurFillCount(), 0);
}

TEST(PaintBoard, IgnoresOtherObjectsAndConvexColliders) {
    World w;
    auto* b = MakeBoard<QvDrawingboard>();
    // Another board in front takes no paint for this one.
    auto* other = MakeBoard<QvDrawingboard>();
    // Puts the other board between the ray's start at z = -5 and the target at z = 0.
    other->GetTransform().SetPosition(Vec3(0, 0, -1));
    EXPECT_TRUE(b->DrawPoint(At({0.5f, 0.5f}), kRed, Vec2(1)));
    EXPECT_EQ(other->StampCount(), 0);
    b->GetComponent<MeshCollider>()->SetConvex(true);
    EXPECT_FALSE(b->DrawPoint(At({0.5f, 0.5f}), kRed, Vec2(1)));
    EXPECT_FALSE(b->DrawPoint(Ray{Vec3(0, 0, -5), Vec3(0, 0, -1)}, kRed, Vec2(1)));
}

TEST(PaintBoard, SeamlessStampWrapsOverEveryEdge) {
    World w;
    auto* b = MakeBoard<QvDrawingboard>(100, 100, 10);
    b->IsSeamless = true;
    b->LimitRange = Vec2(1, 1);
    // Clamped to u = v = 0.01: pixel (1, 99); a 10-pixel brush spills 4 pixels left and 5 down.
    b->DrawPoint(At({0.0f, 0.0f}), kRed, Vec2(1));
    // The stamp and its eight neighbours shifted by a board's size are all counted, though a
    // corner spill shows on only four of them.
    EXPECT_EQ(b->StampCount(), 9);
    EXPECT_EQ(Px(*b, 0, 99), kRed);
    // Column 98 is column -2 carried round by the board's width of 100.
    EXPECT_EQ(Px(*b, 98, 99), kRed);  // the cut-off left part at the right edge
    EXPECT_EQ(Px(*b, 0, 0), kRed);    // the cut-off bottom part at the top edge
    EXPECT_EQ(Px(*b, 98, 0), kRed);   // and in the far corner
    EXPECT_EQ(Px(*b, 50, 50).a, 0);
}

TEST(PaintBoard, PixelLineStampsEveryGapAndZeroLengthOnce) {
    struct Case {
        int gap;
        Vec2 end;
        int stamps;
    };
    // The gap is a distance in pixels along a line of 20. Gap 0 steps by one pixel and includes
    // both ends, giving 21 stamps; gap 25 is longer than the line, so only the start is stamped.
    const Case cases[] = {{8, {30, 10}, 3}, {8, {10, 10}, 1}, {0, {30, 10}, 21}, {25, {30, 10}, 1}};
    for (const auto& c : cases) {
        World w;
        auto* b = MakeBoard<QvDrawingboard>(64, 64, 1);
        b->Linegap = c.gap;
        // Takes pixel positions directly, so no ray or collider is involved.
        b->RenderToTexture(*b->BoardTexture(), *b->PaintBrush, Vec2(10, 10), c.end, kRed, Vec2(1));
        EXPECT_EQ(b->StampCount(), c.stamps) << "gap " << c.gap;
    }
    // Length 20, gap 8: stamps at 0, 8 and 16 pixels.
    World w;
    auto* b = MakeBoard<QvDrawingboard>(64, 64, 1);
    b->RenderToTexture(*b->BoardTexture(), *b->PaintBrush, Vec2(10.5f, 10.5f), Vec2(30.5f, 10.5f),
                       kRed, Vec2(1));
    // The next stamp would fall at 24, past the length of 20, so the end pixel 30 stays bare. The
    // gap is left at the board's default here.
    for (int x = 10; x <= 30; ++x)
        EXPECT_EQ(Px(*b, x, 10) == kRed, x == 10 || x == 18 || x == 26) << x;
}

TEST(PaintBoard, ScreenLineDrawsGapPlusOnePoints) {
    struct Case {
        int gap;
        int points;
    };
    // Here the gap is the number of intervals, not a distance: 8 gives 9 points on a line only 10
    // screen pixels long, 0 gives a single point and -1 none.
    for (const Case c : {Case{8, 9}, Case{-1, 0}, Case{0, 1}, Case{2, 3}}) {
        World w;
        GameObject* cam = GameObject::Create("Camera");
        // The tag is what lets Camera::Main find this camera, which the screen positions below
        // depend on.
        cam->SetTag("MainCamera");
        cam->GetTransform().SetPosition(Vec3(0, 0, -5));
        cam->AddComponent<Camera>();
        auto* b = MakeBoard<QvDrawingboard>();
        b->Linegap = c.gap;
        const Vec3 mid = Camera::Main()->WorldToScreenPoint(Vec3(0, 0, 0));
        b->DrawLine(mid - Vec3(5, 0, 0), mid + Vec3(5, 0, 0), kRed, Vec2(1));
        EXPECT_EQ(b->StampCount(), c.points) << "gap " << c.gap;
    }
}
