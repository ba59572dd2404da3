/*
 * Creates the visible window, its render context and a second context that shares objects with it
 * through a hidden window. Create runs in a fixed order: video start-up, window and render
 * context, GLEW, background surface, shared context, then the render context made current again.
 * Each step needs the state the one before it left on the calling thread. A failure at any step
 * returns null, and the destructor releases whatever had been made by then. Afterwards each thread
 * makes its own context current through the two MakeCurrent methods.
 */
#include "platform/GLWindow.h"

#include <GL/glew.h>
#include <SDL.h>

#include "platform/SdlVideo.h"

namespace platform {
namespace {

// SDL reads these attributes while it creates a window and a context, so they must be set before
// either. The reset first clears what an earlier attempt left behind, object sharing included.
void SetPixelFormat(const WindowRequest& request, int major, int minor) {
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, major);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, minor);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, request.depthBits);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, request.stencilBits);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, request.doubleBuffer ? 1 : 0);
}

}  // namespace

std::unique_ptr<GLWindow> GLWindow::Create(const WindowRequest& request, std::string* error) {
    if (!EnsureVideoInitialised(error)) return nullptr;
    // From here on an early return destroys the partly filled object; its destructor tests each
    // handle, so steps not reached are skipped.
    std::unique_ptr<GLWindow> window(new GLWindow());

    Uint32 flags = SDL_WINDOW_OPENGL | (request.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
    if (request.fullScreen) flags |= SDL_WINDOW_FULLSCREEN;
    // Any negative position centres the window, not just -1: left = -50 is centred, left = 0
    // touches the display's edge.
    const int left = request.left < 0 ? int(SDL_WINDOWPOS_CENTERED) : request.left;
    const int top = request.top < 0 ? int(SDL_WINDOWPOS_CENTERED) : request.top;

    // Ask for 4.6 first and fall back to 4.5; never a core profile.
    const int versions[][2] = {{4, 6}, {4, 5}};
    std::string lastError;
    // The window is made anew for each version, because its pixel format is fixed when it is
    // created. If 4.6 fails, its window is destroyed before 4.5 is tried.
    for (const auto& version : versions) {
        SetPixelFormat(request, version[0], version[1]);
        SDL_Window* sdlWindow =
            SDL_CreateWindow(request.title.c_str(), left, top, request.width, request.height, flags);
        if (!sdlWindow) {
            lastError = std::string("window creation failed: ") + SDL_GetError();
            continue;
        }
        // SDL leaves a new context current on the calling thread; glewInit below depends on that.
        SDL_GLContext context = SDL_GL_CreateContext(sdlWindow);
        if (!context) {
            lastError = std::string("OpenGL ") + std::to_string(version[0]) + "." +
                        std::to_string(version[1]) + " context creation failed: " + SDL_GetError();
            SDL_DestroyWindow(sdlWindow);
            continue;
        }
        window->window_ = sdlWindow;
        window->renderContext_ = context;
        window->major_ = version[0];
        window->minor_ = version[1];
        break;
    }
    // The handle is stored once both window and context exist, so null here means every version
    // failed. The error reported is that of the last attempt, 4.5.
    if (!window->window_) {
        if (error) *error = lastError;
        return nullptr;
    }

    // Makes GLEW load entry points even where the driver does not list their extension.
    glewExperimental = GL_TRUE;
    const GLenum glewResult = glewInit();
    if (glewResult != GLEW_OK) {
        if (error) *error = std::string("GLEW initialisation failed: ") +
                            reinterpret_cast<const char*>(glewGetErrorString(glewResult));
        return nullptr;
    }

    // The shared context needs a drawable of the same pixel format to become
    // current; a hidden one-pixel window serves, so the worker never competes
    // with the main thread for the visible window.
    window->backgroundSurface_ =
        SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window->backgroundSurface_) {
        if (error) *error = std::string("background surface creation failed: ") + SDL_GetError();
        return nullptr;
    }
    // Sharing is with the context current at this moment, so the render context must still be
    // current here. The attribute is global to SDL and is cleared again so that later contexts do
    // not share by accident.
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 1);
    window->backgroundContext_ = SDL_GL_CreateContext(window->backgroundSurface_);
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
    if (!window->backgroundContext_) {
        if (error) *error = std::string("shared context creation failed: ") + SDL_GetError();
        return nullptr;
    }
    // Creating the shared context made it current; hand the thread back to
    // the render context.
    if (!window->MakeRenderContextCurrent()) {
        if (error) *error = std::string("render context activation failed: ") + SDL_GetError();
        return nullptr;
    }
    return window;
}

// Contexts go before the windows they draw to, and the render context is released from this thread
// before it is deleted.
GLWindow::~GLWindow() {
    if (backgroundContext_) SDL_GL_DeleteContext(backgroundContext_);
    if (renderContext_) {
        SDL_GL_MakeCurrent(window_, nullptr);
        SDL_GL_DeleteContext(renderContext_);
    }
    if (backgroundSurface_) SDL_DestroyWindow(backgroundSurface_);
    if (window_) SDL_DestroyWindow(window_);
}

bool GLWindow::MakeRenderContextCurrent() {
    return SDL_GL_MakeCurrent(window_, renderContext_) == 0;
}

bool GLWindow::MakeBackgroundContextCurrent() {
    return SDL_GL_MakeCurrent(backgroundSurface_, backgroundContext_) == 0;
}

// SDL tracks the current window per thread, so this affects the caller's context and no other
// thread's.
void GLWindow::ReleaseCurrentContext() {
    SDL_GL_MakeCurrent(SDL_GL_GetCurrentWindow(), nullptr);
}

void GLWindow::SwapBuffers() { SDL_GL_SwapWindow(window_); }

// Empties the queue even after a close request; events other than the two tested are discarded.
bool GLWindow::PumpEvents() {
    SDL_Event event;
    bool running = true;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT) running = false;
        if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE)
            running = false;
    }
    return running;
}

// Measured in pixels of the drawable, not in the window's screen coordinates.
int GLWindow::Width() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return w;
}

int GLWindow::Height() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return h;
}

}  // namespace platform
