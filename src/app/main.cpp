// Velkora Viewer entry point: opens the main window and runs the frame loop
// until the window is closed.
#include <GL/glew.h>

#include <cstdio>
#include <string>

#include "platform/GLWindow.h"
#include "platform/MessageBox.h"

int main() {
    platform::WindowRequest request;
    request.title = "Velkora Viewer";
    std::string error;
    auto window = platform::GLWindow::Create(request, &error);
    if (!window) {
        std::fprintf(stderr, "%s\n", error.c_str());
        platform::ShowSystemMessageBox("Velkora Viewer", error, platform::MessageBoxButtons::Ok);
        return 0;
    }
    while (window->PumpEvents()) {
        glViewport(0, 0, window->Width(), window->Height());
        glClearColor(0.08f, 0.10f, 0.14f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        window->SwapBuffers();
    }
    return 0;
}
