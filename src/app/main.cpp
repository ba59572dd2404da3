// Velkora Viewer entry point: opens the main window and runs the frame loop
// until the window is closed.
#include <GL/glew.h>

#include <cstdio>
#include <string>

#include "foundation/BuildStamp.h"
#include "foundation/Debugger.h"
#include "foundation/File.h"
#include "foundation/Log.h"
#include "platform/Debugger.h"
#include "platform/ExecutableFolder.h"
#include "platform/GLWindow.h"
#include "platform/MessageBox.h"

namespace {

// Every path the program builds is relative to its own folder, whoever
// started it from wherever; its log is the first thing it writes there.
void StartUp() {
    platform::MakeExecutableFolderCurrent();
    GetWorkingDirectory();
    SetDebuggerQuery(platform::IsDebuggerAttached);
    if (platform::IsDebuggerAttached()) LogSetDebuggerOutput(platform::WriteDebuggerOutput);
    LogOpenForThread("View");
    Log("Version: " + BuildStamp());
    Log("Current Working Directory: " + WorkingDirectory);
}

}  // namespace

int main() {
    StartUp();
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
