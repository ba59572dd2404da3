/*
 * Turns LeakSanitizer's leak tracking off for the calling thread while the object lives, so it
 * must be destroyed on the thread that made it.
 */
#include "platform/system/LibraryStartupAllocations.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>

LibraryStartupAllocations::LibraryStartupAllocations() { __lsan_disable(); }
LibraryStartupAllocations::~LibraryStartupAllocations() { __lsan_enable(); }
#else
LibraryStartupAllocations::LibraryStartupAllocations() = default;
LibraryStartupAllocations::~LibraryStartupAllocations() = default;
#endif
