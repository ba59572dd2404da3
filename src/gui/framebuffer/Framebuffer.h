#pragma once
// The GUI's multisampled framebuffer record, and the completeness check that
// every framebuffer the GUI and the ray caster build goes through.
#include <GL/glew.h>

#include <cstdint>
#include <vector>

class Framebuffer {
public:
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t samples = 0;
    bool depth = true;
    GLuint framebuffer = 0;  // 0 until made
    std::vector<GLuint> colorTextures;
    std::vector<GLuint> depthTextures;

    // Checks the framebuffer bound to GL_FRAMEBUFFER. Complete: logs
    // "Framebuffer Complete: Samples (<multisampling on 1/0>, <GL_SAMPLES>)"
    // and returns true. Otherwise logs "There was an error generating the
    // proper framebuffer." and the reason with the status number, and returns
    // false. Every line is echoed to standard output.
    [[nodiscard]] static bool CheckFramebufferStatus();
};
