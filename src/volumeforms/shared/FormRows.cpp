/*
 * Wraps controls in sizing layouts and strings the resulting cells into a horizontal row.
 */
#include "volumeforms/shared/FormRows.h"

#include <memory>

#include "gui/layouts/ListLayouts.h"
#include "gui/layouts/SingleChildLayouts.h"

Control::ControlPtr FixedCell(const Control::ControlPtr& control) {
    return std::make_shared<FixedSizeLayout>(control);
}

Control::ControlPtr StretchedCell(const Control::ControlPtr& control) {
    return std::make_shared<StretchHorizontalLayout>(control);
}

Control::ControlPtr SpacedRow(std::initializer_list<Control::ControlPtr> cells, const Control::ControlPtr& gap) {
    auto row = std::make_shared<HorizontalLayout>();
    bool first = true;
    for (const Control::ControlPtr& cell : cells) {
        // A null gap adds nothing; otherwise one shared control is inserted repeatedly, so three
        // cells give cell, gap, cell, gap, cell.
        if (!first && gap) row->AddChild(gap);
        row->AddChild(cell);
        first = false;
    }
    return row;
}
