/*
 * Places one wrapped child in a cell. The fixed layouts go through PlaceKeeping and the stretch
 * layouts through PlaceStretching; both move the layout, place the child and then take the child's
 * resulting size. AlignLayout works the other way round: it takes the whole cell first, shifts the
 * child inside it, and corrects its own size afterwards only in a direction without a flag.
 */
#include "gui/layouts/SingleChildLayouts.h"

namespace {

// The preferred size a stretch layout reports in a stretched direction: a
// small stand-in, since the cell it gets comes from elsewhere.
constexpr int StretchedPreferredSize = 16;

}  // namespace

SingleChildLayout::SingleChildLayout(String layoutName, const ControlPtr& child) : AutoLayout(std::move(layoutName)) {
    if (child) AddChild(child);
}

Control::ControlPtr SingleChildLayout::GetShared() {
    const ChildList list = PlacedChildren();
    return list.empty() ? ControlPtr() : list.front();
}

void SingleChildLayout::PlaceKeeping(int t, int l, int w, int h, bool keepWidth, bool keepHeight) {
    TakePosition(t, l);
    const ControlPtr child = GetShared();
    if (!child) return;
    // With keepWidth, a child that prefers 120 x 20 and is offered 300 x 40 is given 120 x 40. Its
    // size is read back afterwards, because its own SetBounds may settle on another one.
    child->SetBounds(t, l, keepWidth ? child->GetWidth() : w, keepHeight ? child->GetHeight() : h);
    TakeSize(child->width, child->height);
}

void SingleChildLayout::PlaceStretching(int t, int l, int w, int h, bool stretchWidth, bool stretchHeight) {
    TakePosition(t, l);
    const ControlPtr child = GetShared();
    if (!child) return;
    if (stretchWidth) child->SetWidth(w);
    if (stretchHeight) child->SetHeight(h);
    child->SetBounds(t, l, w, h);
    TakeSize(child->width, child->height);
}

FixedWidthLayout::FixedWidthLayout(const ControlPtr& child) : SingleChildLayout("FixedWidthLayout", child) {}

void FixedWidthLayout::SetBounds(int t, int l, int w, int h) { PlaceKeeping(t, l, w, h, true, false); }

// Does nothing, so that a stretch layout around this one, which calls SetWidth before SetBounds,
// cannot override the child's preferred width.
void FixedWidthLayout::SetWidth(int) {}

FixedHeightLayout::FixedHeightLayout(const ControlPtr& child) : SingleChildLayout("FixedHeightLayout", child) {}

void FixedHeightLayout::SetBounds(int t, int l, int w, int h) { PlaceKeeping(t, l, w, h, false, true); }

void FixedHeightLayout::SetHeight(int) {}

FixedSizeLayout::FixedSizeLayout(const ControlPtr& child) : SingleChildLayout("FixedSizeLayout", child) {}

void FixedSizeLayout::SetBounds(int t, int l, int w, int h) { PlaceKeeping(t, l, w, h, true, true); }

void FixedSizeLayout::SetWidth(int) {}

void FixedSizeLayout::SetHeight(int) {}

StretchHorizontalLayout::StretchHorizontalLayout(const ControlPtr& child)
    : SingleChildLayout("StretchHorizontalLayout", child) {}

void StretchHorizontalLayout::SetBounds(int t, int l, int w, int h) { PlaceStretching(t, l, w, h, true, false); }

int StretchHorizontalLayout::GetWidth() { return StretchedPreferredSize; }

StretchVerticalLayout::StretchVerticalLayout(const ControlPtr& child)
    : SingleChildLayout("StretchVerticalLayout", child) {}

void StretchVerticalLayout::SetBounds(int t, int l, int w, int h) { PlaceStretching(t, l, w, h, false, true); }

int StretchVerticalLayout::GetHeight() { return StretchedPreferredSize; }

StretchFullLayout::StretchFullLayout(const ControlPtr& child) : SingleChildLayout("StretchFullLayout", child) {}

void StretchFullLayout::SetBounds(int t, int l, int w, int h) { PlaceStretching(t, l, w, h, true, true); }

int StretchFullLayout::GetWidth() { return StretchedPreferredSize; }

int StretchFullLayout::GetHeight() { return StretchedPreferredSize; }

AlignLayout::AlignLayout(int alignmentFlags, const ControlPtr& child)
    : SingleChildLayout("AlignLayout", child), alignment(alignmentFlags) {}

int AlignLayout::GetWidth() { return SumChildWidths(); }

int AlignLayout::GetHeight() { return SumChildHeights(); }

void AlignLayout::SetBounds(int t, int l, int w, int h) {
    TakeBounds(t, l, w, h);
    // Read once, so a change of the atomic during the pass cannot mix two alignments.
    const int flags = alignment;
    // The far side wins over the middle when both are set.
    int y = t;
    // In a cell at t = 10 with h = 100, a child 20 high goes to y = 50 when centred and to y = 90
    // with Bottom. A child higher than the cell starts above t.
    if (flags & CenterVertical) y = t + (h - SumChildHeights()) / 2;
    if (flags & Bottom) y = t + h - SumChildHeights();
    int x = l;
    if (flags & CenterHorizontal) x = l + (w - SumChildWidths()) / 2;
    if (flags & Right) x = l + w - SumChildWidths();

    const ControlPtr child = GetShared();
    if (!child) return;
    child->SetBounds(y, x, w, h);
    // Top and Left move nothing, since y and x already start there; they only make the layout keep
    // the cell's size here. The child's size is read after its SetBounds, so it is the final one.
    if (!(flags & (Top | Bottom | CenterVertical))) Control::SetHeight(child->height);
    if (!(flags & (Left | Right | CenterHorizontal))) Control::SetWidth(child->width);
}
