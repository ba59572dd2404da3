// The window cut by a few areas: every pixel lies in exactly one rectangle
// of the two lists, inside ones exactly on the areas (cut to the window),
// outside ones exactly off them.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "gui/framebuffer/WindowAreaSplit.h"

namespace {

// Checks SplitWindowByAreas by brute force on a small window: each returned rectangle is painted
// into a per-pixel counter, and the counters are compared with a direct point-in-area test. The
// parameterized test proves the cover exact, whatever rectangles are chosen. The two merging tests
// then pin how many rectangles come back.
constexpr int kWidth = 40, kHeight = 30;

struct SplitCase {
    const char* name;
    std::vector<GL::ViewportRect> areas;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// SplitCase.
void PrintTo(const SplitCase& c, std::ostream* out) { *out << c.name; }

class WindowSplit : public testing::TestWithParam<SplitCase> {};

// Areas are half open: {10, 5, 8, 6} holds x 10 to 17 and y 5 to 10, and an area of width 0 holds
// no pixel.
bool InAnyArea(const std::vector<GL::ViewportRect>& areas, int x, int y) {
    for (const GL::ViewportRect& a : areas)
        if (x >= a.x && x < a.x + a.width && y >= a.y && y < a.y + a.height) return true;
    return false;
}

}  // namespace

TEST_P(WindowSplit, CoversEveryPixelOnceOnTheRightSide) {
    const SplitCase& c = GetParam();
    const WindowAreaSplit split = SplitWindowByAreas(kWidth, kHeight, c.areas);
    std::vector<int> timesInside(kWidth * kHeight, 0), timesOutside(kWidth * kHeight, 0);
    // The bounds are asserted before counting, as a rectangle past the window would index outside
    // the vector. A failed ASSERT leaves just this lambda, not the test.
    const auto count = [](const std::vector<GL::ViewportRect>& list, std::vector<int>& times) {
        for (const GL::ViewportRect& r : list) {
            ASSERT_GT(r.width, 0);
            ASSERT_GT(r.height, 0);
            ASSERT_GE(r.x, 0);
            ASSERT_GE(r.y, 0);
            ASSERT_LE(r.x + r.width, kWidth);
            ASSERT_LE(r.y + r.height, kHeight);
            for (int y = r.y; y < r.y + r.height; ++y)
                for (int x = r.x; x < r.x + r.width; ++x) ++times[std::size_t(y * kWidth + x)];
        }
    };
    count(split.inside, timesInside);
    count(split.outside, timesOutside);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const std::size_t i = std::size_t(y * kWidth + x);
            const bool inArea = InAnyArea(c.areas, x, y);
            // An exact 1 catches doubles too: in "Overlapping" the pixel (12, 9) lies in both
            // areas and must still be counted once.
            ASSERT_EQ(timesInside[i], inArea ? 1 : 0) << "(" << x << ", " << y << ")";
            ASSERT_EQ(timesOutside[i], inArea ? 0 : 1) << "(" << x << ", " << y << ")";
        }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WindowSplit,
    testing::Values(SplitCase{"NoArea", {}}, SplitCase{"OneInTheMiddle", {{10, 5, 8, 6}}},
                    SplitCase{"AtTheLowerLeftCorner", {{0, 0, 12, 4}}},
                    SplitCase{"ReachingPastTheWindow", {{-5, 25, 20, 20}}},
                    SplitCase{"WholeWindowAndMore", {{-1, -1, 50, 50}}},
                    SplitCase{"Overlapping", {{5, 5, 10, 10}, {10, 8, 10, 10}}},
                    SplitCase{"ApartOnOneRow", {{2, 10, 5, 5}, {20, 12, 5, 5}}},
                    SplitCase{"EmptyAndOutside", {{3, 3, 0, 5}, {50, 50, 4, 4}}},
                    SplitCase{"Touching", {{0, 0, 10, 10}, {10, 0, 10, 10}, {0, 10, 20, 3}}}),
    [](const testing::TestParamInfo<SplitCase>& info) { return std::string(info.param.name); });

TEST(WindowSplitMerging, ThePartsAroundOneAreaAreFew) {
    // Below, left, right and above: the cells of a row band side by side
    // and the bands of equal columns become one rectangle each.
    const WindowAreaSplit split = SplitWindowByAreas(kWidth, kHeight, {{10, 5, 8, 6}});
    EXPECT_EQ(split.inside.size(), 1u);
    // The four are 40 x 5, 10 x 6, 22 x 6 and 40 x 19: 1152 pixels, which with the area's 48 make
    // up the window's 1200.
    EXPECT_EQ(split.outside.size(), 4u);
}

TEST(WindowSplitMerging, AnEmptyWindowHasNoParts) {
    const WindowAreaSplit split = SplitWindowByAreas(0, 10, {{0, 0, 5, 5}});
    EXPECT_TRUE(split.inside.empty());
    EXPECT_TRUE(split.outside.empty());
}
