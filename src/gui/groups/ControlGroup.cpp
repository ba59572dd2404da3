/*
 * Groups that arrange their items in a column, in a row or freely. Each item is held twice: it
 * joins the group's own children, and an entry for it, either the item itself or a stretching
 * wrapper, joins the layout that computes positions. Adding an item fills both lists and then asks
 * for a new layout; SetBounds sorts if a sort function is set, passes the size to the layout and
 * takes back the size the layout arrived at. The two lists must therefore change together. The
 * group lock covers the sort function and its use, while a batch of additions holds the child list
 * lock.
 */
#include "gui/groups/ControlGroup.h"

#include <algorithm>

#include "gui/layouts/ListLayouts.h"
#include "gui/layouts/SingleChildLayouts.h"

// The layout may be null for clearing and for the size queries, but adding items and sorting them
// dereference it.
ControlGroup::ControlGroup(String groupName, int topValue, int leftValue, int widthValue, int heightValue,
                           std::shared_ptr<AutoLayout> groupLayout)
    : Control(std::move(groupName), topValue, leftValue, widthValue, heightValue), layout(std::move(groupLayout)) {}

ControlGroup::~ControlGroup() = default;

// Both lists are emptied, or the layout would go on placing controls that have left the group.
void ControlGroup::ClearChildren() {
    if (layout) layout->ClearChildren();
    Control::ClearChildren();
    Relayout();
}

int ControlGroup::GetWidth() { return layout ? layout->GetWidth() : 0; }

int ControlGroup::GetHeight() { return layout ? layout->GetHeight() : 0; }

void ControlGroup::EnterLayout(const ControlPtr& item) { layout->AddChild(LayoutEntryFor(item)); }

void ControlGroup::AddItem(const ControlPtr& item) {
    EnterLayout(item);
    // A layout item adds its own children to the group instead of itself.
    item->AddToParent(GetShared());
    Relayout();
}

// Unlike AddItem, this makes the item itself a child, even if it is a layout item that would
// otherwise hand over its own children.
void ControlGroup::AddItemDirect(const ControlPtr& item) {
    EnterLayout(item);
    AddChild(item);
    Relayout();
}

void ControlGroup::AddItems(const std::vector<ControlPtr>& items) {
    AppendItems(items);
    Relayout();
}

// Leaves the relayout to the caller, so AddItems lays out once for the whole batch.
void ControlGroup::AppendItems(const std::vector<ControlPtr>& items) {
    const ControlPtr self = GetShared();
    // One hold of the list lock for the batch; the adds below re-enter it.
    std::lock_guard lock(ChildListLock);
    for (const ControlPtr& item : items) {
        EnterLayout(item);
        item->AddToParent(self);
    }
}

// Only stores the function; the new order appears when SetBounds next runs.
void ControlGroup::SetSortFunction(SortFunction function) {
    std::lock_guard lock(groupLock);
    sortFunction = function;
}

bool ControlGroup::SortGroupChildren() {
    std::lock_guard lock(groupLock);
    if (!sortFunction) return false;
    SortChildren(sortFunction);
    return true;
}

// The lock is taken again inside SortGroupChildren, so it must be re-entrant. Holding it across
// both sorts keeps the function from changing between them, which would leave the two lists in
// different orders.
bool ControlGroup::SortItems() {
    std::lock_guard lock(groupLock);
    if (!SortGroupChildren()) return false;
    layout->SortChildren(sortFunction);
    return true;
}

void ControlGroup::EmptyLayoutList() {
    // The base list only: the recursive ClearChildren would also empty the
    // items' own children.
    static_cast<UseChildren<Control>&>(*layout).ClearChildren();
}

VerticalControlGroup::VerticalControlGroup(String groupName, int topValue, int leftValue, int widthValue,
                                           int heightValue, bool direct)
    : ControlGroup(std::move(groupName), topValue, leftValue, widthValue, heightValue,
                   std::make_shared<VerticalLayout>()),
      directItems(direct) {}

