/*
 * Wraps an SDL window, a hidden second window and two OpenGL contexts that share objects, one for
 * drawing and one for a worker thread. Create runs the whole sequence: video start, both windows,
 * a temporary context for GLEW, then the render and background contexts. A failed step returns
 * null, and the destructor frees what was made. HandOverBackgroundContext takes the worker's
 * context and surface out of the window's ownership. Process-wide settings, guarded by two
 * mutexes, can force a step to fail, record placement calls or fill the back buffer after a swap.
 */
#include "platform/window/GLWindow.h"

#include <GL/glew.h>
#include <SDL.h>
#include <SDL_syswm.h>

#include <mutex>

#include "platform/system/LibraryStartupAllocations.h"
#include "platform/window/MainThreadCall.h"

namespace platform {
namespace {

// Guards the two settings below. Both are read anew at each use, so a change counts from the next
// step or swap.
std::mutex g_forcedLock;
std::optional<GLWindowStep> g_forcedFailure;
std::optional<std::array<float, 4>> g_fillAfterSwap;

std::mutex g_placementLock;
bool g_recordPlacement = false;                 // guarded by g_placementLock
std::vector<WindowPlacementCall> g_placements;  // guarded by g_placementLock

void NotePlacement(WindowPlacementCall call) {
    std::lock_guard hold(g_placementLock);
    if (g_recordPlacement) g_placements.push_back(call);
}

// glPushAttrib covers the clear colour, colour mask and scissor test but not the framebuffer
// binding, so that is read first and bound again at the end.
void FillBackBuffer(const std::array<float, 4>& color) {
    GLint drawFramebuffer = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFramebuffer);
    glPushAttrib(GL_COLOR_BUFFER_BIT | GL_SCISSOR_BIT);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glDrawBuffer(GL_BACK);
    // glClear obeys both the scissor test and the colour mask, so either could leave part of the
    // buffer unfilled.
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(color[0], color[1], color[2], color[3]);
    glClear(GL_COLOR_BUFFER_BIT);
    glPopAttrib();
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(drawFramebuffer));
}

// With no failure set the empty optional equals no step, so the answer is false.
bool Forced(GLWindowStep step) {
    std::lock_guard<std::mutex> hold(g_forcedLock);
    return g_forcedFailure == step;
}

std::string SdlError(const char* what) { return std::string(what) + ": " + SDL_GetError(); }

// The window system's id of a window; 0 outside X11.
std::uint64_t WindowSystemId(SDL_Window* window) {
    SDL_SysWMinfo info;
    // SDL fills the structure only when it is told which version the caller was compiled against.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info)) return 0;
#if defined(SDL_VIDEO_DRIVER_X11)
    if (info.subsystem == SDL_SYSWM_X11) return std::uint64_t(info.info.x11.window);
#endif
    return 0;
}

void ApplyPixelFormat(const PixelFormatRequest& request) {
    // A request for 32 bits gives 8 per channel and 8 for alpha, 24 gives 8 per channel without
    // alpha, and 16 gives 5 by integer division.
    const int channel = request.colorBits >= 32 ? 8 : request.colorBits / 3;
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, channel);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, channel);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, channel);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, request.colorBits >= 32 ? 8 : 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, request.depthBits);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, request.stencilBits);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, request.doubleBuffer ? 1 : 0);
}

// These attributes belong to SDL, not to a context: they apply to the next context created, so
// each try sets them afresh.
void ApplyContextVersion(int major, int minor) {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, major);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, minor);
}

// On success the new context is also current on the calling thread. InitGlew relies on that, and
// CreateBackgroundContext has to undo it.
GLContextHandle CreateContextOn(SDL_Window* surface, std::string* error) {
    // Ask for 4.6 first and fall back to 4.5; never a core profile.
    const int versions[][2] = {{4, 6}, {4, 5}};
    for (const auto& version : versions) {
        ApplyContextVersion(version[0], version[1]);
        if (SDL_GLContext context = SDL_GL_CreateContext(surface)) return context;
    }
    // A refused 4.6 alone is not reported; the text is SDL's message for the last try.
    if (error) *error = SdlError("OpenGL 4.5 compatibility context creation failed");
    return nullptr;
}

}  // namespace

