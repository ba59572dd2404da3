#pragma once
// The pointer's cursor as the X server shows it, read with XFixes; kept
// apart so that Xlib's macros stay out of the tests' other headers.
#include <vector>

#include "support/PngWriter.h"

namespace testsupport {

struct CursorPicture {
    int width = 0, height = 0;
    // Top row first, premultiplied as the server keeps it.
    std::vector<Rgba> pixels;
    bool operator==(const CursorPicture& other) const;
};

// Empty (width 0) without a display or the XFixes extension.
CursorPicture ShownXCursor();

}  // namespace testsupport
