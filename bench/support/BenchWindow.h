#pragma once
// The one hidden window whose OpenGL context a benchmark program draws in,
// opened on first use and kept for the run. Exits when there is none.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "foundation/threads/WorkerThreads.h"
#include "gl/window/CommandFence.h"
#include "platform/window/GLWindow.h"

// Returns the window, so that a benchmark that shares the thread with
// another library's context can make its own current again.
inline platform::GLWindow* NeedBenchWindow(const char* title, int width, int height) {
    static std::unique_ptr<platform::GLWindow> window;
    if (window) return window.get();
    platform::WindowRequest request;
    request.title = title;
    request.width = width;
    request.height = height;
    request.hidden = true;
    std::string error;
    window = platform::GLWindow::Create(request, &error);
    if (!window) {
        std::fprintf(stderr, "no window: %s\n", error.c_str());
        std::exit(1);
    }
    return window.get();
}

// The program's OpenGL worker, started once for the process as the main
// window starts it: its tasks run on the window's background context and
// end with a fence.
inline void NeedGLWorker(platform::GLWindow& window) {
    static const bool started = [&window] {
        StartGLTaskThread(GL::WorkerContextFor(window.HandOverBackgroundContext()));
        return true;
    }();
    static_cast<void>(started);
}
