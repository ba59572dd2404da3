/*
 * Opens one window for the test program and gives tests a plain way to show a texture and fetch
 * the resulting bytes. TestWindow comes first, since drawing and reading use whichever context is
 * current. Drawing ends with glFinish, so a read back can follow directly.
 */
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
            // ADD_FAILURE only records the failure; with no window to return a reference to, the
            // process has to end.
            std::abort();
        }
    }
    if (!window->MakeRenderContextCurrent()) {
        ADD_FAILURE() << "cannot make the test window's context current";
        std::abort();
    }
    return *window;
}

void DrawTextureOverViewport(GLuint texture, int width, int height) {
    glViewport(0, 0, width, height);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_BLEND);
    // With both matrices identity, corners at -1 and 1 span the viewport exactly.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2f(-1, -1);
    glTexCoord2f(1, 0);
    glVertex2f(1, -1);
    glTexCoord2f(1, 1);
    glVertex2f(1, 1);
    glTexCoord2f(0, 1);
    glVertex2f(-1, 1);
    glEnd();
    glDisable(GL_TEXTURE_2D);
    glFinish();
}

std::vector<std::uint8_t> ReadPixelsRGBA(int x, int y, int width, int height) {
    std::vector<std::uint8_t> pixels(std::size_t(width) * height * 4);
    // Rows must be packed tightly to fit the vector: under an alignment of 8, a 3 pixel row of 12
    // bytes would take 16.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

}  // namespace testsupport