void FillBackBufferAfterSwap(std::optional<std::array<float, 4>> color) {
    std::lock_guard<std::mutex> hold(g_forcedLock);
    g_fillAfterSwap = color;
}

void ForceGLWindowFailure(std::optional<GLWindowStep> step) {
    std::lock_guard<std::mutex> hold(g_forcedLock);
    g_forcedFailure = step;
}

// The start is tried once and its result remembered: after a failure, later calls get the same
// false and the same text. A forced failure returns before the attempt and does not use it up.
bool GLWindow::RegisterWindowClass(std::string* error) {
    if (Forced(GLWindowStep::RegisterClass)) {
        if (error) *error = "video system refused";
        return false;
    }
    static std::once_flag once;
    static bool ok = false;
    static std::string failure;
    std::call_once(once, [] {
        // SDL's video start connects to the session bus; libdbus keeps the
        // connection's buffers for the process.
        const LibraryStartupAllocations kept;
        // SDL's X11 back end drops a button press (and its release) that it
        // handles within 10 ms of the window regaining the focus. The click
        // that brings the window back is the click the user meant: a busy
        // frame delays both events until they are handled together, and
        // the click was lost.
        SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
        ok = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
        if (!ok) failure = SdlError("SDL video initialisation failed");
    });
    if (!ok && error) *error = failure;
    return ok;
}

// Makes both windows but no context. An early return destroys the half-built object, whose
// destructor tests each handle before freeing it.
std::unique_ptr<GLWindow> GLWindow::Open(const WindowRequest& request, std::string* error) {
    if (!RegisterWindowClass(error)) return nullptr;
    if (Forced(GLWindowStep::CreateWindow)) {
        if (error) *error = "window creation refused";
        return nullptr;
    }
    std::unique_ptr<GLWindow> window(new GLWindow());
    window->format_ = request.pixelFormat;

    // On X11 the visual, and with it the pixel format, is fixed when the
    // window is made, so the format is asked for here.
    SDL_GL_ResetAttributes();
    // The attributes stay set for both SDL_CreateWindow calls below, which is what gives the
    // background surface the format of the visible window.
    ApplyPixelFormat(request.pixelFormat);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
    if (request.fullScreen) flags |= SDL_WINDOW_BORDERLESS;
    // A negative coordinate centres the window on that axis alone: left -1 with top 40 is centred
    // across and placed at 40 vertically.
    const int left = request.left < 0 ? int(SDL_WINDOWPOS_CENTERED) : request.left;
    const int top = request.top < 0 ? int(SDL_WINDOWPOS_CENTERED) : request.top;
    window->window_ =
        SDL_CreateWindow(request.title.c_str(), left, top, request.width, request.height, flags);
    if (!window->window_) {
        if (error) *error = SdlError("window creation failed");
        return nullptr;
    }
    // Read once here, on the thread that made the window: dialogs ask for it
    // from the OpenGL worker.
    window->nativeId_ = WindowSystemId(window->window_);
    // The shared context needs a drawable of the same format to become
    // current; a hidden one-pixel window serves, so the worker never competes
    // with the main thread for the visible window.
    window->backgroundSurface_ =
        SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window->backgroundSurface_) {
        if (error) *error = SdlError("background surface creation failed");
        return nullptr;
    }
    if (!request.hidden) window->Show();
    return window;
}

