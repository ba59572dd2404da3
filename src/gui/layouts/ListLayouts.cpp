/*
 * Arranges child lists of any length: end to end, in equal cells, or in wrapping rows. The first
 * two pass a copy of the list to the line placement functions and then shrink or grow their
 * recorded size to what the children took. The wrapping layout keeps its own running position,
 * because where a child goes depends on the widths before it.
 */
#include "gui/layouts/ListLayouts.h"

#include <algorithm>
#include <vector>

namespace {

constexpr int EqualVerticalGap = 4;

}  // namespace

LineLayout::LineLayout(String layoutName, Axis axis) : AutoLayout(std::move(layoutName)), axis_(axis) {}

void LineLayout::SetBounds(int t, int l, int w, int h) {
    TakeBounds(t, l, w, h);
    const Box taken = PlaceFilling(axis_, PlacedChildren(), Box{t, l, w, h});
    TakeSize(taken.width, taken.height);
}

int LineLayout::GetWidth() { return axis_ == Axis::Horizontal ? SumChildWidths() : MaxChildWidth(); }

int LineLayout::GetHeight() { return axis_ == Axis::Horizontal ? MaxChildHeight() : SumChildHeights(); }

HorizontalLayout::HorizontalLayout() : LineLayout("HorizontalLayout", Axis::Horizontal) {}

VerticalLayout::VerticalLayout() : LineLayout("VerticalLayout", Axis::Vertical) {}

EqualLayout::EqualLayout(String layoutName, Axis axis, int gapValue)
    : AutoLayout(std::move(layoutName)), gap(gapValue), axis_(axis) {}

void EqualLayout::SetBounds(int t, int l, int w, int h) {
    TakeBounds(t, l, w, h);
    const ChildList children = PlacedChildren();
    // Prevents a division by zero below; the layout then keeps the offered size.
    if (children.empty()) return;
    const int n = int(children.size());
    const int spacing = gap;
    const Box offered{t, l, w, h};
    // Three children in a length of 100 with gaps of 5 get (100 - 10) / 3 = 30 each.
    const int cell = (Oriented(axis_, offered).width - (n - 1) * spacing) / n;
    // Passing true closes the line up: a child that takes less than its cell draws the following
    // ones nearer.
    const Box taken = PlaceCells(axis_, children, std::vector<int>(children.size(), cell), spacing, offered, true);
    TakeSize(taken.width, taken.height);
}

int EqualLayout::GetWidth() {
    if (axis_ == Axis::Vertical) return MaxChildWidth();
    return SumChildWidths() + (int(PlacedChildren().size()) - 1) * gap;
}

int EqualLayout::GetHeight() {
    if (axis_ == Axis::Horizontal) return MaxChildHeight();
    return SumChildHeights() + (int(PlacedChildren().size()) - 1) * gap;
}

EqualHorizontalLayout::EqualHorizontalLayout(int gapValue)
    : EqualLayout("EqualHorizontalLayout", Axis::Horizontal, gapValue) {}

EqualVerticalLayout::EqualVerticalLayout() : EqualLayout("EqualVerticalLayout", Axis::Vertical, EqualVerticalGap) {}

DynamicLayout::DynamicLayout() : AutoLayout("DynamicLayout") {}

void DynamicLayout::SetBounds(int t, int l, int w, int h) {
    TakeBounds(t, l, w, h);
    const int spacing = gap;
    int x = 0;
    int y = 0;
    int rowHeight = 0;
    int rightEnd = 0;
    for (const ControlPtr& child : PlacedChildren()) {
        // The test uses the width the child had before this pass, so a
        // first child wider than the frame starts one gap down.
        if (x + spacing + child->width > w) {
            y += spacing + rowHeight;
            x = 0;
            rowHeight = 0;
        }
        // The child is offered the whole frame size, not the rest of the row, so its width and
        // height must be read after this call.
        child->SetBounds(y, x, w, h);
        rowHeight = std::max(rowHeight, int(child->height));
        // Moves past the child and one gap, so the right end includes a trailing gap. In a frame
        // of 100 with a gap of 4, widths 30 and 40 start at 0 and 34 and leave x at 78; a third of
        // 20 wraps, as 78 + 4 + 20 exceeds 100.
        x += spacing + child->width;
        rightEnd = std::max(rightEnd, x);
    }
    // Only the width is replaced; the height stays as offered.
    Control::SetWidth(rightEnd);
}

// Read from the children's current positions, so the answer reflects their last placement and can
// change after a pass.
int DynamicLayout::GetWidth() { return MaxChildRight(); }

int DynamicLayout::GetHeight() { return MaxChildBottom(); }
