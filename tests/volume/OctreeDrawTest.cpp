// The octree's boxes as the ray caster sees them: recorded into a display
// list and drawn, each pixel coloured with the texture coordinate of the
// nearest box face.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <cstdint>
#include <vector>

#include "support/GLTestWindow.h"
#include "volume/MinMaxOctree.h"

namespace {

struct Pixel {
    int r, g, b;
};

// The unit cube fills the window; larger z is nearer.
std::vector<std::uint8_t> DrawList(GLuint list) {
    platform::GLWindow& window = testsupport::TestWindow();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDrawBuffer(GL_BACK);
    glReadBuffer(GL_BACK);
    glViewport(0, 0, window.Width(), window.Height());
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 1, 0, 1, -2, 2);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glClearColor(0, 0, 0, 0);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glCallList(list);
    glFinish();
    std::vector<std::uint8_t> pixels = testsupport::ReadPixelsRGBA(0, 0, window.Width(), window.Height());
    glDisable(GL_DEPTH_TEST);
    return pixels;
}

}  // namespace

TEST(OctreeDraw, RecordedBoxesShowTheirTextureCoordinates) {
    platform::GLWindow& window = testsupport::TestWindow();
    ASSERT_EQ(window.Width(), 256);
    ASSERT_EQ(window.Height(), 256);

    // 128 x 128 x 64: leaves of 8 x 8 x 4 voxels on a 16^3 grid; one voxel
    // inside leaf (5, 9, 12) is the only visible value.
    std::vector<float> voxels(128 * 128 * 64, 0.0f);
    voxels[(8 * 5 + 4) + 128 * ((8 * 9 + 4) + 128 * (4 * 12 + 2))] = 1.0f;
    MinMaxOctree root;
    root.Build(OctreeSource{voxels.data(), 128, 128, 64}, 4, 4, 4, 0, 1, 0, 1, 0, 1, 0, 0, 0);
    root.Cull(4, 0.5f, 1.0f);

    const GLuint list = glGenLists(1);
    ASSERT_NE(list, 0u);
    glNewList(list, GL_COMPILE);
    const int boxes = root.Draw(4);
    glEndList();
    EXPECT_EQ(boxes, 1);

    const std::vector<std::uint8_t> pixels = DrawList(list);
    auto at = [&](int x, int y) {
        const std::uint8_t* p = &pixels[(std::size_t(y) * 256 + x) * 4];
        return Pixel{p[0], p[1], p[2]};
    };
    // The box spans pixels 80..95 in x and 144..159 in y; its near face is z = 13/16.
    for (const auto& [x, y] : {std::pair{81, 145}, std::pair{88, 152}, std::pair{94, 158}}) {
        const Pixel p = at(x, y);
        EXPECT_NEAR(p.r, (x + 0.5) / 256 * 255, 1.5) << x << "," << y;
        EXPECT_NEAR(p.g, (y + 0.5) / 256 * 255, 1.5) << x << "," << y;
        EXPECT_NEAR(p.b, 13.0 / 16 * 255, 1.5) << x << "," << y;
    }
    for (const auto& [x, y] : {std::pair{78, 152}, std::pair{97, 152}, std::pair{88, 142}, std::pair{88, 161},
                               std::pair{10, 10}}) {
        const Pixel p = at(x, y);
        EXPECT_EQ(p.r + p.g + p.b, 0) << "outside the box at " << x << "," << y;
    }

    // A window that misses every block records an empty list.
    root.Cull(4, 2.0f, 3.0f);
    glNewList(list, GL_COMPILE);
    EXPECT_EQ(root.Draw(4), 0);
    glEndList();
    const std::vector<std::uint8_t> empty = DrawList(list);
    for (std::size_t i = 0; i < empty.size(); i += 4)
        ASSERT_EQ(empty[i] + empty[i + 1] + empty[i + 2], 0) << "pixel " << i / 4;
    glDeleteLists(list, 1);
}
