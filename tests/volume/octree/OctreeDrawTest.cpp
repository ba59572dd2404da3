// The octree's boxes as the ray caster sees them: recorded into a display
// list and drawn, each pixel coloured with the texture coordinate of the
// nearest box face.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "support/GLTestWindow.h"
#include "volume/octree/MinMaxOctree.h"

namespace {

struct Pixel {
    int r, g, b;
};

// The list drawn with the view turned so that `axis` (0 x, 1 y, 2 z) of the
// box points at the viewer; GL_LESS keeps the face nearest the viewer (the
// low end of the axis for x and y, the high end for z), GL_GREATER with a
// clear depth of 0 the farthest.
std::vector<std::uint8_t> DrawListAlong(GLuint list, int axis, GLenum depthFunc) {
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
    if (axis == 0)
        glRotatef(90, 0, 1, 0);  // window x = box z, depth = -box x
    if (axis == 1)
        glRotatef(-90, 1, 0, 0);  // window y = box z, depth = -box y
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(depthFunc);
    glClearColor(0, 0, 0, 0);
    glClearDepth(depthFunc == GL_GREATER ? 0.0 : 1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glCallList(list);
    glFinish();
    std::vector<std::uint8_t> pixels = testsupport::ReadPixelsRGBA(0, 0, window.Width(), window.Height());
    glDepthFunc(GL_LESS);
    glClearDepth(1.0);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    return pixels;
}

// The unit cube fills the window; larger z is nearer.
std::vector<std::uint8_t> DrawList(GLuint list) { return DrawListAlong(list, 2, GL_LESS); }

// The RGB bytes of window pixel (x, y) in a 256 x 256 read-back.
const std::uint8_t* PixelAt(const std::vector<std::uint8_t>& pixels, int x, int y) {
    return &pixels[(std::size_t(y) * 256 + x) * 4];
}

// 128 x 128 x 64: leaves of 8 x 8 x 4 voxels on a 16^3 grid; one voxel
// inside leaf (5, 9, 12) is the only visible value once culled to 0.5..1.
void BuildOneVisibleLeaf(MinMaxOctree& root) {
    std::vector<float> voxels(128 * 128 * 64, 0.0f);
    voxels[(8 * 5 + 4) + 128 * ((8 * 9 + 4) + 128 * (4 * 12 + 2))] = 1.0f;
    root.Build(OctreeSource{voxels.data(), 128, 128, 64}, OctreeLevels{4, 4, 4});
    root.Cull(4, 0.5f, 1.0f);
}

}  // namespace

TEST(OctreeDraw, RecordedBoxesShowTheirTextureCoordinates) {
    platform::GLWindow& window = testsupport::TestWindow();
    ASSERT_EQ(window.Width(), 256);
    ASSERT_EQ(window.Height(), 256);

    MinMaxOctree root;
    BuildOneVisibleLeaf(root);

    const GLuint list = glGenLists(1);
    ASSERT_NE(list, 0u);
    glNewList(list, GL_COMPILE);
    const int boxes = root.Draw(4);
    glEndList();
    EXPECT_EQ(boxes, 1);

    const std::vector<std::uint8_t> pixels = DrawList(list);
    auto at = [&](int x, int y) {
        const std::uint8_t* p = PixelAt(pixels, x, y);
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

// The near and far bounds passes of the ray caster see the entry and exit
// faces of each box: every one of the six faces must lie on its plane.
TEST(OctreeDraw, EveryFaceOfABoxLiesOnItsPlane) {
    testsupport::TestWindow();
    MinMaxOctree root;
    BuildOneVisibleLeaf(root);
    const GLuint list = glGenLists(1);
    ASSERT_NE(list, 0u);
    glNewList(list, GL_COMPILE);
    ASSERT_EQ(root.Draw(4), 1);
    glEndList();

    // The box is x 5/16..6/16, y 9/16..10/16, z 12/16..13/16.
    const float low[3] = {5 / 16.f, 9 / 16.f, 12 / 16.f}, high[3] = {6 / 16.f, 10 / 16.f, 13 / 16.f};
    struct Case {
        int axis;
        GLenum depthFunc;
        float face;  // the coordinate of the face seen along the axis
    };
    const Case cases[] = {
        {0, GL_LESS, low[0]}, {0, GL_GREATER, high[0]}, {1, GL_LESS, low[1]},
        {1, GL_GREATER, high[1]}, {2, GL_LESS, high[2]}, {2, GL_GREATER, low[2]},
    };
    for (const Case& c : cases) {
        const std::vector<std::uint8_t> pixels = DrawListAlong(list, c.axis, c.depthFunc);
        // Window axes: along x the window shows (z, y), along y (x, z), along z (x, y).
        const int across = c.axis == 0 ? 2 : 0, up = c.axis == 1 ? 2 : 1;
        const int x0 = int(low[across] * 256), y0 = int(low[up] * 256);
        for (const auto& [dx, dy] : {std::pair{1, 1}, std::pair{8, 8}, std::pair{14, 14}, std::pair{2, 13}}) {
            const int x = x0 + dx, y = y0 + dy;
            const std::uint8_t* p = PixelAt(pixels, x, y);
            float expected[3];
            expected[c.axis] = c.face;
            expected[across] = (x + 0.5f) / 256;
            expected[up] = (y + 0.5f) / 256;
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(p[k], expected[k] * 255, 1.5)
                    << "axis " << c.axis << (c.depthFunc == GL_LESS ? " near" : " far") << " at " << x << ","
                    << y << " component " << k;
        }
        const std::uint8_t* outside = PixelAt(pixels, x0, y0 + 20);
        EXPECT_EQ(outside[0] + outside[1] + outside[2], 0) << "axis " << c.axis;
    }
    glDeleteLists(list, 1);
}

namespace {

// 128 x 128 x 64 on a 16^3 leaf grid: a thick shell between radii 0.2 and
// 0.4 of the cube round its centre, hollow inside, and a lone leaf in a
// corner, so the visible boxes have outer faces inside as well as outside.
void BuildHollowShell(MinMaxOctree& root) {
    std::vector<float> voxels(128 * 128 * 64, 0.0f);
    for (int z = 0; z < 64; ++z)
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 128; ++x) {
                const double dx = (x + 0.5) / 128 - 0.5, dy = (y + 0.5) / 128 - 0.5, dz = (z + 0.5) / 64 - 0.5;
                const double r = std::sqrt(dx * dx + dy * dy + dz * dz);
                if (r > 0.2 && r < 0.4) voxels[std::size_t(x) + 128 * (std::size_t(y) + 128 * std::size_t(z))] = 1.0f;
            }
    voxels[2 + 128 * (2 + 128 * 2)] = 1.0f;
    root.Build(OctreeSource{voxels.data(), 128, 128, 64}, OctreeLevels{4, 4, 4});
    root.Cull(4, 0.5f, 1.0f);
}

// The depth buffer after drawing `list` from `angle` degrees round the cube
// under a perspective that keeps the whole cube between near and far;
// GL_LESS keeps the nearest face of every pixel, GL_GREATER the farthest.
std::vector<float> DepthsFrom(GLuint list, float angle, GLenum depthFunc) {
    platform::GLWindow& window = testsupport::TestWindow();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, window.Width(), window.Height());
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustum(-0.3, 0.3, -0.3, 0.3, 1.0, 6.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0.0f, 0.0f, -3.0f);
    glRotatef(angle, 0.3f, 1.0f, 0.2f);
    glTranslatef(-0.5f, -0.5f, -0.5f);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(depthFunc);
    glClearDepth(depthFunc == GL_GREATER ? 0.0 : 1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glCallList(list);
    std::vector<float> depths(std::size_t(window.Width()) * window.Height());
    glReadPixels(0, 0, window.Width(), window.Height(), GL_DEPTH_COMPONENT, GL_FLOAT, depths.data());
    glDepthFunc(GL_LESS);
    glClearDepth(1.0);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    return depths;
}

GLuint Record(const MinMaxOctree& root, bool outerOnly, int& emitted) {
    const GLuint list = glGenLists(1);
    glNewList(list, GL_COMPILE);
    emitted = outerOnly ? root.DrawOuterFaces(4) : root.Draw(4);
    glEndList();
    return list;
}

}  // namespace

// Faces two visible boxes share lie inside their union: leaving them out
// changes neither the nearest nor the farthest face of any pixel, seen from
// outside, which is what the ray caster's bounds read.
TEST(OctreeDraw, OuterFacesGiveTheSameNearAndFarDepthsAsEveryFace) {
    testsupport::TestWindow();
    MinMaxOctree root;
    BuildHollowShell(root);
    int boxes = 0, faces = 0;
    const GLuint all = Record(root, false, boxes);
    const GLuint outer = Record(root, true, faces);
    ASSERT_GT(boxes, 100);
    EXPECT_GT(faces, 0);
    EXPECT_LT(faces, 6 * boxes / 2) << "shared faces are left out";
    for (const float angle : {0.0f, 37.0f, 90.0f, 151.0f, 245.0f}) {
        for (const GLenum depthFunc : {GLenum(GL_LESS), GLenum(GL_GREATER)}) {
            const std::vector<float> expected = DepthsFrom(all, angle, depthFunc);
            const std::vector<float> actual = DepthsFrom(outer, angle, depthFunc);
            const float cleared = depthFunc == GL_LESS ? 1.0f : 0.0f;
            std::size_t covered = 0, uncoveredNow = 0, moved = 0;
            for (std::size_t i = 0; i < expected.size(); ++i) {
                if (expected[i] == cleared) continue;
                ++covered;
                uncoveredNow += actual[i] == cleared ? 1 : 0;
                // Where a pixel's centre lies within the rasteriser's snapping
                // of an edge, the face it meets there may be the shared one,
                // a hair nearer or farther than the outer face it ends on.
                moved += std::abs(expected[i] - actual[i]) > 1.0e-4f ? 1 : 0;
            }
            const char* side = depthFunc == GL_LESS ? " near" : " far";
            EXPECT_GT(covered, expected.size() / 10) << "angle " << angle;
            EXPECT_EQ(uncoveredNow, 0u) << "angle " << angle << side;
            EXPECT_EQ(moved, 0u) << "angle " << angle << side;
        }
    }
    glDeleteLists(all, 1);
    glDeleteLists(outer, 1);
}

// A row of four leaf boxes that fills no parent: of its 24 faces the three
// pairs the neighbours share are left out.
TEST(OctreeDraw, ARowOfLeavesKeepsOnlyItsSkin) {
    testsupport::TestWindow();
    // Leaves of 8 x 8 x 4 voxels. A line of voxels x 8..23 at y 12, z 6 lies
    // in leaves x 1 and 2 of y 1, z 1; the trilinear border of one voxel
    // around each leaf also takes in leaves x 0 and 3.
    std::vector<float> voxels(128 * 128 * 64, 0.0f);
    for (int x = 8; x < 24; ++x) voxels[std::size_t(x) + 128 * (12 + 128 * 6)] = 1.0f;
    MinMaxOctree root;
    root.Build(OctreeSource{voxels.data(), 128, 128, 64}, OctreeLevels{4, 4, 4});
    root.Cull(4, 0.9f, 1.0f);
    int boxes = 0, faces = 0;
    const GLuint all = Record(root, false, boxes);
    const GLuint outer = Record(root, true, faces);
    EXPECT_EQ(boxes, 4);
    EXPECT_EQ(faces, 4 * 6 - 3 * 2);
    glDeleteLists(all, 1);
    glDeleteLists(outer, 1);
}

// No window is opened here: the check must stop the draw before any GL call.
TEST(OctreeDrawContract, DrawingWithoutACurrentContextStopsDebugBuilds) {
#ifdef NDEBUG
    GTEST_SKIP() << "the check exists in debug builds only";
#else
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    MinMaxOctree root;
    root.Build(OctreeSource{}, OctreeLevels{1, 1, 1});
    EXPECT_DEATH(root.Draw(4), "octree boxes are drawn into the current context");
#endif
}
