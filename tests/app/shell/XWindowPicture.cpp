/*
 * Reads a window's pixels back from the X server as opaque RGBA. ShownXWindow asks for the size,
 * fetches the image and lets Channel pick out each colour by the image's own masks. The error
 * handler belongs to the whole process, so it is swapped for the read and put back afterwards.
 */
#include "app/shell/XWindowPicture.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>
#include <cstdlib>

namespace testsupport {

namespace {

// The 8-bit channel a colour mask selects from a pixel value.
std::uint8_t Channel(unsigned long pixel, unsigned long mask) {
    // Without a set bit the shift loop below would find no end.
    if (mask == 0) return 0;
    int shift = 0;
    while (!((mask >> shift) & 1)) ++shift;
    const unsigned long largest = mask >> shift;
    // Stretches the channel to 0..255: with mask 0xF800 the largest value is 31, so 16 becomes 16
    // * 255 / 31 = 131.
    return std::uint8_t(((pixel & mask) >> shift) * 255 / largest);
}

// Xlib reports a bad window through an error handler that ends the process
// by default; here it only fails the read.
int IgnoreError(Display*, XErrorEvent*) { return 0; }

}  // namespace

WindowPicture ShownXWindow(const std::string& window) {
    WindowPicture picture;
    // Text without a leading decimal number gives 0, which is turned away before connecting.
    const Window id = Window(std::strtoul(window.c_str(), nullptr, 10));
    if (id == 0) return picture;
    Display* display = XOpenDisplay(nullptr);
    if (!display) return picture;
    const auto previous = XSetErrorHandler(&IgnoreError);
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, id, &attributes)) {
        if (XImage* image = XGetImage(display, id, 0, 0, unsigned(attributes.width), unsigned(attributes.height),
                                      AllPlanes, ZPixmap)) {
            picture.width = attributes.width;
            picture.height = attributes.height;
            picture.pixels.reserve(std::size_t(picture.width) * std::size_t(picture.height));
            for (int y = 0; y < picture.height; ++y)
                for (int x = 0; x < picture.width; ++x) {
                    const unsigned long pixel = XGetPixel(image, x, y);
                    picture.pixels.push_back({Channel(pixel, image->red_mask), Channel(pixel, image->green_mask),
                                              Channel(pixel, image->blue_mask), 255});
                }
            XDestroyImage(image);
        }
    }
    // Brings in outstanding errors while IgnoreError is still set; later they would reach the
    // previous handler.
    XSync(display, False);
    XSetErrorHandler(previous);
    XCloseDisplay(display);
    return picture;
}

}  // namespace testsupport
