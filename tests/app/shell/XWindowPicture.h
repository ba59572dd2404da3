#pragma once
// What the X server shows of a window, read with XGetImage: the picture a
// person sees, to set against the program's own screenshot. Kept apart so
// that Xlib's macros stay out of the tests' other headers.
#include <string>
#include <vector>

#include "support/PngWriter.h"

namespace testsupport {

struct WindowPicture {
    int width = 0, height = 0;
    std::vector<Rgba> pixels;  // top row first
    Rgba At(int x, int y) const { return pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
};

// `window` as xdotool names it (decimal); empty (width 0) without a display
// or such a window.
WindowPicture ShownXWindow(const std::string& window);

}  // namespace testsupport