// The order matters. glewInit needs a current context, which CreateTemporaryContext leaves behind,
// and the render context must exist before the background one that shares its objects. The window
// is returned with the render context current on the calling thread.
std::unique_ptr<GLWindow> GLWindow::Create(const WindowRequest& request, std::string* error) {
    auto window = Open(request, error);
    if (!window) return nullptr;
    if (!window->CreateTemporaryContext(error)) return nullptr;
    if (!InitGlew(error)) return nullptr;
    window->DeleteTemporaryContext();
    if (!window->CreateRenderContext(error) || !window->CreateBackgroundContext(error))
        return nullptr;
    // CreateBackgroundContext left this thread without a context, so the render one is activated
    // again.
    if (!window->MakeRenderContextCurrent()) {
        if (error) *error = SdlError("render context activation failed");
        return nullptr;
    }
    return window;
}

// Contexts go before the windows they were made on. After HandOverBackgroundContext the background
// context and its surface belong to the receiver and are left alone.
GLWindow::~GLWindow() {
    DeleteTemporaryContext();
    if (!backgroundHandedOver_) {
        DeleteBackgroundContext();
        if (backgroundSurface_) SDL_DestroyWindow(backgroundSurface_);
    }
    DeleteRenderContext();
    if (window_) SDL_DestroyWindow(window_);
}

// Acquires nothing: having a window counts as success unless a failure is forced.
bool GLWindow::AcquireDeviceContext() const {
    return window_ != nullptr && !Forced(GLWindowStep::DeviceContext);
}

bool GLWindow::DescribePixelFormat(PixelFormatDescription* description) const {
    if (Forced(GLWindowStep::ChoosePixelFormat)) return false;
    // The attributes describe the current context's drawable: when no
    // context is current, a throwaway one on this window answers.
    SDL_GLContext throwaway = nullptr;
    if (!SDL_GL_GetCurrentContext()) {
        throwaway = SDL_GL_CreateContext(window_);
        if (!throwaway) return false;
    }
    // Runs on every return below, so the throwaway context goes even when the first query fails.
    // If the caller already had a context current, the handle here is null and that context stays
    // current.
    struct Cleanup {
        SDL_Window* window;
        SDL_GLContext context;
        ~Cleanup() {
            if (!context) return;
            SDL_GL_MakeCurrent(window, nullptr);
            SDL_GL_DeleteContext(context);
        }
    } cleanup{window_, throwaway};
    int value = 0;
    PixelFormatDescription d;
    d.drawToWindow = true;
    d.supportOpenGL = true;
    if (SDL_GL_GetAttribute(SDL_GL_DOUBLEBUFFER, &value) != 0) return false;
    d.doubleBuffer = value != 0;
    SDL_GL_GetAttribute(SDL_GL_STEREO, &value);
    d.stereo = value != 0;
    int r = 0, g = 0, b = 0, a = 0;
    SDL_GL_GetAttribute(SDL_GL_RED_SIZE, &r);
    SDL_GL_GetAttribute(SDL_GL_GREEN_SIZE, &g);
    SDL_GL_GetAttribute(SDL_GL_BLUE_SIZE, &b);
    SDL_GL_GetAttribute(SDL_GL_ALPHA_SIZE, &a);
    // Alpha is counted too: four channels of 8 give 32, three without alpha give 24.
    d.colorBits = r + g + b + a;
    SDL_GL_GetAttribute(SDL_GL_DEPTH_SIZE, &d.depthBits);
    SDL_GL_GetAttribute(SDL_GL_STENCIL_SIZE, &d.stencilBits);
    *description = d;
    return true;
}

// Sets nothing, since the format was fixed in Open; it checks that the window got enough. Depth
// and stencil may exceed the request, while double buffering has to match: with 24 depth bits
// asked for, 32 pass and 16 fail. Colour bits are not compared.
bool GLWindow::SetPixelFormat(const PixelFormatRequest& request) const {
    if (Forced(GLWindowStep::SetPixelFormat)) return false;
    PixelFormatDescription actual;
    if (!DescribePixelFormat(&actual)) return false;
    return actual.depthBits >= request.depthBits && actual.stencilBits >= request.stencilBits &&
           actual.doubleBuffer == request.doubleBuffer;
}

bool GLWindow::HasExtendedPixelFormat() const { return true; }

