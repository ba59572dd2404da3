#pragma once
// The GUI's texture-nesting counter. Drawing code that needs GL_TEXTURE_2D
// acquires the guard: texturing is switched on by the outermost use only and
// off again when that use releases, so a control drawing a texture inside
// another texture draw never turns texturing off under its caller.
//
// Only the thread with the render context draws, so the counter is that
// thread's alone; a debug build checks that a context is current.
#include <cstdint>

class GuiTextureGuard {
public:
    // Scoped use: acquires now, releases when the scope ends, also when it is
    // left by an exception.
    GuiTextureGuard() { Acquire(); }
    ~GuiTextureGuard() { Release(); }
    GuiTextureGuard(const GuiTextureGuard&) = delete;
    GuiTextureGuard& operator=(const GuiTextureGuard&) = delete;

    // Enables GL_TEXTURE_2D when no use is open, then counts this one.
    static void Acquire();
    // Ends one use; the last one disables GL_TEXTURE_2D.
    static void Release();
    // Number of open uses (GuiTextureDepth).
    static std::int32_t Depth();
};
