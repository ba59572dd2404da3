#pragma once
// The window cut into rectangles that lie wholly inside or wholly outside a
// few areas: together the two lists cover every pixel of the window once.
// Lets a full-window pass be drawn in two parts, inside the areas at one
// time and outside them at another, with every pixel drawn exactly once.
// Window pixels; areas reaching past the window are cut to it, and may
// overlap one another.
#include <vector>

#include "gl/view/Viewport.h"

struct WindowAreaSplit {
    std::vector<GL::ViewportRect> inside;
    std::vector<GL::ViewportRect> outside;
};

WindowAreaSplit SplitWindowByAreas(int width, int height, const std::vector<GL::ViewportRect>& areas);
