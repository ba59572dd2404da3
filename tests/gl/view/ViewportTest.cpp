// Viewport cells, GUI units and the two projections: the sizes a resize
// produces, the matrices checked against points they must map, and a
// textured quad drawn into a cell and read back.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "gl/view/Viewport.h"
#include "gl/window/WindowState.h"
#include "support/GLTestWindow.h"

namespace {

// Every test starts from the state of a fresh process.
class ViewportTest : public ::testing::Test {
protected:
    // The sizes are globals that outlive a test. The resize table also calls this between its
    // cases, so that no case can pass on sizes left by the one before.
    void SetUp() override {
        GL::GridColumns = 1;
        GL::GridRows = 1;
        GL::GuiScalePercent = 100;
        GL::WindowWidth = GL::WindowHeight = 0;
        GL::CellWidth = GL::CellHeight = 0;
        GL::ScaledCellWidth = GL::ScaledCellHeight = 0;
        GL::SelectViewportCell(0);
    }
};

// Keeps w, because a perspective result only becomes a position after dividing by it.
struct Point4 {
    double x, y, z, w;
};

// The matrix is stored column by column, as OpenGL expects: m[column * 4 + row]. The input w is
// taken as 1, so m[12] to m[15] are added whole.
Point4 Transform(const GL::Matrix4d& m, double x, double y, double z) {
    return {m[0] * x + m[4] * y + m[8] * z + m[12], m[1] * x + m[5] * y + m[9] * z + m[13],
            m[2] * x + m[6] * y + m[10] * z + m[14], m[3] * x + m[7] * y + m[11] * z + m[15]};
}

// The table fills this by position: grid and percentage, the size asked for, then the six sizes
// expected.
struct ResizeCase {
    int columns, rows, scale;
    int width, height;
    int windowWidth, windowHeight, cellWidth, cellHeight, scaledWidth, scaledHeight;
};

}  // namespace

TEST_F(ViewportTest, ResizeGivesWindowCellAndGuiSizes) {
    // Widths round down to a multiple of 4 before the split into columns, and GUI sizes drop their
    // fraction. At 75%, 1003 x 401 gives a width of 1000, then 750 GUI units across and 300 down,
    // from 300.75.
    const ResizeCase cases[] = {
        // A height of 0 counts as 1; the width is cut to a multiple of 4.
        {1, 1, 100, 1025, 0, 1024, 1, 1024, 1, 1024, 1},
        {2, 1, 100, 1025, 0, 1024, 1, 512, 1, 512, 1},
        {1, 1, 150, 1000, 600, 1000, 600, 1000, 600, 1500, 900},
        {2, 1, 100, 1920, 1080, 1920, 1080, 960, 1080, 960, 1080},
        {1, 1, 100, 1366, 768, 1364, 768, 1364, 768, 1364, 768},
        {1, 1, 75, 1003, 401, 1000, 401, 1000, 401, 750, 300},
        {1, 1, 100, 3, 5, 0, 5, 0, 5, 0, 5},
        // Only the minimised size 0 x 0 is ignored; a zero width is not.
        {1, 1, 100, 0, 7, 0, 7, 0, 7, 0, 7},
    };
    for (const ResizeCase& c : cases) {
        SetUp();
        GL::GridColumns = c.columns;
        GL::GridRows = c.rows;
        GL::GuiScalePercent = c.scale;
        GL::ResizeWindow(c.width, c.height);
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " grid " << c.columns
                                        << "x" << c.rows << " at " << c.scale << "%");
        EXPECT_EQ(GL::WindowWidth, c.windowWidth);
        EXPECT_EQ(GL::WindowHeight, c.windowHeight);
        EXPECT_EQ(GL::CellWidth, c.cellWidth);
        EXPECT_EQ(GL::CellHeight, c.cellHeight);
        EXPECT_EQ(GL::ScaledCellWidth, c.scaledWidth);
        EXPECT_EQ(GL::ScaledCellHeight, c.scaledHeight);
    }
}

