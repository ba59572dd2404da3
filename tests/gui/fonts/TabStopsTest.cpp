// Tab stops: where the run after a tab starts, and the width of a text with
// tabs. Runs here are one pixel per byte, so a run's length is its width.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "gui/fonts/TabStops.h"

namespace {

// Lays out small texts and checks where each run lands, first through LayOutTabStops for whole
// texts and then through NextTabStop for a single stop. LayOut passes a measure that counts bytes
// and a callback that records the placed runs, so expected pixels can be worked out by hand. Both
// functions get the same tab width and gap and must agree.
constexpr std::int32_t kTabWidth = 50;
constexpr std::int32_t kMinGap = 25;

// start is a byte offset into the text and pen an x in pixels. They part after a tab: in "ab\t\tc"
// the second run has start 3 and pen 50.
struct Placed {
    std::string run;
    std::int32_t start;
    std::int32_t pen;
    bool last;
};

std::int32_t LayOut(const std::string& text, std::vector<Placed>* placed = nullptr) {
    return LayOutTabStops(
        text, kTabWidth, kMinGap, [](std::string_view run) { return std::int32_t(run.size()); },
        [&](std::string_view run, std::int32_t start, std::int32_t pen, bool last) {
            if (placed) placed->push_back({std::string(run), start, pen, last});
        });
}

struct StopCase {
    const char* name;
    std::int32_t runWidth;
    std::int32_t nextRunAt;
};

void PrintTo(const StopCase& c, std::ostream* out) { *out << c.name; }

class TabStop : public ::testing::TestWithParam<StopCase> {};

// With a run of 30 the stop at 50 would leave only 20 pixels, under the gap of 25, so "b" goes to
// 100 and the text is 101 wide.
TEST_P(TabStop, TheRunAfterATabStartsAtTheNextStopLeavingTheMinimumGap) {
    const StopCase& c = GetParam();
    std::vector<Placed> placed;
    const std::string text = std::string(std::size_t(c.runWidth), 'a') + "\tb";
    EXPECT_EQ(LayOut(text, &placed), c.nextRunAt + 1);
    ASSERT_EQ(placed.size(), 2u);
    EXPECT_EQ(placed[1].pen, c.nextRunAt);
    EXPECT_EQ(placed[1].start, c.runWidth + 1);
    EXPECT_EQ(NextTabStop(c.runWidth, kTabWidth, kMinGap), c.nextRunAt);
}

INSTANTIATE_TEST_SUITE_P(WidthFiftyGapTwentyFive, TabStop,
                         ::testing::Values(StopCase{"TwentyGoesToFifty", 20, 50},
                                           StopCase{"ThirtyIsTooCloseAndGoesToOneHundred", 30, 100},
                                           StopCase{"FiftyOnAStopMovesAFullTab", 50, 100},
                                           StopCase{"EmptyRunGoesToFifty", 0, 50},
                                           StopCase{"SeventyGoesToOneHundred", 70, 100},
                                           StopCase{"NinetyIsTooCloseAndGoesToOneHundredFifty", 90, 150}),
                         [](const ::testing::TestParamInfo<StopCase>& info) { return info.param.name; });

TEST(TabStops, EveryRunButAnEmptyLastOneIsPlacedInOrder) {
    std::vector<Placed> placed;
    EXPECT_EQ(LayOut("ab\t\tc", &placed), 101);
    ASSERT_EQ(placed.size(), 3u);
    EXPECT_EQ(placed[0].run, "ab");
    EXPECT_EQ(placed[0].pen, 0);
    EXPECT_FALSE(placed[0].last);
    EXPECT_EQ(placed[1].run, "");
    EXPECT_EQ(placed[1].start, 3);
    EXPECT_EQ(placed[1].pen, 50);
    EXPECT_EQ(placed[2].run, "c");
    EXPECT_EQ(placed[2].pen, 100);
    EXPECT_TRUE(placed[2].last);
}

// The width runs to the stop at 50, yet only "abc" is placed, and not as last, because the empty
// run after the tab is dropped.
TEST(TabStops, ATextEndingWithATabIncludesTheTab) {
    std::vector<Placed> placed;
    EXPECT_EQ(LayOut("abc\t", &placed), 50);
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_FALSE(placed[0].last);
    EXPECT_EQ(LayOut(""), 0);
    EXPECT_EQ(LayOut("abc"), 3);
}

TEST(TabStops, AZeroTabWidthNeverDividesByZero) {
    // Without stops the run is followed by the gap alone: 17 + 4 = 21.
    EXPECT_EQ(NextTabStop(17, 0, 4), 21);
    EXPECT_EQ(NextTabStop(17, 0, 0), 17);
}

}  // namespace
