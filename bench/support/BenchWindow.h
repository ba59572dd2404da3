#pragma once
// A hidden window whose render context the GL benchmarks use, opened on first
// use and kept for the run. Run under a virtual X server.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/window/GLWindow.h"

inline void NeedBenchWindow() {
    static std::unique_ptr<platform::GLWindow> window;
    if (window) return;
    platform::WindowRequest request;
    request.title = "Velkora benchmark";
    request.width = 64;
    request.height = 64;
    request.hidden = true;
    std::string error;
    window = platform::GLWindow::Create(request, &error);
    if (!window) {
        std::fprintf(stderr, "no window: %s\n", error.c_str());
        std::exit(1);
    }
}
