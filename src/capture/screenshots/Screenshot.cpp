#include "capture/screenshots/Screenshot.h"

#include <GL/glew.h>

#include <algorithm>
#include <vector>

#include "foundation/files/File.h"
#include "foundation/paths/Paths.h"
#include "foundation/time/TimeStamp.h"
#include "gl/drawing/TiffWriter.h"


String TakeScreenshot(String& path, std::int32_t width, std::int32_t height) {
    const std::int32_t number = ++GL::ScreenshotCounter;
    const String folder = WorkingDirectory;
    MakeDirectoryPath(folder + "\\");
    path = folder + "\\Screen " + TimeStamp::Now().Format("%Y%m%d %H%M%S") + " " + String(number) + ".tiff";
    if (width <= 0 || height <= 0) return path;

    const std::int32_t paddedWidth = (width + 3) / 4 * 4;
    const std::size_t rowBytes = std::size_t(paddedWidth) * 3;
    std::vector<std::uint8_t> pixels(rowBytes * std::size_t(height));
    GLint readFramebuffer = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFramebuffer);
    glPushAttrib(GL_PIXEL_MODE_BIT);
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    // Only the window's own columns are read, into rows of the padded
    // width: pixels beyond the framebuffer are undefined, so the added
    // columns stay as the zeroed buffer has them, black.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, paddedWidth);
    glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_PACK_SKIP_ROWS, 0);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    glPopClientAttrib();
    glPopAttrib();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(readFramebuffer));

    // OpenGL gives the bottom row first; the file wants the top row first:
    // the rows are swapped in place.
    for (std::int32_t top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
        std::uint8_t* const upper = pixels.data() + std::size_t(top) * rowBytes;
        std::swap_ranges(upper, upper + rowBytes, pixels.data() + std::size_t(bottom) * rowBytes);
    }
    static_cast<void>(SaveTiffRGB(path, pixels.data(), paddedWidth, height));
    return path;
}
