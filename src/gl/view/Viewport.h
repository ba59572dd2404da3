#pragma once
// The window as a grid of equal viewport cells (one cell, or two side by side
// in passive stereo), the GUI's logical size inside a cell, the current cell
// and viewport, and the 2D and perspective projections. Called on the main
// thread with the render context current. The cell sizes and the current cell
// are atomic because the mouse input thread reads them to turn window pixels
// into GUI units while the main thread may be resizing or drawing a cell.
#include <array>
#include <atomic>
#include <cstdint>

namespace GL {

using Matrix4d = std::array<double, 16>;  // column-major, as OpenGL loads it

struct CellPosition {
    std::int32_t x = 0;
    std::int32_t y = 0;
};

struct ViewportRect {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

extern std::int32_t GridColumns;
extern std::int32_t GridRows;
extern std::atomic<std::int32_t> CellWidth;
extern std::atomic<std::int32_t> CellHeight;
// Logical size of the 2D GUI inside one cell, in GUI units.
extern std::atomic<std::int32_t> ScaledCellWidth;
extern std::atomic<std::int32_t> ScaledCellHeight;
// Column in the low 32 bits, row in the high 32 bits.
extern std::atomic<std::uint64_t> CurrentCell;
// Pixel origin of the current cell.
extern CellPosition CellOrigin;
extern ViewportRect CurrentViewport;
extern Matrix4d Projection2D;
extern Matrix4d PerspectiveMatrix;
extern std::array<float, 2> PerspectiveSize;

constexpr std::uint64_t PackCell(std::int32_t column, std::int32_t row) {
    return std::uint64_t(std::uint32_t(column)) | (std::uint64_t(std::uint32_t(row)) << 32);
}

// Handles every size message of the window. A minimised window (0 x 0)
// changes nothing; a height of 0 counts as 1; the width is cut to a
// multiple of 4.
void ResizeWindow(std::int32_t width, std::int32_t height);

void SelectViewportCell(std::uint64_t cell);
void ApplyCellViewport();
void SetViewport(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height);

// Pixel projection, y down from the top-left corner, depth -1024..1024.
void SetProjection2D(std::int32_t width, std::int32_t height);
void SetWindowProjection2D();
void SetCellProjection2D();
void SetPerspective(std::int32_t width, std::int32_t height, float fovDegrees, float nearPlane,
                    float farPlane);

// The matrices the two projection calls load, without touching GL.
Matrix4d MakeProjection2D(std::int32_t width, std::int32_t height);
Matrix4d MakePerspective(std::int32_t width, std::int32_t height, float fovDegrees,
                         float nearPlane, float farPlane);

// Window pixels per GUI unit; the mouse handling divides by these.
float GetCellScaleX();
float GetCellScaleY();

// One quad: (xLow, yHigh) at texture (uLow, vLow), (xLow, yLow) at (uLow,
// vHigh), (xHigh, yLow) at (uHigh, vHigh), (xHigh, yHigh) at (uHigh, vLow).
// Under the 2D projection y grows downwards, so vLow lands on the lower edge.
void DrawTexturedQuad(double uLow, double uHigh, double vLow, double vHigh, double xLow,
                      double xHigh, double yLow, double yHigh);
// The same quad over the current cell, in window pixels.
void DrawTexturedQuadInCell(double uLow, double uHigh, double vLow, double vHigh);

}  // namespace GL
