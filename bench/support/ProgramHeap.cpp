// Every benchmark runs with the heap set up as the program sets it in its
// main, before Google Benchmark's main starts.
#include "platform/system/HeapReuse.h"
#include "platform/system/HugePageHeap.h"

namespace {
const bool heapSetUp = [] {
    platform::StartWithHugePageHeap();
    platform::KeepFreedHeapForReuse();
    return true;
}();
}  // namespace
