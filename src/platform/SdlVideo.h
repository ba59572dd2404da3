#pragma once
// SDL's video subsystem is started once for the process, by whichever comes
// first: the monitor query that places the window, or the window itself.
#include <string>

namespace platform {

// True when SDL video is (now) running; on failure fills `error` when given.
bool EnsureVideoInitialised(std::string* error);

}  // namespace platform
