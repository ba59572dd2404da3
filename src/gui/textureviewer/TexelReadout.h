#pragma once
// The texel under the mouse of a viewer, as its tooltip shows it.
#include <GL/glew.h>

#include "foundation/text/String.h"
#include "gui/textureviewer/TextureFacts.h"

struct TexelPosition {
    int column = 0;
    int row = 0;  // counted from the bottom row, as GL stores it
};

// The texel under a mouse at (x, y) from the top-left corner of a picture
// of qw × qh showing a width × height texture upright; a mouse outside the
// picture takes the nearest edge.
TexelPosition TexelUnderMouse(float x, float y, double qw, double qh, int width, int height);

// "(x, y, z, w)" of one level-0 texel of a 2D texture: an integer format as
// integers (the red channel alone when it is colour-renderable), another
// colour format as RGBA floats, a depth format as the depth and three
// zeros. Main thread, render context current.
String ReadTexelText(GLuint texture, const TexelPosition& texel, const FormatClass& format);