Control::ControlPtr VerticalControlGroup::LayoutEntryFor(const ControlPtr& item) {
    return directItems ? item : std::make_shared<StretchHorizontalLayout>(item);
}

void VerticalControlGroup::SetBounds(int topValue, int leftValue, int widthValue, int heightValue) {
    if (directItems) {
        SortItems();
    } else {
        // Held from the sort until the wrappers are rebuilt, so the order cannot be changed by
        // another sort in between. Without a sort function the existing wrappers stay.
        std::lock_guard lock(groupLock);
        // The wrappers follow the group's new order: they are made anew.
        if (SortGroupChildren()) {
            EmptyLayoutList();
            for (const ControlPtr& child : CopyChildren())
                layout->AddChild(std::make_shared<StretchHorizontalLayout>(child));
        }
    }
    Control::SetBounds(topValue, leftValue, widthValue, heightValue);
    int w = widthValue;
    if (directItems) w = std::max(w, layout->MaxChildWidth());
    // Fitting wins over the requested width and can also narrow the group. For a request of 200, a
    // widest item of 240 gives 240 with direct items; a widest item of 120 gives 120 only when
    // fitting.
    if (fitToItems) w = layout->MaxChildWidth();
    layout->SetWidth(w);
    layout->SetHeight(heightValue);
    layout->SetBounds(0, 0, w, heightValue);
    // The group takes the size the layout ended with, which may differ from the one requested.
    Control::SetWidth(layout->width);
    Control::SetHeight(layout->height);
}

HorizontalControlGroup::HorizontalControlGroup(String groupName, int topValue, int leftValue, int widthValue,
                                               int heightValue)
    : ControlGroup(std::move(groupName), topValue, leftValue, widthValue, heightValue,
                   std::make_shared<HorizontalLayout>()) {}

Control::ControlPtr HorizontalControlGroup::LayoutEntryFor(const ControlPtr& item) {
    return directItems ? item : std::make_shared<StretchVerticalLayout>(item);
}

void HorizontalControlGroup::SetBounds(int topValue, int leftValue, int widthValue, int heightValue) {
    SortItems();
    Control::SetBounds(topValue, leftValue, widthValue, heightValue);
    int h = heightValue;
    // Direct items are not wrapped for stretching, so the row is made at least as high as its
    // tallest item.
    if (directItems) h = std::max(h, layout->MaxChildHeight());
    layout->SetWidth(widthValue);
    layout->SetHeight(h);
    layout->SetBounds(0, 0, widthValue, h);
    Control::SetWidth(layout->width);
    Control::SetHeight(layout->height);
}

DynamicControlGroup::DynamicControlGroup(String groupName, int topValue, int leftValue, int widthValue,
                                         int heightValue)
    : ControlGroup(std::move(groupName), topValue, leftValue, widthValue, heightValue,
                   std::make_shared<DynamicLayout>()) {}

Control::ControlPtr DynamicControlGroup::LayoutEntryFor(const ControlPtr& item) { return item; }

// Items enter this layout unwrapped, so SortItems can apply the same function to both lists.
void DynamicControlGroup::SetBounds(int topValue, int leftValue, int widthValue, int heightValue) {
    SortItems();
    Control::SetBounds(topValue, leftValue, widthValue, heightValue);
    layout->SetWidth(widthValue);
    layout->SetHeight(heightValue);
    layout->SetBounds(0, 0, widthValue, heightValue);
    Control::SetWidth(layout->GetWidth());
    Control::SetHeight(layout->GetHeight());
}

// The size is how far the items reach from the group's origin, not the sum of their widths: an
// item at left 30 with a width of 100 gives 130.
int DynamicControlGroup::GetWidth() { return layout->MaxChildRight(); }

int DynamicControlGroup::GetHeight() { return layout->MaxChildBottom(); }
