// The cups page's rules that decide which cup is which.
#include <gtest/gtest.h>

#include <map>

#include "activities/cups/P004Scene.h"

namespace {

TEST(CupRules, EverySwapTakesTheMiddleCupAndAnEvenSide) {
    struct Case {
        int a, r;
        std::pair<int, int> pair;
    };
    const Case cases[] = {{1, 0, {1, 2}}, {3, 0, {3, 2}}, {2, 1, {2, 3}}, {2, 2, {2, 1}}};
    for (const Case& c : cases) EXPECT_EQ(P004Scene::PairOf(c.a, c.r), c.pair);
    // Over the draws, "01"-"02" and "02"-"03" each come half of the time.
    std::map<std::pair<int, int>, int> sides;
    for (int a = 1; a <= 3; ++a)
        for (int r = 1; r <= 2; ++r) {
            auto [x, y] = P004Scene::PairOf(a, r);
            ++sides[{std::min(x, y), std::max(x, y)}];
        }
    EXPECT_EQ(sides.size(), 2u);
    EXPECT_EQ(sides[std::make_pair(1, 2)], sides[std::make_pair(2, 3)]);
}

TEST(CupRules, ACupIsNamedByTheNearestPlaceNotByAnExactMatch) {
    struct Case {
        float x;
        const char* name;
    };
    // A half turn leaves rounding in x; the name must still be found.
    const Case cases[] = {{-0.5f, "01"},       {-0.49999997f, "01"}, {1e-7f, "02"}, {-2e-7f, "02"},
                          {0.50000006f, "03"}, {0.5f, "03"},         {0.25f, ""},   {2.0f, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(P004Scene::SlotName(c.x), c.name);
    }
}

}  // namespace
