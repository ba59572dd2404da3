/*
 * Runs both kinds of line as a row: the offered box is turned to the axis once, each cell is
 * turned back just before its child is placed, and the total is turned back on return. After each
 * SetBounds the child's width and height fields are read, since a child may take a size other than
 * its cell.
 */
#include "gui/layouts/LinePlacement.h"

#include <algorithm>
#include <cassert>
#include <cstddef>

namespace {

void PlaceOriented(Axis axis, Control& child, const Box& cell) {
    const Box real = Oriented(axis, cell);
    child.SetBounds(real.top, real.left, real.width, real.height);
}

// The size the child took, as the row sees it.
Box TakenOriented(Axis axis, const Control& child) { return Oriented(axis, Box{0, 0, child.width, child.height}); }

}  // namespace

Box PlaceFilling(Axis axis, const Control::ChildList& children, const Box& offered) {
    const Box row = Oriented(axis, offered);
    int x = row.left;
    int remaining = row.width;
    Box taken;
    for (const Control::ControlPtr& child : children) {
        PlaceOriented(axis, *child, Box{row.top, x, remaining, row.height});
        const Box size = TakenOriented(axis, *child);
        x += size.width;
        // Goes below 0 once the children overrun the box: in a length of 100, children taking 60
        // and 50 leave -10 to offer the next.
        remaining -= size.width;
        taken.width += size.width;
        taken.height = std::max(taken.height, size.height);
    }
    return Oriented(axis, taken);
}

Box PlaceCells(Axis axis, const Control::ChildList& children, const std::vector<int>& lengths, int gap,
               const Box& offered, bool advanceByTaken) {
    assert(lengths.size() == children.size());
    const Box row = Oriented(axis, offered);
    int x = row.left;
    Box taken;
    for (std::size_t i = 0; i < children.size(); ++i) {
        PlaceOriented(axis, *children[i], Box{row.top, x, lengths[i], row.height});
        const Box size = TakenOriented(axis, *children[i]);
        // With a cell of 50, a child that took 30 and a gap of 4, the next cell starts 34 further
        // on when advancing by taken length, otherwise 54.
        x += (advanceByTaken ? size.width : lengths[i]) + gap;
        taken.width += size.width + (i > 0 ? gap : 0);
        taken.height = std::max(taken.height, size.height);
    }
    return Oriented(axis, taken);
}
