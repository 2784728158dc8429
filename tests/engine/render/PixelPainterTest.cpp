/*
 * Stamps and fills small textures built in memory, then reads the pixels back to check placement,
 * clipping and blending. Target rectangles count rows from the top while pixel arrays start at the
 * bottom, so checks by position go through a flipping helper; checks over the whole texture walk
 * the raw array, where order does not matter. Stamps in the clipping test pile up on one
 * destination, so its final count depends on all of them.
 */
#include <gtest/gtest.h>

#include "engine/render/PixelPainter.h"
#include "engine/render/Texture.h"

using namespace engine;

namespace {

// Pixel from the top-left corner, as the painter counts them.
Color Px(const Texture& t, int x, int y) {
    // With a height of 8, y = 0 reads stored row 7 and y = 7 reads row 0.
    return t.GetPixel(x, t.Height() - 1 - y);
}

std::shared_ptr<Texture> Solid(int w, int h, Color c) {
    auto t = Texture::Create(w, h);
    t->SetPixels(std::vector<Color>(size_t(w) * h, c));
    return t;
}

}  // namespace

TEST(PixelPainter, StampLandsTopDownAndIsCutAtTheEdges) {
    auto dest = Solid(8, 8, Color(0, 0, 0, 0));
    // A 2 x 2 brush: top row red, bottom row blue (rows are stored bottom-up).
    auto brush = Texture::Create(2, 2);
    brush->SetPixels({Color(0, 0, 1, 1), Color(0, 0, 1, 1), Color(1, 0, 0, 1), Color(1, 0, 0, 1)});
    PixelPainter::Stamp(*dest, *brush, {0, 0, 2, 2}, Color::White());
    EXPECT_EQ(Px(*dest, 0, 0), Color(1, 0, 0, 1));
    EXPECT_EQ(Px(*dest, 1, 1), Color(0, 0, 1, 1));
    // Mostly outside: only the inside corner is written, nothing wraps or faults.
    PixelPainter::Stamp(*dest, *brush, {7, 7, 4, 4}, Color::White());
    // The 2 x 2 brush is stretched over 4 x 4, so its red top-left texel covers the one pixel that
    // falls inside.
    EXPECT_EQ(Px(*dest, 7, 7), Color(1, 0, 0, 1));
    PixelPainter::Stamp(*dest, *brush, {-100, -100, 4, 4}, Color::White());
    PixelPainter::Stamp(*dest, *brush, {1e9f, 3, 4, 4}, Color::White());
    // Four pixels from the first stamp and one from the corner make 5; the two far-off stamps must
    // add none.
    int painted = 0;
    for (const Color& c : dest->GetPixels()) painted += c.a > 0;
    EXPECT_EQ(painted, 5);
}

TEST(PixelPainter, BlendModesMeetWhatIsThere) {
    struct Case {
        BlendMode mode;
        Color tint;
        Color expected;
    };
    // Every case paints over opaque blue. Alpha gives red 1 * 0.5 + 0 * 0.5 = 0.5 and leaves blue
    // at 0.5, while Opaque stores the tint's 0.5 alpha unblended.
    const Case cases[] = {
        {BlendMode::Alpha, Color(1, 0, 0, 0.5f), Color(0.5f, 0, 0.5f, 1)},
        {BlendMode::Opaque, Color(1, 0, 0, 0.5f), Color(1, 0, 0, 0.5f)},
        {BlendMode::Additive, Color(1, 0, 0, 1), Color(1, 0, 1, 1)},
        {BlendMode::Multiply, Color(0.5f, 1, 1, 1), Color(0, 0, 1, 1)},
    };
    for (const auto& c : cases) {
        auto dest = Solid(2, 2, Color(0, 0, 1, 1));
        auto brush = Solid(1, 1, Color::White());
        PixelPainter::Stamp(*dest, *brush, {0, 0, 2, 2}, c.tint, c.mode);
        const Color got = Px(*dest, 1, 1);
        EXPECT_NEAR(got.r, c.expected.r, 0.01f) << int(c.mode);
        EXPECT_NEAR(got.b, c.expected.b, 0.01f) << int(c.mode);
        EXPECT_NEAR(got.a, c.expected.a, 0.01f) << int(c.mode);
    }
    auto dest = Solid(3, 2, Color::White());
    // Zero alpha shows that Fill replaces pixels: a blended fill would leave them white.
    PixelPainter::Fill(*dest, Color(0, 1, 0, 0));
    for (const Color& p : dest->GetPixels()) EXPECT_EQ(p, Color(0, 1, 0, 0));
}