TEST_F(ViewportTest, MinimisedWindowKeepsTheLastSizes) {
    GL::GuiScalePercent = 150;
    GL::ResizeWindow(1000, 600);
    GL::ResizeWindow(0, 0);
    EXPECT_EQ(GL::WindowWidth, 1000);
    EXPECT_EQ(GL::WindowHeight, 600);
    // Still 1000 * 150 / 100 from the first resize; the GUI sizes must survive along with the
    // window sizes.
    EXPECT_EQ(GL::ScaledCellWidth, 1500);
}

TEST_F(ViewportTest, CellScaleConvertsPixelsToGuiUnits) {
    GL::GuiScalePercent = 150;
    GL::ResizeWindow(1000, 600);
    // The scale is cell size over GUI size: 1000 / 1500 across and 600 / 900 down.
    EXPECT_NEAR(GL::GetCellScaleX(), 0.6667f, 1e-4f);
    EXPECT_NEAR(GL::GetCellScaleY(), 0.6667f, 1e-4f);
    // The mouse handling divides: the right edge of the cell is GUI unit 1500.
    EXPECT_NEAR(1000.0f / GL::GetCellScaleX(), 1500.0f, 1e-2f);
}

TEST_F(ViewportTest, CellScaleIsFiniteBeforeTheFirstResize) {
    // Both sizes are still 0 here, so a plain division would be 0 / 0; the expected answer is 1.
    EXPECT_EQ(GL::GetCellScaleX(), 1.0f);
    EXPECT_EQ(GL::GetCellScaleY(), 1.0f);
}

TEST_F(ViewportTest, SelectingACellSetsItsPixelOrigin) {
    GL::GridColumns = 2;
    GL::ResizeWindow(1920, 1080);
    // Selecting comes after the resize, since the origin is worked out from the cell size: column
    // 1 of two in 1920 pixels starts at 960.
    GL::SelectViewportCell(GL::PackCell(1, 0));
    EXPECT_EQ(GL::CurrentCell, 1u);
    EXPECT_EQ(GL::CellOrigin.x, 960);
    EXPECT_EQ(GL::CellOrigin.y, 0);
    GL::GridRows = 2;
    GL::ResizeWindow(1920, 1080);
    GL::SelectViewportCell(GL::PackCell(1, 1));
    // The column sits in the low 32 bits and the row in the high 32. The 64-bit cast is needed
    // because shifting a 32-bit value by 32 is undefined.
    EXPECT_EQ(GL::CurrentCell, (std::uint64_t(1) << 32) | 1u);
    EXPECT_EQ(GL::CellOrigin.x, 960);
    EXPECT_EQ(GL::CellOrigin.y, 540);
}

TEST_F(ViewportTest, Projection2DMapsTopLeftToUpperLeftCorner) {
    const GL::Matrix4d m = GL::MakeProjection2D(800, 600);
    const Point4 topLeft = Transform(m, 0, 0, 0);
    // Across, 800 * 2 / 800 - 1 = 1; down, 600 * -2 / 600 + 1 = -1. The negative y scale is what
    // makes y grow downwards.
    const Point4 bottomRight = Transform(m, 800, 600, 0);
    EXPECT_DOUBLE_EQ(topLeft.x, -1.0);
    EXPECT_DOUBLE_EQ(topLeft.y, 1.0);
    EXPECT_DOUBLE_EQ(bottomRight.x, 1.0);
    EXPECT_DOUBLE_EQ(bottomRight.y, -1.0);
    // Depth -1024..1024: z = 1024 is the near side (-1), z = -1024 the far one.
    EXPECT_DOUBLE_EQ(Transform(m, 0, 0, 1024).z, -1.0);
    EXPECT_DOUBLE_EQ(Transform(m, 0, 0, -1024).z, 1.0);
    EXPECT_DOUBLE_EQ(topLeft.w, 1.0);
    EXPECT_DOUBLE_EQ(m[0], 2.0 / 800);
    EXPECT_DOUBLE_EQ(m[5], -2.0 / 600);
    EXPECT_DOUBLE_EQ(m[10], -1.0 / 1024);
}

