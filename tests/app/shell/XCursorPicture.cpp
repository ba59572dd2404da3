/*
 * Copies the cursor image the X server currently shows into RGBA bytes and compares two such
 * copies byte for byte. Each read opens and closes its own display connection, and a failed step
 * returns the default picture.
 */
#include "app/shell/XCursorPicture.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include <cstdint>

namespace testsupport {

bool CursorPicture::operator==(const CursorPicture& other) const {
    // Equal sizes here keep other.pixels[i] in bounds in the loop below.
    if (width != other.width || height != other.height || pixels.size() != other.pixels.size()) return false;
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        const Rgba& a = pixels[i];
        const Rgba& b = other.pixels[i];
        if (a.r != b.r || a.g != b.g || a.b != b.b || a.a != b.a) return false;
    }
    return true;
}

CursorPicture ShownXCursor() {
    CursorPicture picture;
    Display* display = XOpenDisplay(nullptr);
    if (!display) return picture;
    int eventBase = 0, errorBase = 0;
    if (XFixesQueryExtension(display, &eventBase, &errorBase)) {
        if (XFixesCursorImage* image = XFixesGetCursorImage(display)) {
            picture.width = image->width;
            picture.height = image->height;
            // One ARGB value in each unsigned long.
            for (int i = 0; i < image->width * image->height; ++i) {
                // An unsigned long may be 64 bits wide; the cast keeps the low 32. So 0x80402010
                // gives r 0x40, g 0x20, b 0x10 and a 0x80.
                const auto argb = std::uint32_t(image->pixels[i]);
                picture.pixels.push_back(
                    {std::uint8_t(argb >> 16), std::uint8_t(argb >> 8), std::uint8_t(argb), std::uint8_t(argb >> 24)});
            }
            XFree(image);
        }
    }
    XCloseDisplay(display);
    return picture;
}

}  // namespace testsupport
