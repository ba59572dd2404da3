#pragma once
// The GUI's multisampled framebuffer: the whole 2D GUI is drawn into it and
// then composited over the scene already in the window, averaging the
// samples in a program of its own. Also the completeness check that every
// framebuffer the GUI and the ray caster build goes through.
//
// Main thread, render context current: framebuffer objects belong to the
// context that made them.
#include <GL/glew.h>

#include <cstdint>
#include <vector>

class Framebuffer {
public:
    Framebuffer() = default;
    Framebuffer(std::int32_t width, std::int32_t height, std::int32_t samples, bool depth);
    // Deletes the GL objects while a context is current; at process exit
    // there is none and they go with it.
    ~Framebuffer();
    Framebuffer(const Framebuffer&) = delete;
    Framebuffer& operator=(const Framebuffer&) = delete;

    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t samples = 0;
    bool depth = true;
    GLuint framebuffer = 0;  // 0 until made
    std::vector<GLuint> colorTextures;
    std::vector<GLuint> depthTextures;

    // Builds the composite program once for the process, makes the
    // framebuffer object (on the first call) with one more multisampled
    // GL_RGBA8 colour texture and, with the depth flag, a GL_DEPTH24_STENCIL8
    // texture, checks it and binds framebuffer 0 again. The result is the
    // check's; an incomplete framebuffer is logged and used all the same.
    bool Initialize();

    // Composites colour texture 0 over whatever is bound to draw into, with
    // the current viewport: the samples of each texel are averaged, texels
    // whose average alpha is 0 leave the target alone, the rest blend over
    // it (alpha blending is the caller's). Records the program as current
    // while it draws.
    void DrawComposite() const;

    // Checks the framebuffer bound to GL_FRAMEBUFFER. Complete: logs
    // "Framebuffer Complete: Samples (<multisampling on 1/0>, <GL_SAMPLES>)"
    // and returns true. Otherwise logs "There was an error generating the
    // proper framebuffer." and the reason with the status number, and returns
    // false. Every line is echoed to standard output.
    [[nodiscard]] static bool CheckFramebufferStatus();

    // The composite program's GL name; 0 before the first Initialize.
    static GLuint CompositeProgram();
};
