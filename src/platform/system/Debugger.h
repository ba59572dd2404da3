#pragma once
// The debugger attached to the process, if any.
#include <cstddef>

namespace platform {

// True when a debugger (or another tracer) is attached to the process.
bool IsDebuggerAttached();

// Sends text to the debugger's output. With no debug-output channel on this
// host, a debugger sees the process's standard error.
void WriteDebuggerOutput(const char* text, std::size_t size);

}  // namespace platform
