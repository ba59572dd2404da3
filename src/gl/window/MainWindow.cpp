/*
 * Brings the window up in a fixed chain: CreateGLWindow registers the class and opens a hidden
 * window, InitGL settles the pixel format, and ActivateContext creates both contexts, starts the
 * task threads and sets the first GL state. The steps share g_window, which owns the window, and
 * Window, a plain pointer to the same object. Once the class is registered, a step that fails has
 * torn the window down before it returns false. At shutdown DestroyGLContext works through Window,
 * so it has to come before DestroyGLWindow.
 */
#include "gl/window/MainWindow.h"

#include <GL/glew.h>

#include <chrono>
#include <memory>
#include <thread>

#include "foundation/logging/Log.h"
#include "foundation/threads/WorkerThreads.h"
#include "gl/window/CommandFence.h"
#include "gl/window/GLState.h"
#include "gl/window/WindowState.h"
#include "platform/window/GLWindow.h"
#include "platform/dialogs/MessageBox.h"
#include "gl/window/ThreadContract.h"

namespace GL {

platform::GLWindow* Window = nullptr;
std::int32_t ColorBits = 32;

namespace {

std::unique_ptr<platform::GLWindow> g_window;
bool g_classRegistered = false;

// Error lines of window set-up: "* <line>|<function> <message>".
void ErrorLine(int line, const char* function, const String& message) {
    Log(LogErrorLine(line, function, message));
}

// A failed set-up step: its error line, the teardown, then the line with
// the step's failure code. Always false.
bool FailInitGL(int line, const char* message, const char* code) {
    ErrorLine(line, "GL::InitGL", message);
    // The teardown runs before the code is logged, so Window is already null when the caller sees
    // false.
    DestroyGLWindow();
    ErrorLine(line, "GL::InitGL", code);
    return false;
}

void SystemBox(const String& text, const String& title) {
    platform::ShowSystemMessageBox(title, text, platform::MessageBoxButtons::Ok);
}

void SleepMilliseconds(int milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// Built afresh from ColorBits for both the opening request and SetPixelFormat in InitGL, so the
// two ask for the same format.
platform::PixelFormatRequest LegacyPixelFormat() {
    platform::PixelFormatRequest request;
    request.colorBits = ColorBits;
    request.depthBits = 24;
    request.stencilBits = 8;
    request.doubleBuffer = true;
    return request;
}

void LogPixelFormatFlags(const platform::PixelFormatDescription& format) {
    // Only the flags this window system can answer for are ever set.
    if (format.doubleBuffer) Log("PFD_DOUBLEBUFFER");
    if (format.stereo) Log("PFD_STEREO");
    if (format.drawToWindow) Log("PFD_DRAW_TO_WINDOW");
    if (format.supportOpenGL) Log("PFD_SUPPORT_OPENGL");
}

const char* Flag(bool value) { return value ? "true" : "false"; }

}  // namespace

bool CreateGLWindow(const String& title, std::int32_t x, std::int32_t y, std::int32_t width,
                    std::int32_t height) {
    CHECK_MAIN_THREAD();
    ColorBits = 32;
    Log("Window Initialization");
    std::string error;
    if (!platform::GLWindow::RegisterWindowClass(&error)) {
        ErrorLine(__LINE__, "GL::CreateGLWindow", "Unable to register window class");
        return false;
    }
    g_classRegistered = true;
    Log("Window Class Registered");
    // Any stereo mode forces full screen, and the flag must be set before the request below copies
    // it.
    if (StereoMode != 0) FullScreen = true;

    Log("Window Positioned / Resized");
    platform::WindowRequest request;
    request.title = title;
    request.left = x;
    request.top = y;
    request.width = width;
    request.height = height;
    request.fullScreen = FullScreen;
    request.hidden = true;  // shown once the pixel format is locked
    request.pixelFormat = LegacyPixelFormat();
    g_window = platform::GLWindow::Open(request, &error);
    if (!g_window) {
        ErrorLine(__LINE__, "GL::CreateGLWindow", "Failed to CreateWindowEx");
        // No window exists yet, so this call only clears the registration flag and leaves Window
        // null.
        DestroyGLWindow();
        ErrorLine(__LINE__, "GL::CreateGLWindow", "13");
        return false;
    }
    // InitGL and ActivateContext reach the window through this pointer, so it has to be set before
    // InitGL is called.
    Window = g_window.get();
    Log("Created Window");
    return InitGL(width, height);
}

bool InitGL(std::int32_t width, std::int32_t height) {
    CHECK_MAIN_THREAD();
    Log("Requesting Device Context");
    // A call without an open window fails the same way as a refused device context; FailInitGL
    // copes with both, since resetting an empty g_window does nothing.
    if (!Window || !Window->AcquireDeviceContext()) {
        SystemBox("Unable to Create Window.", "Windows Error");
        return FailInitGL(__LINE__, "Unable to get DC", "14");
    }

    Log("Selecting Pixel Format");
    platform::PixelFormatDescription format;
    if (!Window->DescribePixelFormat(&format)) {
        SystemBox("Unable to Create OpenGL Window Pixel Format.", "Windows OpenGL Error");
        return FailInitGL(__LINE__, "Unable to get Pixel Format", "15");
    }
    Log("Pixel format Selected");
    LogPixelFormatFlags(format);

    Log("Double check the format");
    if (!Window->SetPixelFormat(LegacyPixelFormat())) {
        SystemBox("Unable to Select OpenGL Window Pixel Format.", "Windows OpenGL Error");
        return FailInitGL(__LINE__, "Unable to continue format selection", "16");
    }

    Log("Creating OpenGL Temporary Context");
    std::string error;
    // GLEW loads its entry points through the current context, so a temporary one comes first. If
    // it cannot be made, the short circuit below skips InitGlew.
    const bool temporary = Window->CreateTemporaryContext(&error);
    Log("Starting GLEW");
    if (!temporary || !platform::GLWindow::InitGlew(&error)) {
        // Start-up goes on: the context creation below reports what is missing.
        Log(String("Error: ") + error + "\n");
    }
    Log("Releasing Temporary Context");
    Window->DeleteTemporaryContext();

    // Neither a failed choice nor missing extensions ends start-up here: the user gets a message
    // box, and ActivateContext then finds out whether the contexts can be created.
    if (Window->HasExtendedPixelFormat()) {
        Log("Requesting Final Context with WGL");
        if (!Window->ChooseExtendedPixelFormat())
            SystemBox("Invalid Pixel Format", "Error! (SetupWGLPixelFormat)");
    } else {
        SystemBox("Unable to load OpenGL Extensions, are you sure OpenGL is installed?",
                  "OpenGL Error");
        Log("Missing WGL Extensions");
    }
    Log("Pixel format locked");

    Window->Show();
    Window->BringToFront();
    Log("Bring to forground and start GL");
    platform::GLWindow::ReleaseCurrentContext();

    // A failing ActivateContext has already destroyed the window, so there is none left to tear
    // down here.
    if (!ActivateContext()) return false;
    Log(String("CreateGLWindow Success (width=") + String(width) + ", height=" + String(height) +
        ")");
    return true;
}

bool ActivateContext() {
    CHECK_MAIN_THREAD();
    std::string error;
    const bool render = Window->CreateRenderContext(&error);
    // Tried only once the render context exists. With render true, a false here therefore means
    // that the background context itself failed, which is how the two messages below are told
    // apart.
    const bool background = render && Window->CreateBackgroundContext(&error);
    if (!render) {
        SystemBox("Unable to create OpenGL Rendering Context, are you sure OpenGL is installed?",
                  "OpenGL Error");
        DestroyGLWindow();
        return false;
    }
    if (!background) {
        SystemBox("Unable to create OpenGL Background Context, are you sure OpenGL is installed?",
                  "OpenGL Error");
        DestroyGLWindow();
        return false;
    }

    // The worker outlives the window object when start-up fails below.
    const GLWorkerContext worker = GL::WorkerContextFor(Window->HandOverBackgroundContext());
    StartBackgroundTaskThread();
    // WorkerContextFor captured the background context by value, so the callbacks do not depend on
    // the lifetime of the argument it was given.
    StartGLTaskThread(worker);

    // SetupGLState, ReportCapabilities and DrawUnitQuad issue GL calls on this thread, so they can
    // run only after this step.
    if (!Window->MakeRenderContextCurrent()) {
        SystemBox("Unable to activate OpenGL Context, are you sure OpenGL is installed?",
                  "OpenGL Error");
        DestroyGLWindow();
        return false;
    }
    SleepMilliseconds(100);
    SetupGLState();
    SleepMilliseconds(100);
    ReportCapabilities();
    DrawUnitQuad();
    return true;
}

// Only logs: a required extension that is absent prints as false and start-up goes on. The flags
// are filled in when GLEW is initialised, and the line width queries need a current context, so
// this belongs after both.
void ReportCapabilities() {
    struct Version {
        const char* text;
        bool supported;
    };
    const Version versions[] = {
        {"1.2", bool(GLEW_VERSION_1_2)}, {"1.3", bool(GLEW_VERSION_1_3)},
        {"1.4", bool(GLEW_VERSION_1_4)}, {"1.5", bool(GLEW_VERSION_1_5)},
        {"2.0", bool(GLEW_VERSION_2_0)}, {"2.1", bool(GLEW_VERSION_2_1)},
        {"3.0", bool(GLEW_VERSION_3_0)}, {"3.1", bool(GLEW_VERSION_3_1)},
        {"3.2", bool(GLEW_VERSION_3_2)}, {"3.3", bool(GLEW_VERSION_3_3)},
        {"4.0", bool(GLEW_VERSION_4_0)}, {"4.1", bool(GLEW_VERSION_4_1)},
        {"4.2", bool(GLEW_VERSION_4_2)}, {"4.3", bool(GLEW_VERSION_4_3)},
        {"4.4", bool(GLEW_VERSION_4_4)}, {"4.5", bool(GLEW_VERSION_4_5)},
    };
    for (const Version& version : versions)
        Log(String("OpenGL Version ") + version.text + ": " + (version.supported ? "1" : "0"));

    struct Extension {
        const char* name;
        bool present;
    };
    const Extension required[] = {
        {"EXT_texture3D", bool(GLEW_EXT_texture3D)},
        {"EXT_framebuffer_object", bool(GLEW_EXT_framebuffer_object)},
        {"EXT_packed_depth_stencil", bool(GLEW_EXT_packed_depth_stencil)},
        {"ARB_texture_non_power_of_two", bool(GLEW_ARB_texture_non_power_of_two)},
        {"ARB_texture_rectangle", bool(GLEW_ARB_texture_rectangle)},
        {"ARB_occlusion_query", bool(GLEW_ARB_occlusion_query)},
        {"ARB_vertex_buffer_object", bool(GLEW_ARB_vertex_buffer_object)},
        {"ARB_draw_buffers", bool(GLEW_ARB_draw_buffers)},
        {"ARB_shader_objects", bool(GLEW_ARB_shader_objects)},
        {"ARB_fragment_program", bool(GLEW_ARB_fragment_program)},
        {"ARB_fragment_shader", bool(GLEW_ARB_fragment_shader)},
        {"ARB_vertex_program", bool(GLEW_ARB_vertex_program)},
        {"ARB_vertex_shader", bool(GLEW_ARB_vertex_shader)},
        {"ARB_vertex_array_object", bool(GLEW_ARB_vertex_array_object)},
        {"EXT_blend_equation_separate", bool(GLEW_EXT_blend_equation_separate)},
        {"EXT_stencil_two_side", bool(GLEW_EXT_stencil_two_side)},
        {"NV_vertex_program2_option", bool(GLEW_NV_vertex_program2_option)},
        {"NV_vertex_program3", bool(GLEW_NV_vertex_program3)},
        {"ARB_depth_buffer_float", bool(GLEW_ARB_depth_buffer_float)},
        {"ARB_compute_shader", bool(GLEW_ARB_compute_shader)},
        {"ARB_geometry_shader4", bool(GLEW_ARB_geometry_shader4)},
        {"EXT_geometry_shader4", bool(GLEW_EXT_geometry_shader4)},
    };
    Log("Required: ");
    for (const Extension& extension : required)
        Log(String("\t") + extension.name + ": " + Flag(extension.present));
    Log("Not required: ");
    Log(String("\tEXT_direct_state_access: ") + Flag(bool(GLEW_EXT_direct_state_access)));

    GLint aliased[2] = {0, 0};
    GLint smoothed[2] = {0, 0};
    // Each query writes two values, the lower and the upper limit. They are floating-point state
    // read as integers, so GL rounds them: a lower limit of 0.125 is logged as 0.
    glGetIntegerv(GL_ALIASED_LINE_WIDTH_RANGE, aliased);
    glGetIntegerv(GL_SMOOTH_LINE_WIDTH_RANGE, smoothed);
    Log(String("Aliased Line Width Range: ") + String(aliased[0]) + " to " + String(aliased[1]));
    Log(String("Smoothed Line Width Range: ") + String(smoothed[0]) + " to " +
        String(smoothed[1]));
}

// Can be called at any stage of start-up and more than once, as resetting an empty pointer does
// nothing. The result tells whether a class registration was still on record, so a second call in
// a row returns false.
bool DestroyGLWindow() {
    CHECK_MAIN_THREAD();
    // Leaving full screen needs nothing here: the window is borderless and
    // the display mode is never changed.
    g_window.reset();
    Window = nullptr;
    const bool wasRegistered = g_classRegistered;
    g_classRegistered = false;
    return wasRegistered;
}

void ClearAndSwap() {
    CHECK_MAIN_THREAD();
    if (!Window) return;
    if (StereoMode != 0) {
        // glClear affects whichever framebuffer is bound, so in stereo both the shared defaults
        // and GL's own binding go back to the window's back buffer first.
        DefaultFramebuffer = 0;
        DefaultDrawBuffer = GL_BACK;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDrawBuffer(GL_BACK);
    }
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    Window->SwapBuffers();
}

void BringWindowToFront() {
    if (Window) Window->BringToFront();
}

void DrawUnitQuad() {
    CHECK_CURRENT_CONTEXT();
    glMatrixMode(GL_MODELVIEW);
    // Pushed and popped directly, without touching MatrixPushCount, as the pair is balanced within
    // this function. The matrix mode is not restored: it stays at model-view.
    glPushMatrix();
    glLoadIdentity();
    // Goes into the model-view matrix and maps 0 to -1 and 1 to 1 on both axes, so with an
    // identity projection the unit quad covers the whole viewport.
    glOrtho(0, 1, 0, 1, -1, 1);
    glBegin(GL_QUADS);
    glVertex2f(0, 0);
    glVertex2f(1, 0);
    glVertex2f(1, 1);
    glVertex2f(0, 1);
    glEnd();
    glPopMatrix();
}

}  // namespace GL

void DestroyGLContext() {
    CHECK_MAIN_THREAD();
    // The last clear and swap need the render context, so they come before its deletion. The
    // window object itself stays until DestroyGLWindow.
    GL::ClearAndSwap();
    if (GL::Window) GL::Window->DeleteRenderContext();
}
