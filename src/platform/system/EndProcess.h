#pragma once
// Ends the process with `code` at once: standard streams flushed, no static
// destructors and no exit handlers. The program's threads that never end
// (the task workers, the mouse input thread) keep running until then, and
// static destructors would tear down what they still use.
namespace platform {

[[noreturn]] void EndProcess(int code);

}  // namespace platform
