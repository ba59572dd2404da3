// Velkora Viewer entry point: settles the window geometry, opens the main
// window with its OpenGL contexts and runs the frame loop until the window
// is closed, then shuts down in order.
#include <GL/glew.h>

#include <string>

#include "foundation/time/BuildStamp.h"
#include "foundation/process/Debugger.h"
#include "foundation/files/File.h"
#include "foundation/logging/Log.h"
#include "gl/window/GLState.h"
#include "gl/window/Keyboard.h"
#include "gl/window/MainWindow.h"
#include "gl/window/RemoteSession.h"
#include "gl/shaders/ShaderManager.h"
#include "gl/textures/TextureManager.h"
#include "gl/view/LiveDrawSettings.h"
#include "gl/view/Viewport.h"
#include "gl/window/WindowConfig.h"
#include "gl/window/WindowState.h"
#include "gui/fonts/StartupFonts.h"
#include "platform/crash/CrashHandler.h"
#include "platform/system/Debugger.h"
#include "platform/system/ExecutableFolder.h"
#include "platform/window/GLWindow.h"
#include "platform/dialogs/MessageBox.h"
#include "volume/lighting/LightingSettings.h"

namespace {

// Every path the program builds is relative to its own folder, whoever
// started it from wherever; its log is the first thing it writes there.
void StartUp() {
    const bool inOwnFolder = platform::MakeExecutableFolderCurrent();
    GetWorkingDirectory();
    SetDebuggerQuery(platform::IsDebuggerAttached);
    if (platform::IsDebuggerAttached()) LogSetDebuggerOutput(platform::WriteDebuggerOutput);
    LogOpenForThread("View");
    // Under a debugger a crash stops there, where it can be looked at.
    if (!platform::IsDebuggerAttached()) platform::CrashHandler::Install(new platform::CrashHandler());
    Log("Version: " + BuildStamp());
    Log("Current Working Directory: " + WorkingDirectory);
    // Data files are looked for below the working directory: say why they
    // may not be found.
    if (!inOwnFolder) Log("Cannot enter the executable's folder");
}

void ParseCommandLine(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--windowed") GL::FullScreen = false;
        if (argument == "--stereo-passive") {
            GL::StereoMode = 1;
            GL::GridColumns = 2;
            GL::GridRows = 1;
        }
        if (argument == "--emulate-thinclient") SetEmulateThinClient(true);
    }
}

void ErrorBox(const char* text, const char* title) {
    platform::ShowSystemMessageBox(title, text, platform::MessageBoxButtons::Ok);
}

void RenderFrame() {
    // Everything this frame draws reads the settings and the lighting from
    // these copies.
    CurrentSettings.BeginFrame();
    CurrentLighting.BeginFrame();
    GL::DefaultFramebuffer = 0;
    GL::DefaultDrawBuffer = GL_BACK;
    GL::SelectViewportCell(GL::PackCell(0, 0));
    GL::SetViewport(0, 0, GL::WindowWidth, GL::WindowHeight);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

}  // namespace

int main(int argc, char** argv) {
    StartUp();
    ParseCommandLine(argc, argv);
    GL::PrepareUserSaveFolder();
    if (!GL::PlaceWindowOnMonitors(GL::WindowX, GL::WindowY, GL::WindowWidth, GL::WindowHeight)) {
        ErrorBox("Unable to load configuration information", "Error");
        return 0;
    }
    if (GL::WindowWidth == 0 || GL::WindowHeight == 0) {
        ErrorBox("Unable to determine window dimensions!  Please check the config file exists.",
                 "Window Dimensions Error");
        return 0;
    }
    if (GL::StereoMode == 1) GL::GuiScalePercent = 100;
    if (!GL::CreateGLWindow("Velkora Viewer", GL::WindowX, GL::WindowY, GL::WindowWidth,
                            GL::WindowHeight)) {
        Log(LogErrorLine(__LINE__, "RunApplication", "CreateGLWindow Failed"));
        return 0;
    }
    GL::ResizeWindow(GL::Window->Width(), GL::Window->Height());
    TextureManager::Instance().LoadAllResources();
    // A missing font has been reported by its message box; start-up goes on.
    LoadFonts();
    // A program that does not build has been reported by the catalogue;
    // the viewer goes on without it.
    static_cast<void>(ShaderManager::LoadShaders());

    const auto onResize = [](int width, int height) { GL::ResizeWindow(width, height); };
    const auto onKey = [] { Keyboard::Refresh(); };
    while (GL::Window->PumpEvents(onResize, onKey)) {
        RenderFrame();
        GL::Window->SwapBuffers();
    }

    // While the render context still exists: nothing may call GL at exit.
    ReleaseFonts();
    TextureManager::Instance().Shutdown();
    ShaderManager::SetCurrent(nullptr);
    DestroyGLContext();
    GL::DestroyGLWindow();
    Log("Goodbye. LogOffQuit=0");
    return 0;
}
