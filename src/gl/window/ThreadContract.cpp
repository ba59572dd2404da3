/*
 * Compares the calling thread with an id captured during static initialisation, asks the platform
 * layer whether a context is current, and ends the process on a breach.
 */
#include "gl/window/ThreadContract.h"

#include <cstdio>
#include <cstdlib>
#include <thread>

#include "platform/window/GLWindow.h"

namespace GL {

namespace {

// Static initialisation runs on the thread that goes on to run main.
const std::thread::id MainThreadId = std::this_thread::get_id();

[[noreturn]] void Broken(const char* function, const char* rule) {
    std::fprintf(stderr, "Thread contract broken: %s %s\n", function, rule);
    std::fflush(stderr);
    // Abort unwinds nothing and runs no exit handlers, so the process stops with the offending
    // call still on the stack.
    std::abort();
}

}  // namespace

bool IsMainThread() { return std::this_thread::get_id() == MainThreadId; }

void RequireMainThread(const char* function) {
    if (!IsMainThread()) Broken(function, "must run on the main thread");
}

void RequireCurrentContext(const char* function) {
    if (!platform::GLWindow::IsContextCurrent()) Broken(function, "needs a current OpenGL context");
}

}  // namespace GL
