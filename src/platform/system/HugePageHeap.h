#pragma once
// The C library's heap on large pages. The system hands a process its heap
// in 4 KiB pages, and the first touch of each is a fault: a preview that
// keeps half a megabyte of every slice it showed, or a photograph's texture
// of tens of megabytes, meets hundreds or thousands of them, and on a
// virtual machine each fault costs several microseconds. Asked to, the C
// library marks its heap for 2 MiB pages, one fault each. It reads that
// wish only from the environment it starts with, so the process starts
// itself once more with the wish added.
//
// Called first thing in main, before any thread starts.
#include <optional>
#include <string>

namespace platform {

// GLIBC_TUNABLES' value (empty when unset) with the large-page heap asked
// for; none when it asks for or against it already, so the wish of whoever
// started the process holds and a restarted process does not restart again.
std::optional<std::string> TunablesWithHugePageHeap(const std::string& tunables);

// Restarts the process with the same arguments and the large-page heap
// asked for, unless it is asked for (or against) already. Returns only when
// no restart was needed or the restart failed; the process then runs on.
void StartWithHugePageHeap();

}  // namespace platform
