/*
 * Supplies what layouts share: passing calls on to the children, measuring them, and recording the
 * layout's own rectangle. Forwarding and measuring both start from PlacedChildren, which copies
 * the list afresh on each call, so two aggregates read in a row can see different lists if a child
 * is added in between. The preferred size defaults to the largest child's in each direction, and
 * layouts that line children up replace it with sums. A derived SetBounds starts with TakeBounds
 * and may finish with TakeSize once the children are placed.
 */
#include "gui/layouts/AutoLayout.h"

#include <algorithm>
#include <functional>

namespace {

using ControlPtr = Control::ControlPtr;

// The largest value over the children, 0 without any.
int MaxOver(const Control::ChildList& children, const std::function<int(Control&)>& value) {
    int largest = 0;
    // Lets the first value replace the 0 even when it is negative: right ends of -30 and -10 give
    // -10, not 0.
    bool first = true;
    for (const ControlPtr& child : children) {
        const int v = value(*child);
        largest = first ? v : std::max(largest, v);
        first = false;
    }
    return largest;
}

int SumOver(const Control::ChildList& children, const std::function<int(Control&)>& value) {
    int sum = 0;
    for (const ControlPtr& child : children) sum += value(*child);
    return sum;
}

}  // namespace

AutoLayout::AutoLayout(String layoutName) : Control(std::move(layoutName), 0, 0, 0, 0) {}

void AutoLayout::AddToParent(const ControlPtr& parent) {
    // A nested layout among the children forwards in turn, so its controls end up under the same
    // real parent.
    for (const ControlPtr& child : PlacedChildren()) child->AddToParent(parent);
}

void AutoLayout::OnUpdate() {}

void AutoLayout::OnDraw() { DrawBorder(DefaultBorderColor); }

void AutoLayout::Hide() {
    for (const ControlPtr& child : PlacedChildren()) child->Hide();
}

void AutoLayout::Show(bool bringToFront) {
    for (const ControlPtr& child : PlacedChildren()) child->Show(bringToFront);
}

void AutoLayout::Disable() {
    for (const ControlPtr& child : PlacedChildren()) child->Disable();
}

void AutoLayout::Enable() {
    for (const ControlPtr& child : PlacedChildren()) child->Enable();
}

int AutoLayout::GetWidth() { return MaxChildWidth(); }

int AutoLayout::GetHeight() { return MaxChildHeight(); }

int AutoLayout::MaxChildWidth() {
    return MaxOver(PlacedChildren(), [](Control& c) { return c.GetWidth(); });
}

int AutoLayout::MaxChildHeight() {
    return MaxOver(PlacedChildren(), [](Control& c) { return c.GetHeight(); });
}

int AutoLayout::SumChildWidths() {
    return SumOver(PlacedChildren(), [](Control& c) { return c.GetWidth(); });
}

int AutoLayout::SumChildHeights() {
    return SumOver(PlacedChildren(), [](Control& c) { return c.GetHeight(); });
}

int AutoLayout::MaxChildRight() {
    return MaxOver(PlacedChildren(), [](Control& c) { return c.GetLeft() + c.GetWidth(); });
}

int AutoLayout::MaxChildBottom() {
    return MaxOver(PlacedChildren(), [](Control& c) { return c.GetTop() + c.GetHeight(); });
}

Control::ChildList AutoLayout::PlacedChildren() const {
    ChildList list = CopyChildren();
    // Dropping empty pointers here lets the loops and aggregates dereference each child unchecked.
    list.erase(std::remove(list.begin(), list.end(), nullptr), list.end());
    return list;
}

void AutoLayout::TakeBounds(int topValue, int leftValue, int widthValue, int heightValue) {
    TakePosition(topValue, leftValue);
    TakeSize(widthValue, heightValue);
}

void AutoLayout::TakePosition(int topValue, int leftValue) {
    Control::SetTop(topValue);
    Control::SetLeft(leftValue);
}

// Separate from the position so that a pass can replace the offered size with the size the
// children took.
void AutoLayout::TakeSize(int widthValue, int heightValue) {
    Control::SetWidth(widthValue);
    Control::SetHeight(heightValue);
}

int PreferredWidth(const Control::ControlPtr& child) { return child ? child->GetWidth() : 0; }

int PreferredHeight(const Control::ControlPtr& child) { return child ? child->GetHeight() : 0; }
