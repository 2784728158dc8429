// Rectangles meeting and holding one another, as the layout checks use them: shared edges,
// empty and degenerate rectangles are where a wrong answer hides an overlap or a missing
// widget.
#include <gtest/gtest.h>

#include <limits>

#include "engine/core/Math.h"

namespace {

using engine::Rect;

TEST(Rect, OverlapAndContainment) {
    const Rect page{0, 0, 100, 50};
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        const char* what;
        Rect r;
        bool overlaps, inside;
    } cases[] = {
        {"well inside", {10, 10, 20, 20}, true, true},
        {"the page itself", page, true, true},
        {"on the left edge, inside", {0, 10, 5, 5}, true, true},
        {"crossing the right edge", {90, 10, 20, 5}, true, false},
        {"crossing the top", {10, 45, 5, 10}, true, false},
        {"covering the page", {-1, -1, 102, 52}, true, false},
        {"touching the right edge from outside", {100, 10, 5, 5}, false, false},
        {"touching the bottom from below", {10, -5, 5, 5}, false, false},
        {"beside it", {200, 10, 5, 5}, false, false},
        {"a point inside has no area", {10, 10, 0, 0}, false, false},
        {"a line across it has no area", {-10, 20, 200, 0}, false, false},
        {"min and max swapped", {30, 30, -10, -10}, false, false},
        {"a NaN side", {10, 10, nan, 5}, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(page.Overlaps(c.r), c.overlaps);
        EXPECT_EQ(c.r.Overlaps(page), c.overlaps) << "both ways";
        EXPECT_EQ(page.Contains(c.r), c.inside);
    }
    EXPECT_FALSE(Rect{}.Contains(Rect{})) << "nothing holds nothing";
}

TEST(Rect, CornersAndMargins) {
    const Rect r = Rect::FromMinMax({-2, 3}, {4, 7});
    EXPECT_EQ(r, (Rect{-2, 3, 6, 4}));
    EXPECT_FLOAT_EQ(r.XMax(), 4);
    EXPECT_FLOAT_EQ(r.YMax(), 7);
    EXPECT_EQ(r.Expanded(1), (Rect{-3, 2, 8, 6}));
    // A margin kept clear: a rect just inside the page is not inside the page less a margin.
    const Rect page{0, 0, 100, 50}, nearEdge{1, 10, 10, 10};
    EXPECT_TRUE(page.Contains(nearEdge));
    EXPECT_FALSE(page.Expanded(-2).Contains(nearEdge));
    EXPECT_TRUE(Rect::FromMinMax({0, 0}, {4, 4}).Expanded(-2).Empty()) << "shrunk to nothing";
}

}  // namespace
