// Every benchmark runs with the heap set up as the program sets it in its
// main, before Google Benchmark's main starts.
#include "platform/system/HeapReuse.h"

namespace {
const bool heapSetUp = [] {
    platform::KeepFreedHeapForReuse();
    return true;
}();
}  // namespace
