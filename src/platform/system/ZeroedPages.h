#pragma once
// Large blocks of memory that start zeroed because the system hands out
// fresh pages, not because anything wrote zeros: a volume of hundreds of
// megabytes would otherwise be written twice, once with zeros and once with
// its values. The block asks for large pages, so the first touch of each
// costs one fault per 2 MiB instead of one per 4 KiB.
#include <cstddef>

// A zeroed block of at least `bytes` bytes; null when the system refuses
// (or `bytes` is 0).
void* MapZeroedPages(std::size_t bytes);

// Gives back a block from MapZeroedPages, with the size it was asked for.
void UnmapZeroedPages(void* block, std::size_t bytes);
