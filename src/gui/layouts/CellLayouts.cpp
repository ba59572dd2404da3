/*
 * Splits an offered rectangle into cells and places one child in each. The named members decide
 * which cell a child gets, while the child list serves the calls and aggregates inherited from
 * AutoLayout. The quadrant layouts work out column widths and row heights, then share
 * PlaceQuadrants and keep the offered size as their own. The priority layouts measure the favoured
 * child first, hand the cell lengths to PlaceCells, and then record the size the children took.
 */
#include "gui/layouts/CellLayouts.h"

#include <algorithm>
#include <cassert>
#include <initializer_list>

namespace {

using ControlPtr = Control::ControlPtr;

void AddPresent(AutoLayout& layout, std::initializer_list<ControlPtr> children) {
    for (const ControlPtr& child : children)
        if (child) layout.AddChild(child);
}

void PlaceIfPresent(const ControlPtr& child, int top, int left, int width, int height) {
    if (child) child->SetBounds(top, left, width, height);
}

}  // namespace

QuadLayout::QuadLayout(const ControlPtr& ul, const ControlPtr& ur, const ControlPtr& ll, const ControlPtr& lr,
                       int gapValue)
    : QuadLayout("QuadLayout", ul, ur, ll, lr, gapValue) {}

QuadLayout::QuadLayout(String layoutName, const ControlPtr& ul, const ControlPtr& ur, const ControlPtr& ll,
                       const ControlPtr& lr, int gapValue)
    : AutoLayout(std::move(layoutName)), upperLeft(ul), upperRight(ur), lowerLeft(ll), lowerRight(lr), gap(gapValue) {
    // Only present children are listed, so an index in the list does not tell the quadrant;
    // placement goes by the members, which may be empty.
    AddPresent(*this, {ul, ur, ll, lr});
}

void QuadLayout::SetBounds(int t, int l, int w, int h) {
    TakeBounds(t, l, w, h);
    // The division rounds down: a width of 100 with a gap of 5 gives two cells of 47, leaving one
    // pixel unused at the right.
    const int cellWidth = (w - gap) / 2;
    const int cellHeight = (h - gap) / 2;
    PlaceQuadrants(t, l, cellWidth, cellWidth, cellHeight, cellHeight);
}

void QuadLayout::PlaceQuadrants(int t, int l, int leftWidth, int rightWidth, int upperHeight, int lowerHeight) {
    const int spacing = gap;
    const int rightX = l + leftWidth + spacing;
    const int lowerY = t + upperHeight + spacing;
    PlaceIfPresent(upperLeft, t, l, leftWidth, upperHeight);
    PlaceIfPresent(upperRight, t, rightX, rightWidth, upperHeight);
    PlaceIfPresent(lowerLeft, lowerY, l, leftWidth, lowerHeight);
    PlaceIfPresent(lowerRight, lowerY, rightX, rightWidth, lowerHeight);
}

int QuadLayout::GetWidth() {
    // Each row is summed by itself and the wider one counts: 30 and 50 above, 60 and 10 below,
    // with a gap of 4, give 84. The gap is included even when cells are empty.
    return gap + std::max(PreferredWidth(upperLeft) + PreferredWidth(upperRight),
                          PreferredWidth(lowerLeft) + PreferredWidth(lowerRight));
}

int QuadLayout::GetHeight() {
    return gap + std::max(PreferredHeight(upperLeft) + PreferredHeight(lowerLeft),
                          PreferredHeight(upperRight) + PreferredHeight(lowerRight));
}

ContentLayout::ContentLayout(const ControlPtr& content, const ControlPtr& right, const ControlPtr& bottom,
                             const ControlPtr& corner, int gapValue)
    : QuadLayout("ContentLayout", content, right, bottom, corner, gapValue) {}

