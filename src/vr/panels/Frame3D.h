#pragma once
// A panel that shows an OpenGL texture: fitted onto the panel, 1 mm in
// front of it, keeping the texture's proportions, or over the whole
// viewport (screen mode). 2D and multisample textures are shown; other
// kinds draw nothing.
#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>

#include <GL/glew.h>

#include "vr/panels/Menu3D.h"

class Frame3D : public Menu3D {
public:
    Frame3D(Control3D* parent, const glm::mat4& local);

    // Nothing while the texture is 0. Main thread, context current.
    void DrawContent(const glm::mat4& world) override;

    // Stores the name with its level-0 size and its target. Main thread,
    // context current.
    void SetTexture(GLuint texture);
    GLuint GetTexture() const;
    GLenum GetTextureTarget() const;
    // Width, height and depth of the texture's level 0.
    std::array<std::int32_t, 3> GetTextureSize() const;

    // The texture's corners on the panel in the matrix's frame: lower
    // left, lower right, upper right, upper left, or upper left, upper
    // right, lower right, lower left with flip.
    std::array<glm::vec4, 4> GetTextureCorners(const glm::mat4& matrix) const;

    std::atomic<bool> ScreenMode{false};
    // Turns the texture upside down. Set by clicks on the input thread.
    std::atomic<bool> Flip{false};

private:
    void DrawOnScreen(GLenum target, GLuint texture) const;
    void DrawOnPanel(const glm::mat4& world, GLenum target, GLuint texture) const;

    // Written by the drawing, read by the input thread's pointer mapping.
    mutable std::mutex textureLock_;
    GLenum target_ = GL_TEXTURE_2D;
    GLuint texture_ = 0;
    std::array<std::int32_t, 3> size_{1, 1, 1};
};
