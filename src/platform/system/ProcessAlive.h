#pragma once
// Whether a process of this machine still runs, for files named after the
// process that wrote them.

namespace platform {

// True while the process with this id exists (also one of another user,
// which cannot be signalled); false once it has ended and been reaped, and
// for ids no process can have.
bool ProcessIsRunning(long processId);

}  // namespace platform