void ContentLayout::SetBounds(int t, int l, int w, int h) {
    TakeBounds(t, l, w, h);
    // With a width of 200, a gap of 4, a right bar of 20 and a corner of 30, the right column is
    // 30 wide, the content gets 166, and the column starts 170 from the left. If both bar and
    // corner are empty the column is 0 wide, but the gap is still taken off.
    const int rightWidth = std::max(PreferredWidth(upperRight), PreferredWidth(lowerRight));
    const int bottomHeight = std::max(PreferredHeight(lowerLeft), PreferredHeight(lowerRight));
    PlaceQuadrants(t, l, w - gap - rightWidth, rightWidth, h - gap - bottomHeight, bottomHeight);
}

PriorityPairLayout::PriorityPairLayout(String layoutName, Axis axis, const ControlPtr& firstChild,
                                       const ControlPtr& secondChild, int gapValue)
    : AutoLayout(std::move(layoutName)), first(firstChild), second(secondChild), gap(gapValue), axis_(axis) {
    AddPresent(*this, {firstChild, secondChild});
}

void PriorityPairLayout::SetBounds(int t, int l, int w, int h) {
    assert(first && second);
    TakeBounds(t, l, w, h);
    const int spacing = gap;
    const Box offered{t, l, w, h};
    // Measured before anything is placed, because the first cell depends on it. Horizontally, a
    // width of 300, a gap of 4 and a second child of 80 leave 216 for the first; vertically the
    // same sum runs on heights.
    const int secondLength = axis_ == Axis::Horizontal ? second->GetWidth() : second->GetHeight();
    const int firstLength = Oriented(axis_, offered).width - spacing - secondLength;
    // Passing false starts the second cell after the first cell, not after the length the first
    // child took, so a first child that takes less does not pull the second away from its edge.
    const Box taken = PlaceCells(axis_, {first, second}, {firstLength, secondLength}, spacing, offered, false);
    TakeSize(taken.width, taken.height);
}

int PriorityPairLayout::GetWidth() {
    return axis_ == Axis::Horizontal ? SumChildWidths() + gap : MaxChildWidth();
}

int PriorityPairLayout::GetHeight() {
    return axis_ == Axis::Horizontal ? MaxChildHeight() : SumChildHeights() + gap;
}

RightPriorityLayout::RightPriorityLayout(const ControlPtr& leftChild, const ControlPtr& rightChild, int gapValue)
    : PriorityPairLayout("RightPriorityLayout", Axis::Horizontal, leftChild, rightChild, gapValue) {}

BottomPriorityLayout::BottomPriorityLayout(const ControlPtr& upperChild, const ControlPtr& lowerChild, int gapValue)
    : PriorityPairLayout("BottomPriorityLayout", Axis::Vertical, upperChild, lowerChild, gapValue) {}

CenterPriorityLayout::CenterPriorityLayout(const ControlPtr& leftValue, const ControlPtr& centreValue,
                                           const ControlPtr& rightValue)
    : AutoLayout("CenterPriorityLayout"), leftChild(leftValue), centreChild(centreValue), rightChild(rightValue) {
    AddPresent(*this, {leftValue, centreValue, rightValue});
}

void CenterPriorityLayout::SetBounds(int t, int l, int w, int h) {
    assert(leftChild && centreChild && rightChild);
    TakeBounds(t, l, w, h);
    const int spacing = gap;
    const int centreWidth = centreChild->GetWidth();
    // A width of 300, a gap of 4 and a centre of 100 give sides of 96, so the centre starts at 100
    // and the right child at 204 from the left. An odd remainder leaves one pixel over at the
    // right.
    const int sideWidth = (w - 2 * spacing - centreWidth) / 2;
    const Box taken = PlaceCells(Axis::Horizontal, {leftChild, centreChild, rightChild},
                                 {sideWidth, centreWidth, sideWidth}, spacing, Box{t, l, w, h}, false);
    TakeSize(taken.width, taken.height);
}

int CenterPriorityLayout::GetWidth() { return SumChildWidths() + 2 * gap; }

int CenterPriorityLayout::GetHeight() { return MaxChildHeight(); }
