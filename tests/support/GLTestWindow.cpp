#include "support/GLTestWindow.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace testsupport {

platform::GLWindow& TestWindow() {
    static std::unique_ptr<platform::GLWindow> window;
    static std::string error;
    if (!window) {
        platform::WindowRequest request;
        request.title = "Velkora Viewer tests";
        request.width = 256;
        request.height = 256;
        window = platform::GLWindow::Create(request, &error);
        if (!window) {
            ADD_FAILURE() << "cannot open the test window: " << error;
            std::abort();
        }
    }
    window->MakeRenderContextCurrent();
    return *window;
}

std::vector<std::uint8_t> ReadPixelsRGBA(int x, int y, int width, int height) {
    std::vector<std::uint8_t> pixels(std::size_t(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

}  // namespace testsupport
