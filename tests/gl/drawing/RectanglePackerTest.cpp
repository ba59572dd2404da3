// Glyph atlas packing: where rectangles land, how pages open, and for random
// inputs that every placement is inside its page with its gap, apart from
// every other one, and present once.
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "gl/drawing/RectanglePacker.h"

namespace {

using Pages = std::vector<std::vector<std::int32_t>>;

Pages Pack(const std::vector<std::int32_t>& sizes, std::int32_t pageSize, RectanglePacker* used = nullptr) {
    RectanglePacker packer;
    Pages pages;
    GL::PackRectangles(used ? *used : packer, sizes, pages, pageSize);
    return pages;
}

struct Placement {
    int page, index, x, y, width, height;
};

std::vector<Placement> Placements(const Pages& pages, const std::vector<std::int32_t>& sizes) {
    std::vector<Placement> out;
    for (std::size_t p = 0; p < pages.size(); ++p)
        for (std::size_t k = 0; k + 3 < pages[p].size(); k += 4) {
            const int index = pages[p][k];
            out.push_back({int(p), index, pages[p][k + 1], pages[p][k + 2], sizes[std::size_t(index) * 2],
                           sizes[std::size_t(index) * 2 + 1]});
        }
    return out;
}

}  // namespace

TEST(RectanglePacker, OneRectangleTakesTheFirstPageCorner) {
    EXPECT_EQ(Pack({10, 10}, 64), (Pages{{0, 0, 0, 0}}));
}

// Each 40 x 40 leaves free parts 23 texels across: too narrow for another.
TEST(RectanglePacker, RectanglesThatCannotShareAPageEachOpenOne) {
    EXPECT_EQ(Pack({40, 40, 40, 40, 40, 40}, 64), (Pages{{0, 0, 0, 0}, {1, 0, 0, 0}, {2, 0, 0, 0}}));
}

TEST(RectanglePacker, RectangleAsLargeAsAPageEndsTheRunEmpty) {
    RectanglePacker packer;
    Pages pages = {{9, 9, 9, 9}};
    GL::PackRectangles(packer, {10, 10, 64, 8}, pages, 64);
    EXPECT_TRUE(pages.empty());
    EXPECT_TRUE(Pack({8, 64}, 64).empty());
    EXPECT_TRUE(Pack({10, 10, 63, 63}, 64).size() == 2) << "63 is strictly smaller than the page";
}

TEST(RectanglePacker, LargestAreaIsPlacedFirst) {
    RectanglePacker packer;
    const std::vector<std::int32_t> sizes = {10, 10, 20, 20, 5, 10};  // areas 100, 400, 50
    const Pages pages = Pack(sizes, 64, &packer);
    ASSERT_EQ(packer.items.size(), 3u);
    EXPECT_EQ(packer.items[0].index, 1);
    EXPECT_EQ(packer.items[1].index, 0);
    EXPECT_EQ(packer.items[2].index, 2);
    ASSERT_EQ(pages.size(), 1u);
    ASSERT_EQ(pages[0].size(), 12u);
    EXPECT_EQ((std::vector<std::int32_t>(pages[0].begin(), pages[0].begin() + 4)), (std::vector<std::int32_t>{1, 0, 0, 0}))
        << "the 400 one holds the page corner";
    EXPECT_EQ(packer.placedCount, 3);
}

// The split keeps the larger free part as large as possible, and the second
// rectangle goes into that part, one gap texel away from the first.
TEST(RectanglePacker, SecondRectangleGoesIntoTheLargerFreePart) {
    // Wide: the full-width strip below is the larger part.
    EXPECT_EQ(Pack({20, 10, 20, 10}, 64), (Pages{{0, 0, 0, 0, 1, 0, 11, 0}}));
    // Tall: the full-height strip to the right is.
    EXPECT_EQ(Pack({10, 40, 10, 40}, 64), (Pages{{0, 0, 0, 0, 1, 11, 0, 0}}));
}

TEST(RectanglePacker, RandomInputsAreInsideDisjointAndComplete) {
    std::mt19937 random(19);
    for (int run = 0; run < 200; ++run) {
        const std::int32_t pageSize = std::uniform_int_distribution<int>(16, 256)(random);
        const int count = std::uniform_int_distribution<int>(0, 60)(random);
        std::uniform_int_distribution<int> side(0, pageSize - 1);
        std::vector<std::int32_t> sizes;
        for (int i = 0; i < 2 * count; ++i) sizes.push_back(side(random));

        const Pages pages = Pack(sizes, pageSize);
        const std::vector<Placement> placed = Placements(pages, sizes);
        SCOPED_TRACE("run " + std::to_string(run) + ", page size " + std::to_string(pageSize));
        ASSERT_EQ(placed.size(), std::size_t(count));

        std::set<int> seen;
        for (const Placement& a : placed) {
            EXPECT_TRUE(seen.insert(a.index).second) << "index " << a.index << " twice";
            EXPECT_GE(a.x, 0);
            EXPECT_GE(a.y, 0);
            EXPECT_LE(a.x + a.width + 1, pageSize) << "index " << a.index << " and its gap";
            EXPECT_LE(a.y + a.height + 1, pageSize) << "index " << a.index << " and its gap";
        }
        for (std::size_t i = 0; i < placed.size(); ++i)
            for (std::size_t j = i + 1; j < placed.size(); ++j) {
                const Placement& a = placed[i];
                const Placement& b = placed[j];
                if (a.page != b.page) continue;
                // Each rectangle with its gap column and row.
                const bool apart = a.x + a.width + 1 <= b.x || b.x + b.width + 1 <= a.x ||
                                   a.y + a.height + 1 <= b.y || b.y + b.height + 1 <= a.y;
                EXPECT_TRUE(apart) << "indices " << a.index << " and " << b.index << " overlap";
            }
        for (const std::vector<std::int32_t>& page : pages) EXPECT_FALSE(page.empty()) << "an empty page";
    }
}
