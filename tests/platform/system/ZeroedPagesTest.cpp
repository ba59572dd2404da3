// Zeroed pages: a block reads as zeros, takes writes over its whole length
// and goes back to the system; nothing is mapped for an empty request.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "platform/system/ZeroedPages.h"

namespace {

TEST(ZeroedPages, ABlockIsZeroedAndWritableToItsEnd) {
    const std::size_t bytes = (8u << 20) + 123;
    auto* block = static_cast<std::uint8_t*>(MapZeroedPages(bytes));
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(std::all_of(block, block + bytes, [](std::uint8_t b) { return b == 0; }));
    std::fill(block, block + bytes, std::uint8_t{0xA5});
    EXPECT_EQ(block[bytes - 1], 0xA5);
    UnmapZeroedPages(block, bytes);
}

TEST(ZeroedPages, AnEmptyRequestMapsNothing) {
    EXPECT_EQ(MapZeroedPages(0), nullptr);
    UnmapZeroedPages(nullptr, 0);
}

}  // namespace
