#pragma once
// The main window and its two OpenGL contexts: the render context, current on
// the main thread, and a background context sharing its objects, made current
// on the OpenGL worker thread. Both are compatibility-profile contexts (4.6,
// else 4.5): the system uses compatibility-profile features throughout.
#include <memory>
#include <string>

struct SDL_Window;

namespace platform {

struct WindowRequest {
    std::string title = "Velkora Viewer";
    int left = -1;  // -1: centred on the display
    int top = -1;
    int width = 1280;
    int height = 720;
    bool fullScreen = false;
    bool hidden = false;
    int depthBits = 24;
    int stencilBits = 8;
    bool doubleBuffer = true;
};

class GLWindow {
public:
    // Opens the window and both contexts; the render context is left current
    // on the calling thread. On failure returns null and fills `error`.
    static std::unique_ptr<GLWindow> Create(const WindowRequest& request, std::string* error);
    ~GLWindow();
    GLWindow(const GLWindow&) = delete;
    GLWindow& operator=(const GLWindow&) = delete;

    bool MakeRenderContextCurrent();
    // Called on the thread that will own the background context.
    bool MakeBackgroundContextCurrent();
    // Releases whatever context is current on the calling thread.
    static void ReleaseCurrentContext();

    void SwapBuffers();
    // Handles pending window events; returns false once the user asked to close.
    bool PumpEvents();

    int Width() const;
    int Height() const;
    int ContextMajor() const { return major_; }
    int ContextMinor() const { return minor_; }
    SDL_Window* NativeWindow() const { return window_; }

private:
    GLWindow() = default;
    SDL_Window* window_ = nullptr;
    SDL_Window* backgroundSurface_ = nullptr;  // hidden drawable for the shared context
    void* renderContext_ = nullptr;
    void* backgroundContext_ = nullptr;
    int major_ = 0;
    int minor_ = 0;
};

}  // namespace platform
