#include "app/shell/Startup.h"

#include <csignal>

#include "app/document/GLDocument.h"
#include "app/shell/ClickProbe.h"
#include "app/shell/CommandLine.h"
#include "app/shell/MainLoop.h"
#include "app/shell/Shutdown.h"
#include "app/shell/StartupHotkeys.h"
#include "app/shell/TestMessageBox.h"
#include "app/shell/VRDocumentWiring.h"
#include "app/shell/WindowTimers.h"
#include "app/state/AppState.h"
#include "app/vtk/vtkOutputChecker.h"
#include "capture/recorder/RecordingRecovery.h"
#include "filters/registry/ItkLogWindow.h"
#include "foundation/files/File.h"
#include "foundation/logging/Log.h"
#include "foundation/process/Debugger.h"
#include "foundation/time/BuildStamp.h"
#include "gl/shaders/ShaderManager.h"
#include "gl/textures/TextureManager.h"
#include "gl/view/Camera.h"
#include "gl/view/Viewport.h"
#include "gl/window/Keyboard.h"
#include "gl/window/MainWindow.h"
#include "gl/window/WindowConfig.h"
#include "gl/window/WindowState.h"
#include "gui/controls/TreeState.h"
#include "gui/fonts/StartupFonts.h"
#include "import/dicom/DicomToolkit.h"
#include "platform/crash/CrashHandler.h"
#include "platform/crash/SignalLog.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/input/Cursors.h"
#include "platform/report/SystemReport.h"
#include "platform/system/Debugger.h"
#include "platform/system/EndProcess.h"
#include "platform/system/ExecutableFolder.h"
#include "platform/system/SingleInstance.h"
#include "platform/window/GLWindow.h"
#include "server/connection/ServerInterface.h"
#include "vr/runtime/VRWrapper.h"
#include "vr/scene/VRDocument.h"

namespace {

// The line the window's failure is reported with, as the logs have always
// carried it.
constexpr int kCreateWindowFailureLine = 479;

void ErrorBox(const char* text, const char* title) {
    platform::ShowSystemMessageBox(title, text, platform::MessageBoxButtons::Ok);
}

// Every path the program builds is relative to its own folder, whoever
// started it from wherever; its log is the first thing it writes there.
void PrepareProcess() {
    ExecutablePath = platform::ExecutablePath();
    const bool inOwnFolder = platform::MakeExecutableFolderCurrent();
    GetWorkingDirectory();
    SetDebuggerQuery(platform::IsDebuggerAttached);
    const bool underDebugger = platform::IsDebuggerAttached();
    if (underDebugger) LogSetDebuggerOutput(platform::WriteDebuggerOutput);
    LogOpenForThread("View");
    Log("Version: " + BuildStamp());
    Log("Current Working Directory: " + WorkingDirectory);
    Log(String("Endianness: ") + (IsBigEndian ? "Big" : "Little"));
    // Data files are looked for below the working directory: say why they
    // may not be found.
    if (!inOwnFolder) Log("Cannot enter the executable's folder");
    // Under a debugger a crash stops there, where it can be looked at.
    if (!underDebugger) platform::CrashHandler::Install(new platform::CrashHandler());
    std::signal(SIGFPE, OnSigFpe);
    InstallVtkOutputChecker();
    InstallItkLogWindow();
    RouteDicomToolkitLog();
}

void SetUpVR() {
    Log("User Selected to run Velkora in VR mode");
    SetVRWrapper(std::make_shared<SteamVRWrapper>());
    const std::shared_ptr<VRWrapperBase> wrapper = GetVRWrapper();
    if (wrapper->SetupContext()) {
        Log("// Successfully loaded OpenVR HMD!!!");
        GL::StereoMode = 2;
        RegisterHomeHotkey();
        return;
    }
    // The program goes on without VR.
    wrapper->Shutdown();
    ReleaseVRWrapper();
}

// Only with a headset present and no wrapper yet; the force switch wins
// over the ignore switch.
void ChooseVRMode() {
    if (GetVRWrapper() || !IsVRAvailable()) return;
    if (ForceVR) {
        SetUpVR();
        return;
    }
    if (IgnoreVR || GL::StereoMode == 1) {
        Log("User Selected to run Velkora without VR mode");
        return;
    }
    const platform::MessageBoxResult answer = platform::ShowSystemMessageBox(
        "VR/AR Support Found",
        "A VR/AR Headset has been plugged in and detected.  Would you like to run Velkora with VR/AR support "
        "enabled?",
        platform::MessageBoxButtons::YesNoCancel);
    if (answer == platform::MessageBoxResult::Cancel) platform::EndProcess(0);
    if (answer == platform::MessageBoxResult::Yes)
        SetUpVR();
    else
        Log("User Selected to run Velkora without VR mode");
}

void MakeCameras() {
    for (const char* name : {"MainView", "Camera2D"}) {
        std::shared_ptr<Camera>& entry = Camera::FindOrInsert(name);
        if (!entry) entry = std::make_shared<Camera>();
    }
}

bool MakeRenderContextCurrent() { return GL::Window && GL::Window->MakeRenderContextCurrent(); }

}  // namespace

