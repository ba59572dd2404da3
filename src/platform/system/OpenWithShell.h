#pragma once
// Opens a path or a URL in the user's default program, as the desktop's
// "open" does: xdg-open is started with the text as its one argument, never
// through a shell, so blanks, quotes and shell syntax in it reach xdg-open
// unchanged. Nothing waits for the program; it is reaped when it ends, so
// no zombie stays. A failure is not reported: the user sees nothing open.
#include "foundation/text/String.h"

namespace platform {

void OpenWithShell(String path);

}  // namespace platform
