/*
 * The row starts with width 0, so Label's layout widens it to its text.
 */
#include "gui/widgets/ListItemControl.h"

ListItemControl::ListItemControl(String name, String text, String tag, bool selected)
    : Label(std::move(name), 0, 0, 0, std::move(text), AlignLeft), tag_(std::move(tag)) {
    if (selected) textColor = Color(highlightColor);
}

ListItemControl::~ListItemControl() = default;

void ListItemControl::SetBounds(int topValue, int leftValue, int widthValue, int /*heightValue*/) {
    // Bypasses Label::SetBounds, which would wrap the text again and reset the height.
    Control::SetBounds(topValue, leftValue, widthValue, GetHeight());
}