// The line is written without allocating or locking: the fault may have
// struck inside the allocator or while the log lock was held.
void OnSigFpe(int signal) {
    platform::LogLineFromSignal("Caught SIGFPE (Possible Divide by Zero!)");
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

int WinMain(int argc, char** argv) {
    PrepareProcess();
    // The lock lives as long as the process; the kernel drops it at its end.
    if (!platform::TakeSingleInstanceLock("Velkora Viewer")) {
        Log("Viewer Already Running");
        return 0;
    }
    ParseCommandLine(argc, argv);
    RunApplication();
    return 0;
}

void RunApplication() {
    GL::PrepareUserSaveFolder();
    if (!GL::PlaceWindowOnMonitors(GL::WindowX, GL::WindowY, GL::WindowWidth, GL::WindowHeight)) {
        ErrorBox("Unable to load configuration information", "Error");
        return;
    }
    if (GL::WindowWidth == 0 || GL::WindowHeight == 0) {
        ErrorBox("Unable to determine window dimensions!  Please check the config file exists.",
                 "Window Dimensions Error");
        platform::EndProcess(0);
    }
    if (GL::StereoMode == 1) GL::GuiScalePercent = 100;

    LogBegin("CreateGLWindow");
    if (!GL::CreateGLWindow("Velkora Viewer", GL::WindowX, GL::WindowY, GL::WindowWidth, GL::WindowHeight)) {
        Log(LogErrorLine(kCreateWindowFailureLine, "Application", "CreateGLWindow Failed"));
        return;
    }
    LogEnd("CreateGLWindow");
    StartTimers();
    GL::ResizeWindow(GL::Window->Width(), GL::Window->Height());
    // The loop never waits for the display: it must keep turning to serve
    // the mouse and the render tasks.
    static_cast<void>(platform::GLWindow::SetSwapInterval(0));
    TextureManager::Instance().LoadAllResources();
    platform::InitCursors();
    Keyboard::Init();
    RegisterStartupHotkeys();

    ChooseVRMode();

    if (!AppRunning.load() || !CreateDocument()) return;
    // The VR scene shows the desktop document's state: it is built now.
    if (GetVRWrapper()) {
        VRDocument::GetInstance()->Initialize();
        ConnectVRDocument(*PrimaryDocument);
    }
    static_cast<void>(MakeRenderContextCurrent());
    ShowTestMessageBox();
    LogBegin("MAIN LOOP");
    RunMainLoop();
    ShutDown();
}

bool CreateDocument() {
    static_cast<void>(MakeRenderContextCurrent());
    GL::ClearAndSwap();
    // A missing font has been reported by its message box; start-up goes on.
    LoadFonts();
    // A program that does not build has been reported by the catalogue;
    // the viewer goes on without it.
    static_cast<void>(ShaderManager::LoadShaders());

    const std::int32_t servers = CreateServerInterface();
    Log("MiddleMan Interface Initialized");
    if (servers >= 1) ServerInterface::Connect();
    Log("Local Information: " + platform::GetHostNameText() + " (" + platform::GetLocalAddresses() + ") ");
    MakeCameras();
    // Before any recording can start: a recording the last run was killed
    // during is finished and kept under a name of its own.
    static_cast<void>(RecoverUnfinishedRecording(RecordingScratchPath()));

    Log("Make Document");
    HeadControl::SetInputThreadHooks(HeadControl::MouseInputThreadHooks());
    PrimaryDocument = std::make_shared<GLDocument>();
    Log("GLDocument Created");
    SetLockedDocument(PrimaryDocument);
    PrimaryDocument->Initialize();
    AddClickProbeWhenAsked(*PrimaryDocument);
    GL::BringWindowToFront();
    return true;
}
