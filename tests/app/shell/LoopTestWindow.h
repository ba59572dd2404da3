#pragma once
// The shared test window made ready for the main loop's passes, for the
// tests that run them (MainLoopTest, IdleFramesTest).
#include <SDL.h>

#include <filesystem>
#include <vector>

#include "app/shell/WindowMinimumSize.h"
#include "gl/window/MainWindow.h"
#include "gl/window/WindowState.h"
#include "platform/window/GLWindow.h"
#include "support/GLTestWindow.h"

namespace looptest {

// The window the loop draws in, set as the program's window with the
// sizes read back and no message of earlier tests waiting. Every pass keeps
// the window at least at its minimum size, which grows the small test
// window: that happens first, and a swap lets the driver's buffers follow.
inline platform::GLWindow& PrepareWindow() {
    platform::GLWindow& window = testsupport::TestWindow();
    GL::Window = &window;
    UpdateMinimumWindowSize();
    window.SwapBuffers();
    GL::ResizeWindow(window.Width(), window.Height());
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    return window;
}

// The screenshots a pass wrote into the working folder.
inline std::vector<std::filesystem::path> Screenshots() {
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::current_path()))
        if (entry.path().filename().string().rfind("Screen ", 0) == 0) found.push_back(entry.path());
    return found;
}

}  // namespace looptest
