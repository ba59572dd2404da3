// The heap keeps freed blocks of a few megabytes for the next allocation,
// while blocks of tens of megabytes still get a mapping of their own.
#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdlib>
#include <cstring>

#include "platform/system/HeapReuse.h"
#include "support/SanitizerBuild.h"

namespace {

// Watches the C library's own heap figures around a single malloc and free, once
// KeepFreedHeapForReuse has set the heap up. In mallinfo2, hblkhd counts the bytes in separate
// mappings and arena those in the ordinary heap. A 16 MiB block must leave the first nearly
// unchanged and stay in the second after its release, while a 64 MiB block must show up in the
// first and vanish again.
TEST(HeapReuse, AFreedBlockOfAFewMegabytesStaysInTheHeap) {
    if (testsupport::SanitizerBuild) GTEST_SKIP() << "the sanitizer's allocator takes the C library heap's place";
    platform::KeepFreedHeapForReuse();
    const std::size_t bytes = 16u << 20;
    const std::size_t mappedBefore = mallinfo2().hblkhd;
    void* block = std::malloc(bytes);
    ASSERT_NE(block, nullptr);
    std::memset(block, 1, bytes);
    EXPECT_LT(mallinfo2().hblkhd - mappedBefore, bytes) << "the block got a mapping of its own";
    const std::size_t heapWithBlock = mallinfo2().arena;
    std::free(block);
    // Half the block is allowed as slack: the heap may shrink by up to 8 MiB, but giving back all
    // 16 MiB fails.
    EXPECT_GE(mallinfo2().arena + bytes / 2, heapWithBlock) << "the freed block went back to the system";
}

TEST(HeapReuse, ABlockOfTensOfMegabytesGetsItsOwnMapping) {
    if (testsupport::SanitizerBuild) GTEST_SKIP() << "the sanitizer's allocator takes the C library heap's place";
    platform::KeepFreedHeapForReuse();
    const std::size_t bytes = 64u << 20;
    const std::size_t mappedBefore = mallinfo2().hblkhd;
    void* block = std::malloc(bytes);
    ASSERT_NE(block, nullptr);
    EXPECT_GE(mallinfo2().hblkhd - mappedBefore, bytes);
    std::free(block);
    EXPECT_LT(mallinfo2().hblkhd, mappedBefore + bytes);
}

}  // namespace
