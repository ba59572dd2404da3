#include "platform/system/ZeroedPages.h"

#include <sys/mman.h>

void* MapZeroedPages(std::size_t bytes) {
    if (bytes == 0) return nullptr;
    void* block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED) return nullptr;
    // Only advice: without large pages the block is just as zeroed.
    madvise(block, bytes, MADV_HUGEPAGE);
    return block;
}

void UnmapZeroedPages(void* block, std::size_t bytes) {
    if (block) munmap(block, bytes);
}
