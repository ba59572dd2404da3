#pragma once
// The program's main window and its two OpenGL contexts: the render context,
// current on the main thread for the whole run, and the background context
// sharing its objects, current on the OpenGL worker.
#include <cstdint>

#include "foundation/text/String.h"

namespace platform {
class GLWindow;
}

namespace GL {

// The native window with its contexts; null before creation and after
// destruction. Plays the part of the window, device context and both context
// handles of the window system.
extern platform::GLWindow* Window;
// Colour depth asked of the pixel format.
extern std::int32_t ColorBits;

[[nodiscard]] bool CreateGLWindow(const String& title, std::int32_t x, std::int32_t y, std::int32_t width,
                    std::int32_t height);
[[nodiscard]] bool InitGL(std::int32_t width, std::int32_t height);
[[nodiscard]] bool ActivateContext();
void ReportCapabilities();
bool DestroyGLWindow();
void ClearAndSwap();
void BringWindowToFront();
void DrawUnitQuad();

}  // namespace GL

// Makes no context current on the main thread and deletes the render context.
void DestroyGLContext();
