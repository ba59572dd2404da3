#pragma once
// A depth peel of side x side on the default framebuffer, with eye space
// straight onto the window (x, y in pixels, z -10..10 in depth 1..0), as the
// depth-peel tests draw into it; and the state they leave put back.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <cstddef>
#include <vector>

#include "gl/window/GLState.h"
#include "volume/raycast/VolumeDepthPeel.h"

namespace peelwindow {

inline testing::AssertionResult Ready(VolumeDepthPeel& peel, int side) {
    GL::DefaultFramebuffer = 0;
    if (!peel.Init(side, side)) return testing::AssertionFailure() << "the peel's images were not made";
    peel.ClearLayers();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0.0, side, 0.0, side, -10.0, 10.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    return testing::AssertionSuccess();
}

inline void Restore() {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glDisable(GL_DEPTH_TEST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// One texel of a side x side depth texture.
inline float DepthAt(GLuint texture, int side, int x, int y) {
    std::vector<float> depth(std::size_t(side) * std::size_t(side));
    glGetTextureImage(texture, 0, GL_DEPTH_COMPONENT, GL_FLOAT, GLsizei(depth.size() * 4), depth.data());
    return depth[std::size_t(y) * std::size_t(side) + std::size_t(x)];
}

}  // namespace peelwindow
