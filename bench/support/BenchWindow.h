#pragma once
// The one hidden window whose OpenGL context a benchmark program draws in,
// opened on first use and kept for the run. Exits when there is none.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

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
