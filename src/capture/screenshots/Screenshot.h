#pragma once
// Screenshots of the main window: "Screen <UTC %Y%m%d %H%M%S> <n>.tiff" in
// the working directory, n counting the run's screenshots from 1.
#include <cstdint>

#include "foundation/text/String.h"
#include "gl/window/WindowState.h"

// GL::ScreenshotCounter is raised by one at the start of every
// TakeScreenshot.

// Reads the current back buffer of the window at width x height pixels and
// writes it as a TIFF file, the width rounded up to a multiple of 4 with the
// added columns black; returns the file's path, also stored in `path`. Main
// thread, render context current, after the frame was drawn and before it
// is swapped: after a swap the back buffer's content is undefined. A file
// that cannot be written is logged by the TIFF writer and not reported here.
String TakeScreenshot(String& path, std::int32_t width, std::int32_t height);
