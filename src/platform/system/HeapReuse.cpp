#include "platform/system/HeapReuse.h"

#include <malloc.h>

namespace platform {

namespace {
// Blocks at least this large get their own mapping, as the C library's own
// sliding threshold would at most have grown to.
constexpr int OwnMappingBytes = 32 << 20;
// Free memory at the heap's top beyond this goes back to the system.
constexpr int KeptFreeBytes = 128 << 20;
}  // namespace

void KeepFreedHeapForReuse() {
    // Setting either value stops the library sliding them itself, so both
    // are set.
    mallopt(M_MMAP_THRESHOLD, OwnMappingBytes);
    mallopt(M_TRIM_THRESHOLD, KeptFreeBytes);
}

}  // namespace platform
