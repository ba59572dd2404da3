/*
 * Keeps the window's cell layout and loads the matching viewports and projections into OpenGL.
 * ResizeWindow derives the cell sizes, SelectViewportCell turns a packed cell into a pixel origin
 * using those sizes, and ApplyCellViewport and DrawTexturedQuadInCell then work from that origin.
 * The origin is computed only on selection, so a cell has to be selected again after a resize. The
 * Make functions build matrices without touching shared state; the Set functions also record what
 * they load.
 */
#include "gl/view/Viewport.h"

#include <GL/glew.h>

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "gl/window/WindowState.h"
#include "gl/window/ThreadContract.h"

namespace GL {

std::int32_t GridColumns = 1;
std::int32_t GridRows = 1;
// The four sizes stay 0 until the first ResizeWindow that is not 0 x 0.
std::atomic<std::int32_t> CellWidth = 0;
std::atomic<std::int32_t> CellHeight = 0;
std::atomic<std::int32_t> ScaledCellWidth = 0;
std::atomic<std::int32_t> ScaledCellHeight = 0;
std::atomic<std::uint64_t> CurrentCell = 0;
CellPosition CellOrigin;
ViewportRect CurrentViewport;
Matrix4d Projection2D = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
Matrix4d PerspectiveMatrix = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
std::array<float, 2> PerspectiveSize = {1024.0f, 768.0f};

namespace {

// glm stores a matrix as 16 contiguous values in column order, the layout Matrix4d promises, so a
// straight copy needs no transpose.
Matrix4d ToArray(const glm::dmat4& matrix) {
    Matrix4d result;
    const double* values = glm::value_ptr(matrix);
    std::copy(values, values + 16, result.begin());
    return result;
}

// Leaves the modelview matrix selected, so matrix calls that follow do not alter the projection.
void LoadProjection(const Matrix4d& matrix) {
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixd(matrix.data());
    glMatrixMode(GL_MODELVIEW);
}

// The scale is applied in single precision, as the GUI's layout expects.
std::int32_t ScaledSize(std::int32_t pixels) {
    // The conversion drops the fraction: 101 pixels at 150 percent are 151.5 and become 151.
    return std::int32_t(float(pixels) * float(GuiScalePercent) / 100.0f);
}

}  // namespace

void ResizeWindow(std::int32_t width, std::int32_t height) {
    CHECK_MAIN_THREAD();
    // Returning early keeps the last real sizes while the window is minimised.
    if (width == 0 && height == 0) return;
    WindowHeight = height == 0 ? 1 : height;
    // A width of 1366 becomes 1364, which two columns split evenly into 682 each. The cell sizes
    // below divide by the grid counts, so those must not be 0.
    WindowWidth = width / 4 * 4;
    CellWidth = WindowWidth / GridColumns;
    CellHeight = WindowHeight / GridRows;
    ScaledCellWidth = ScaledSize(CellWidth);
    ScaledCellHeight = ScaledSize(CellHeight);
}

void SelectViewportCell(std::uint64_t cell) {
    CHECK_MAIN_THREAD();
    CurrentCell = cell;
    // Undoes PackCell: the value 1 is column 1, row 0, whose origin is (682, 0) with cells 682
    // wide.
    const auto column = std::int32_t(std::uint32_t(cell & 0xFFFFFFFFu));
    const auto row = std::int32_t(std::uint32_t(cell >> 32));
    CellOrigin = {column * CellWidth, row * CellHeight};
}

void ApplyCellViewport() { SetViewport(CellOrigin.x, CellOrigin.y, CellWidth, CellHeight); }

// OpenGL measures x and y from the window's lower-left corner, unlike the 2D projection, where y
// grows downwards.
void SetViewport(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) {
    CHECK_MAIN_THREAD();
    CHECK_CURRENT_CONTEXT();
    CurrentViewport = {x, y, width, height};
    glViewport(x, y, width, height);
}

Matrix4d MakeProjection2D(std::int32_t width, std::int32_t height) {
    // A zero height would make the projection divide by zero. Passing h as the bottom and 0 as the
    // top is what turns y downwards.
    const double h = height == 0 ? 1.0 : double(height);
    return ToArray(glm::ortho(0.0, double(width), h, 0.0, -1024.0, 1024.0));
}

void SetProjection2D(std::int32_t width, std::int32_t height) {
    CHECK_MAIN_THREAD();
    CHECK_CURRENT_CONTEXT();
    Projection2D = MakeProjection2D(width, height);
    LoadProjection(Projection2D);
}

// Projection and viewport get the same size, so one unit is one window pixel.
void SetWindowProjection2D() {
    SetProjection2D(WindowWidth, WindowHeight);
    SetViewport(0, 0, WindowWidth, WindowHeight);
}

// Loads only the projection; the viewport must come from ApplyCellViewport for units to match the
// cell's pixels.
void SetCellProjection2D() { SetProjection2D(CellWidth, CellHeight); }

Matrix4d MakePerspective(std::int32_t width, std::int32_t height, float fovDegrees,
                         float nearPlane, float farPlane) {
    const std::int32_t h = height == 0 ? 1 : height;
    // The angle is the vertical field of view, as glm::perspective takes it; the width acts only
    // through the aspect ratio.
    const float radians = fovDegrees * 0.017453292f;
    const double aspect = double(width) / double(h);
    return ToArray(glm::perspective(double(radians), aspect, double(nearPlane), double(farPlane)));
}

void SetPerspective(std::int32_t width, std::int32_t height, float fovDegrees, float nearPlane,
                    float farPlane) {
    CHECK_MAIN_THREAD();
    CHECK_CURRENT_CONTEXT();
    // Stores the same corrected height that MakePerspective uses, so the recorded size agrees with
    // the matrix.
    PerspectiveSize = {float(width), float(height == 0 ? 1 : height)};
    PerspectiveMatrix = MakePerspective(width, height, fovDegrees, nearPlane, farPlane);
    LoadProjection(PerspectiveMatrix);
}

// Before the first resize there is no GUI area; a factor of 1 keeps mouse
// positions finite instead of dividing by a zero-sized GUI.
float GetCellScaleX() {
    // A cell 800 pixels wide with a logical width of 1200 gives 800 / 1200, about 0.67 pixels per
    // GUI unit.
    return ScaledCellWidth == 0 ? 1.0f : float(CellWidth) / float(ScaledCellWidth);
}

float GetCellScaleY() {
    return ScaledCellHeight == 0 ? 1.0f : float(CellHeight) / float(ScaledCellHeight);
}

void DrawTexturedQuad(double uLow, double uHigh, double vLow, double vHigh, double xLow,
                      double xHigh, double yLow, double yHigh) {
    CHECK_MAIN_THREAD();
    CHECK_CURRENT_CONTEXT();
    glBegin(GL_QUADS);
    glTexCoord2d(uLow, vLow);
    glVertex2d(xLow, yHigh);
    glTexCoord2d(uLow, vHigh);
    glVertex2d(xLow, yLow);
    glTexCoord2d(uHigh, vHigh);
    glVertex2d(xHigh, yLow);
    glTexCoord2d(uHigh, vLow);
    glVertex2d(xHigh, yHigh);
    glEnd();
}

void DrawTexturedQuadInCell(double uLow, double uHigh, double vLow, double vHigh) {
    // The origin dates from the last selection, while the cell size is read now.
    const double xLow = CellOrigin.x;
    const double yLow = CellOrigin.y;
    DrawTexturedQuad(uLow, uHigh, vLow, vHigh, xLow, xLow + CellWidth, yLow, yLow + CellHeight);
}

}  // namespace GL
