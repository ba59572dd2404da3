/*
 * Puts the test window into a known fixed-function state and reads pixels and columns back from
 * it. UseUnitSquare selects the back buffer for drawing and for reading, so it has to run before a
 * test draws and then calls Pixel or LitRows.
 */
#include "gl/drawing/DrawingTestSupport.h"

namespace drawingtest {

int WindowWidth() { return testsupport::TestWindow().Width(); }
int WindowHeight() { return testsupport::TestWindow().Height(); }

void UseUnitSquare() {
    testsupport::TestWindow();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDrawBuffer(GL_BACK);
    glReadBuffer(GL_BACK);
    glViewport(0, 0, WindowWidth(), WindowHeight());
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // In a window 256 pixels wide, x = 64/256 maps to window position 64.5, the centre of column
    // 64, instead of the edge between two columns.
    const double halfPixel = 0.5 / WindowWidth();
    glOrtho(-halfPixel, 1 - halfPixel, 0, 1, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_BLEND);
    glDisable(GL_LINE_SMOOTH);
    glDisable(GL_MULTISAMPLE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_TEXTURE_2D);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glLineWidth(1);
    glColor4ub(255, 255, 255, 255);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
}

Rgb Pixel(int column, int row) {
    const std::vector<std::uint8_t> p = testsupport::ReadPixelsRGBA(column, row, 1, 1);
    return Rgb{p[0], p[1], p[2]};
}

std::vector<int> LitRows(int column) {
    const std::vector<std::uint8_t> p = testsupport::ReadPixelsRGBA(column, 0, 1, WindowHeight());
    std::vector<int> rows;
    for (int row = 0; row < WindowHeight(); ++row) {
        const std::uint8_t* px = &p[std::size_t(row) * 4];
        // Alpha is left out because the clear colour sets it to 1, which would make every row
        // count as lit.
        if (px[0] || px[1] || px[2]) rows.push_back(row);
    }
    return rows;
}

float RowCentre(int row) { return (float(row) + 0.5f) / float(WindowHeight()); }

}  // namespace drawingtest
