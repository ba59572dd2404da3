#pragma once
// The native window and its OpenGL contexts, in the steps window creation
// goes through: video system ("window class"), window with its pixel format,
// a temporary context for loading entry points, then the render context on
// the main thread and a background context sharing its objects for the
// OpenGL worker. Every context is a compatibility-profile context (4.6, else
// 4.5): the system relies on compatibility-profile features throughout.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct SDL_Window;

namespace platform {

struct PixelFormatRequest {
    int colorBits = 32;  // red, green, blue and alpha, eight bits each
    int depthBits = 24;
    int stencilBits = 8;
    bool doubleBuffer = true;
};

// What the window's pixel format turned out to be.
struct PixelFormatDescription {
    bool doubleBuffer = false;
    bool stereo = false;
    bool drawToWindow = false;
    bool supportOpenGL = false;
    int colorBits = 0;
    int depthBits = 0;
    int stencilBits = 0;
};

struct WindowRequest {
    std::string title = "Velkora Viewer";
    int left = -1;  // -1: centred on the display
    int top = -1;
    int width = 1280;
    int height = 720;
    bool fullScreen = false;  // borderless, covering its monitor
    bool hidden = false;
    PixelFormatRequest pixelFormat;
};

// The steps that can fail; tests force a failure at one of them.
enum class GLWindowStep {
    RegisterClass,
    CreateWindow,
    DeviceContext,
    ChoosePixelFormat,
    SetPixelFormat,
    ExtendedPixelFormat,
    RenderContext,
    BackgroundContext,
    ActivateContext,
};
// Tests only: make `step` fail until cleared with nullopt.
void ForceGLWindowFailure(std::optional<GLWindowStep> step);
// Tests only: after every swap, fill the back buffer with this colour (red,
// green, blue, alpha in 0..1; nullopt stops it). After a swap the back
// buffer's content is undefined, while this host's driver happens to keep
// the frame there; the fill makes code that reads it too late visible.
void FillBackBufferAfterSwap(std::optional<std::array<float, 4>> color);

using GLContextHandle = void*;

// The window-system calls that place the main window for the user (the tool
// bar's On Top and Minimize), as made on the main thread.
enum class WindowPlacementCall { AlwaysOnTop, NotOnTop, Minimize };
// Without a window manager (Xvfb) these calls show nothing, so tests watch
// them here: once recording is on, TakeWindowPlacementCalls gives the calls
// made since its last call, oldest first. Off by default.
void RecordWindowPlacementCalls(bool on);
std::vector<WindowPlacementCall> TakeWindowPlacementCalls();

class GLWindow {
public:
    // Starts the video system once per process ("registering the window class").
    [[nodiscard]] static bool RegisterWindowClass(std::string* error);

    // Opens the window with the requested pixel format; no context yet.
    [[nodiscard]] static std::unique_ptr<GLWindow> Open(const WindowRequest& request,
                                                     std::string* error);

    // Opens the window and both contexts in one go, the render context left
    // current on the calling thread (test windows and tools).
    [[nodiscard]] static std::unique_ptr<GLWindow> Create(const WindowRequest& request,
                                                       std::string* error);

    ~GLWindow();
    GLWindow(const GLWindow&) = delete;
    GLWindow& operator=(const GLWindow&) = delete;

    // The drawable the contexts render to; always there once the window is.
    [[nodiscard]] bool AcquireDeviceContext() const;
    // Reads back the format the window's drawable actually has.
    [[nodiscard]] bool DescribePixelFormat(PixelFormatDescription* description) const;
    // Checks the window's format against the request.
    [[nodiscard]] bool SetPixelFormat(const PixelFormatRequest& request) const;
    // Whether an extended format query is available (multisampling and
    // the like); on this platform it always is.
    bool HasExtendedPixelFormat() const;
    [[nodiscard]] bool ChooseExtendedPixelFormat() const;

    // A temporary context for loading the entry points (GLEW), current on
    // the calling thread until released.
    [[nodiscard]] bool CreateTemporaryContext(std::string* error);
    void DeleteTemporaryContext();
    // Loads the OpenGL entry points; needs a current context.
    [[nodiscard]] static bool InitGlew(std::string* error);

    // The render context (no sharing) and the background context sharing it.
    [[nodiscard]] bool CreateRenderContext(std::string* error);
    [[nodiscard]] bool CreateBackgroundContext(std::string* error);
    void DeleteRenderContext();
    void DeleteBackgroundContext();
    bool HasRenderContext() const { return renderContext_ != nullptr; }

    [[nodiscard]] bool MakeRenderContextCurrent();
    // Called on the thread that owns the background context.
    [[nodiscard]] bool MakeBackgroundContextCurrent();
    // The worker that owns the background context never ends, so from the
    // moment it is handed over, the context and its drawable must outlive
    // this window object: they are left to the end of the process, and the
    // worker holds them by value, never through this object.
    struct BackgroundContext {
        SDL_Window* surface = nullptr;
        GLContextHandle context = nullptr;
        [[nodiscard]] bool MakeCurrent() const;
    };
    BackgroundContext HandOverBackgroundContext();
    // Buffer swaps of the calling thread's current context wait for this
    // many display refreshes (0: swap at once, never wait for the display).
    static bool SetSwapInterval(int interval);
    // Releases whatever context is current on the calling thread.
    static void ReleaseCurrentContext();
    static bool IsContextCurrent();

    void Show();
    void BringToFront();
    // Keeps the window above every other window (on) or lets others cover
    // it again (off), at its position and size, and shows it. Any thread:
    // the call is handed to the main thread, waiting for it at most
    // kMainThreadPatience.
    void SetAlwaysOnTop(bool on);
    // Shows the window minimised. Any thread, as SetAlwaysOnTop.
    void Minimize();
    void SwapBuffers();
    // How many times SwapBuffers ran; main thread.
    std::uint64_t SwapCount() const { return swapCount_; }
    // Handles pending window events, reporting new client sizes and every
    // key press or release; returns false once the user asked to close.
    bool PumpEvents(const std::function<void(int width, int height)>& onResize = {},
                    const std::function<void()>& onKey = {});

    // Makes the client area width x height; the position and the frame stay.
    // Main thread: the window belongs to it.
    void SetClientSize(int width, int height);

    // The smallest size the user can make the window (client pixels).
    void SetMinimumSize(int width, int height);
    void GetMinimumSize(int* width, int* height) const;

    // Client (drawable) size.
    int Width() const;
    int Height() const;
    // The window system's id of the window, for other programs that put a
    // window of theirs above it (dialogs); 0 when it has none.
    std::uint64_t NativeId() const { return nativeId_; }

private:
    GLWindow() = default;

    SDL_Window* window_ = nullptr;
    SDL_Window* backgroundSurface_ = nullptr;  // hidden drawable for the shared context
    PixelFormatRequest format_;
    GLContextHandle temporaryContext_ = nullptr;
    GLContextHandle renderContext_ = nullptr;
    GLContextHandle backgroundContext_ = nullptr;
    bool backgroundHandedOver_ = false;
    std::uint64_t nativeId_ = 0;
    std::uint64_t swapCount_ = 0;
};

}  // namespace platform