TEST_F(ViewportTest, Projection2DWithZeroHeightBehavesAsHeightOne) {
    // A height of 0 would otherwise put a division by zero into the y scale.
    const GL::Matrix4d zero = GL::MakeProjection2D(800, 0);
    const GL::Matrix4d one = GL::MakeProjection2D(800, 1);
    EXPECT_EQ(zero, one);
    EXPECT_DOUBLE_EQ(Transform(zero, 0, 1, 0).y, -1.0);
}

TEST_F(ViewportTest, PerspectiveMapsNearAndFarPlanesToClipDepth) {
    const float fov = 60.0f, nearPlane = 0.1f, farPlane = 100.0f;
    const GL::Matrix4d m = GL::MakePerspective(1000, 500, fov, nearPlane, farPlane);
    // Degrees are turned into radians in float and only then widened. The exact comparisons below
    // depend on it, as a conversion in double would give slightly different digits. At 60 degrees
    // f is about 1.732.
    const double f = 1.0 / std::tan(double(fov * 0.017453292f) / 2.0);
    EXPECT_DOUBLE_EQ(m[5], f);
    // Halved because the view is 1000 x 500, twice as wide as high.
    EXPECT_DOUBLE_EQ(m[0], f / 2.0);
    // This entry makes w equal to -z, the distance in front of the eye, so dividing by w shrinks
    // distant points.
    EXPECT_DOUBLE_EQ(m[11], -1.0);
    EXPECT_DOUBLE_EQ(m[15], 0.0);
    // The view looks along negative z, hence the sign. Widening the float keeps the value the
    // matrix was built from; a double 0.1 would differ slightly.
    const Point4 nearPoint = Transform(m, 0, 0, -double(nearPlane));
    const Point4 farPoint = Transform(m, 0, 0, -double(farPlane));
    EXPECT_NEAR(nearPoint.z / nearPoint.w, -1.0, 1e-12);
    EXPECT_NEAR(farPoint.z / farPoint.w, 1.0, 1e-12);
    // The top edge of the view at distance 1 lies at tan(fov / 2).
    const double top = std::tan(double(fov * 0.017453292f) / 2.0);
    const Point4 edge = Transform(m, 0, top, -1.0);
    EXPECT_NEAR(edge.y / edge.w, 1.0, 1e-12);
    // A zero height counts as 1.
    EXPECT_EQ(GL::MakePerspective(1000, 0, fov, nearPlane, farPlane),
              GL::MakePerspective(1000, 1, fov, nearPlane, farPlane));
}

