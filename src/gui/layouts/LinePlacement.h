#pragma once
// Placing children in a line, written once for rows and used for columns
// by seeing every rectangle along an axis: for a vertical axis, top and left
// trade places and so do width and height.
#include <vector>

#include "gui/controls/Control.h"

enum class Axis { Horizontal, Vertical };

struct Box {
    int top = 0;
    int left = 0;
    int width = 0;
    int height = 0;

    friend bool operator==(const Box&, const Box&) = default;
};

// The box as a row sees it; its own inverse.
inline Box Oriented(Axis axis, const Box& box) {
    return axis == Axis::Horizontal ? box : Box{box.left, box.top, box.height, box.width};
}

// The children one after another from the start of the box, each offered
// what is left of the box's length after the ones before it, and the whole
// breadth. Returns the size the line took (in real terms): the sum of the
// lengths the children took by the largest breadth.
Box PlaceFilling(Axis axis, const Control::ChildList& children, const Box& offered);

// The children side by side, each in a cell of its length from `lengths`
// and the whole breadth, `gap` apart. The next cell starts after the
// previous cell, or, with `advanceByTaken`, after the length its child took.
// Returns the size the line took: the children's lengths and the gaps
// between them, by the largest breadth.
Box PlaceCells(Axis axis, const Control::ChildList& children, const std::vector<int>& lengths, int gap,
               const Box& offered, bool advanceByTaken);
