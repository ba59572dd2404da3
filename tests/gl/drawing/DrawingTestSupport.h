#pragma once
// Read-back helpers of the 2D drawing tests: the test window's back buffer
// as a unit square (x and y from 0 to 1, y up) with every fixed-function
// effect that would blur a pixel turned off.
#include <GL/glew.h>

#include <array>
#include <cstdint>
#include <vector>

#include "support/GLTestWindow.h"

namespace drawingtest {

using Rgb = std::array<std::uint8_t, 3>;

// Clears to black and maps the unit square onto the window, shifted by half
// a pixel so that x = column / width falls on the centre of that column.
void UseUnitSquare();

int WindowWidth();
int WindowHeight();

// The colour of one pixel, row 0 at the bottom.
Rgb Pixel(int column, int row);

// The rows of a column that are not black, bottom first.
std::vector<int> LitRows(int column);

// The y (0..1) whose line falls on the centre of `row`.
float RowCentre(int row);

inline GLint Integer(GLenum name) {
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

}  // namespace drawingtest