TEST_F(ViewportTest, ProjectionsAreLoadedIntoGLAndLeaveModelViewMode) {
    // Called for the GL context that the calls below need.
    testsupport::TestWindow();
    GLdouble loaded[16];
    GL::SetProjection2D(640, 0);
    glGetDoublev(GL_PROJECTION_MATRIX, loaded);
    // The driver keeps the matrix in single precision.
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(float(loaded[i]), float(GL::Projection2D[i])) << i;
    EXPECT_EQ(GL::Projection2D, GL::MakeProjection2D(640, 1));
    GLint mode = 0;
    // Matrix calls made after a projection is set must act on the model view and not on the
    // projection.
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);

    GL::SetPerspective(1024, 0, 45.0f, 1.0f, 50.0f);
    glGetDoublev(GL_PROJECTION_MATRIX, loaded);
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(float(loaded[i]), float(GL::PerspectiveMatrix[i])) << i;
    EXPECT_EQ(GL::PerspectiveSize[0], 1024.0f);
    // The stored size is the corrected one: the height of 0 passed in has become 1.
    EXPECT_EQ(GL::PerspectiveSize[1], 1.0f);
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(ViewportTest, CellViewportAndWindowProjectionSetTheGLViewport) {
    testsupport::TestWindow();
    GL::GridColumns = 2;
    GL::ResizeWindow(200, 100);
    GL::SelectViewportCell(GL::PackCell(1, 0));
    // Column 1 of a 200 pixel window with two columns covers x from 100 to 200, and
    // CurrentViewport has to agree with what GL reports.
    GL::ApplyCellViewport();
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[0], 100);
    EXPECT_EQ(viewport[1], 0);
    EXPECT_EQ(viewport[2], 100);
    EXPECT_EQ(viewport[3], 100);
    EXPECT_EQ(GL::CurrentViewport.x, 100);
    EXPECT_EQ(GL::CurrentViewport.width, 100);

    GL::SetWindowProjection2D();
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[0], 0);
    EXPECT_EQ(viewport[2], 200);
    // The window projection spans all 200 units and the cell projection after it just 100, so the
    // two cannot be mistaken for each other.
    EXPECT_EQ(GL::Projection2D, GL::MakeProjection2D(200, 100));

    GL::SetCellProjection2D();
    EXPECT_EQ(GL::Projection2D, GL::MakeProjection2D(100, 100));
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 200) << "the cell projection leaves the viewport alone";
}

TEST_F(ViewportTest, TexturedQuadInSecondCellShowsLowVAtTheLowerEdge) {
    platform::GLWindow& window = testsupport::TestWindow();
    // ResizeWindow cuts the width the same way. Using the uncut width here could put the pixel
    // positions below off the real cell border.
    const int width = window.Width() / 4 * 4;
    const int height = window.Height();
    GL::GridColumns = 2;
    GL::ResizeWindow(width, height);
    GL::SelectViewportCell(GL::PackCell(1, 0));
    GL::SetWindowProjection2D();
    // An identity model view leaves the quad's position to the projection alone.
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();

    // Texel row v = 0 red, row v = 1 blue.
    const std::uint8_t texels[] = {255, 0, 0, 255, 0, 0, 255, 255};
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // A row is one texel of 4 bytes; with an alignment of 8 GL would look for the second row past
    // the end of the array.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    // Nearest filtering keeps the two halves pure red and pure blue, and lets the texture work
    // without mipmaps, which the default minifying filter needs.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // Takes the texel colour as it is; the default mode would multiply it by the current colour.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);

    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    // Black has neither red nor blue, so a quad spilling out of its cell shows in the pixel to its
    // left.
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_TEXTURE_2D);
    GL::DrawTexturedQuadInCell(0, 1, 0, 1);
    glDisable(GL_TEXTURE_2D);
    glFinish();
    // Nothing has been swapped, so the drawing is still in the back buffer.
    glReadBuffer(GL_BACK);

    const int cellLeft = width / 2;
    // glReadPixels counts rows from the bottom of the window.
    const auto pixel = [](int x, int y) { return testsupport::ReadPixelsRGBA(x, y, 1, 1); };
    // Two rows in from the lower edge, and height - 3 is two rows in from the top, which keeps
    // both samples clear of the borders.
    const auto bottomInside = pixel(cellLeft, 2);
    const auto topInside = pixel(width - 1, height - 3);
    // The last pixel column of the first cell, which the quad must not touch.
    const auto leftOfCell = pixel(cellLeft - 1, height / 2);
    EXPECT_EQ(bottomInside[0], 255);
    EXPECT_EQ(bottomInside[2], 0);
    EXPECT_EQ(topInside[0], 0);
    EXPECT_EQ(topInside[2], 255);
    EXPECT_EQ(leftOfCell[0], 0);
    EXPECT_EQ(leftOfCell[2], 0);
    glDeleteTextures(1, &texture);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}
