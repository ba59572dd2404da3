#pragma once
// The cells and rows the forms of this area are laid out with.
#include <initializer_list>

#include "gui/controls/Control.h"

// The control in a cell of its own preferred size.
Control::ControlPtr FixedCell(const Control::ControlPtr& control);
// The control in a cell that fills the width it is offered.
Control::ControlPtr StretchedCell(const Control::ControlPtr& control);
// A row of the cells, left to right, with the gap (a shared spacer) between
// consecutive ones; without a gap, side by side.
Control::ControlPtr SpacedRow(std::initializer_list<Control::ControlPtr> cells, const Control::ControlPtr& gap);
