#pragma once
// Debugging output where a person sees it. The process's standard output and
// error already reach the terminal it runs in, so there is no console to
// allocate; what matters is that every line the logs echo shows as soon as
// it is written, also when the output goes to a pipe or a file.
#include <cstdint>

// Makes standard output and standard error line-buffered. `lines` (the
// console's scroll-back on systems that allocate one) has nothing to size
// here. Called once on the main thread during start-up, before any output.
void OpenDebugConsole(std::int32_t lines);