// Chooses nothing either; false comes only from a forced failure.
bool GLWindow::ChooseExtendedPixelFormat() const {
    return !Forced(GLWindowStep::ExtendedPixelFormat);
}

bool GLWindow::CreateTemporaryContext(std::string* error) {
    // Cleared so that the new context does not share objects with one that happens to be current.
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
    temporaryContext_ = CreateContextOn(window_, error);
    return temporaryContext_ != nullptr;
}

// Create calls this once GLEW is ready and the destructor calls it again; the cleared handle makes
// the second call do nothing.
void GLWindow::DeleteTemporaryContext() {
    if (!temporaryContext_) return;
    SDL_GL_MakeCurrent(window_, nullptr);
    SDL_GL_DeleteContext(temporaryContext_);
    temporaryContext_ = nullptr;
}

bool GLWindow::InitGlew(std::string* error) {
    // Without this GLEW may leave out functions that the driver offers but does not list among its
    // extensions.
    glewExperimental = GL_TRUE;
    const GLenum result = glewInit();
    if (result == GLEW_OK) return true;
    if (error) *error = reinterpret_cast<const char*>(glewGetErrorString(result));
    return false;
}

// Applies to the context current on the calling thread and fails when there is none.
bool GLWindow::SetSwapInterval(int interval) { return SDL_GL_SetSwapInterval(interval) == 0; }

bool GLWindow::CreateRenderContext(std::string* error) {
    if (Forced(GLWindowStep::RenderContext)) {
        if (error) *error = "render context refused";
        return false;
    }
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
    renderContext_ = CreateContextOn(window_, error);
    return renderContext_ != nullptr;
}

bool GLWindow::CreateBackgroundContext(std::string* error) {
    // Without a render context there is nothing to share with, so CreateRenderContext has to come
    // first.
    if (Forced(GLWindowStep::BackgroundContext) || !renderContext_) {
        if (error) *error = "background context refused";
        return false;
    }
    // Sharing is with the context current at creation: make it the render one.
    if (SDL_GL_MakeCurrent(window_, renderContext_) != 0) {
        if (error) *error = SdlError("render context activation failed");
        return false;
    }
    // Raised for this one creation only: left at 1, a later context would share with whichever one
    // was current.
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 1);
    backgroundContext_ = CreateContextOn(backgroundSurface_, error);
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
    // Creating a context makes it current; hand this thread back to none.
    SDL_GL_MakeCurrent(window_, nullptr);
    return backgroundContext_ != nullptr;
}

void GLWindow::DeleteRenderContext() {
    if (!renderContext_) return;
    // Released only if it is the current one, so another context on this thread stays current.
    if (SDL_GL_GetCurrentContext() == renderContext_) SDL_GL_MakeCurrent(window_, nullptr);
    SDL_GL_DeleteContext(renderContext_);
    renderContext_ = nullptr;
}

void GLWindow::DeleteBackgroundContext() {
    if (!backgroundContext_) return;
    SDL_GL_DeleteContext(backgroundContext_);
    backgroundContext_ = nullptr;
}

bool GLWindow::MakeRenderContextCurrent() {
    if (Forced(GLWindowStep::ActivateContext) || !renderContext_) return false;
    return SDL_GL_MakeCurrent(window_, renderContext_) == 0;
}

// Takes the same path as a handed-over context, so a missing background context answers false.
bool GLWindow::MakeBackgroundContextCurrent() {
    return BackgroundContext{backgroundSurface_, backgroundContext_}.MakeCurrent();
}

// From here on the destructor leaves the pair alone, so the caller has to free it. The members
// keep their values, and MakeBackgroundContextCurrent still works.
GLWindow::BackgroundContext GLWindow::HandOverBackgroundContext() {
    backgroundHandedOver_ = true;
    return BackgroundContext{backgroundSurface_, backgroundContext_};
}

bool GLWindow::BackgroundContext::MakeCurrent() const {
    if (!context) return false;
    return SDL_GL_MakeCurrent(surface, context) == 0;
}

void GLWindow::ReleaseCurrentContext() {
    SDL_GL_MakeCurrent(SDL_GL_GetCurrentWindow(), nullptr);
    // SDL keeps the current window and context in storage of the calling
    // thread and frees it by itself only for threads it started: a thread of
    // ours that ends after releasing its context would leave it behind.
    SDL_TLSCleanup();
}

bool GLWindow::IsContextCurrent() { return SDL_GL_GetCurrentContext() != nullptr; }

void GLWindow::Show() { SDL_ShowWindow(window_); }

void RecordWindowPlacementCalls(bool on) {
    std::lock_guard hold(g_placementLock);
    g_recordPlacement = on;
    // Calls not yet taken are lost here, so they have to be fetched before recording is turned
    // off.
    if (!on) g_placements.clear();
}

// The swap under the lock empties the record, so a call is handed out once; recording goes on as
// before.
std::vector<WindowPlacementCall> TakeWindowPlacementCalls() {
    std::lock_guard hold(g_placementLock);
    std::vector<WindowPlacementCall> taken;
    taken.swap(g_placements);
    return taken;
}

void GLWindow::SetAlwaysOnTop(bool on) {
    // The lambda captures the SDL window and not this object, so it reads no member when it runs;
    // the SDL window itself must still exist then.
    SDL_Window* const window = window_;
    CallOnMainThread("GLWindow::SetAlwaysOnTop", [window, on] {
        SDL_SetWindowAlwaysOnTop(window, on ? SDL_TRUE : SDL_FALSE);
        SDL_ShowWindow(window);
        // Noted inside the lambda, so the record holds the calls carried out, not those merely
        // asked for.
        NotePlacement(on ? WindowPlacementCall::AlwaysOnTop : WindowPlacementCall::NotOnTop);
    });
}

void GLWindow::Minimize() {
    SDL_Window* const window = window_;
    CallOnMainThread("GLWindow::Minimize", [window] {
        SDL_MinimizeWindow(window);
        NotePlacement(WindowPlacementCall::Minimize);
    });
}

void GLWindow::BringToFront() {
    SDL_RaiseWindow(window_);
}

void GLWindow::SwapBuffers() {
    SDL_GL_SwapWindow(window_);
    ++swapCount_;
    // Copied out under the lock, so that the lock is not held during the OpenGL calls.
    std::optional<std::array<float, 4>> fill;
    {
        std::lock_guard<std::mutex> hold(g_forcedLock);
        fill = g_fillAfterSwap;
    }
    // A swap leaves the back buffer's content undefined; with a fill colour set, whatever the next
    // frame leaves undrawn shows that colour.
    if (fill) FillBackBuffer(*fill);
}

// Drains the queue without waiting for events. A quit or close request does not end the loop: the
// events behind it are still handled, and only the answer turns false. Either callback may be
// empty.
bool GLWindow::PumpEvents(const std::function<void(int width, int height)>& onResize,
                          const std::function<void()>& onKey) {
    SDL_Event event;
    bool running = true;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT) running = false;
        if ((event.type == SDL_KEYDOWN || event.type == SDL_KEYUP) && onKey) onKey();
        if (event.type != SDL_WINDOWEVENT) continue;
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) running = false;
        // SIZE_CHANGED also comes for sizes the program set itself, as through SetClientSize,
        // where SDL's RESIZED event would not.
        if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED && onResize)
            onResize(Width(), Height());
    }
    return running;
}

void GLWindow::SetClientSize(int width, int height) { SDL_SetWindowSize(window_, width, height); }

void GLWindow::SetMinimumSize(int width, int height) { SDL_SetWindowMinimumSize(window_, width, height); }

void GLWindow::GetMinimumSize(int* width, int* height) const { SDL_GetWindowMinimumSize(window_, width, height); }

int GLWindow::Width() const {
    int w = 0, h = 0;
    // The drawable's size is in pixels, the unit of OpenGL viewports, which the window's size need
    // not be.
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return w;
}

int GLWindow::Height() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return h;
}

}  // namespace platform
