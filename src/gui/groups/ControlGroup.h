#pragma once
// Containers that keep a list of items and arrange them with a layout of
// their kind: a column, a row, or rows that wrap. The group takes the size
// of its items at every layout pass, so it grows and shrinks with them, and
// it can keep them ordered by a sort function applied at each pass.
//
// An item enters the layout as itself (direct) or wrapped in a stretch
// layout that makes it span the group. AddItem lets an item that is a
// layout add its own children to the group; AddItemDirect adds the item
// itself. Both lay the group out again, so adding n items one by one costs
// n passes: AddItems adds a batch with one pass at the end.
//
// Threads: items are added from the mouse input thread and from render
// tasks, drawing runs on the main thread. groupLock guards the sort
// function and the sorting step of a pass; it is released before the
// layout runs. Lock order: DrawLock (Relayout), groupLock, ChildListLock.
#include <memory>
#include <mutex>
#include <vector>

#include "gui/controls/Control.h"
#include "gui/layouts/AutoLayout.h"

class ControlGroup : public Control {
public:
    // True when a comes before b; a strict order.
    using SortFunction = bool (*)(const ControlPtr& a, const ControlPtr& b);

    ~ControlGroup() override;

    // Empties the layout (and each item's own children), then the group,
    // then lays the group out again.
    void ClearChildren() override;
    // The layout's preferred size; 0 without a layout.
    int GetWidth() override;
    int GetHeight() override;

    virtual void AddItem(const ControlPtr& item);
    virtual void AddItemDirect(const ControlPtr& item);
    // As AddItem for each item in turn, with one layout pass at the end; the
    // final layout is the same as after adding them one by one.
    void AddItems(const std::vector<ControlPtr>& items);
    // As AddItems without the pass: for a caller that lays the group out
    // (or an ancestor that lays it out) right after, under DrawLock.
    void AppendItems(const std::vector<ControlPtr>& items);

    // Takes effect at the next layout pass; none keeps the order of addition.
    void SetSortFunction(SortFunction function);

    const std::shared_ptr<AutoLayout> layout;

protected:
    ControlGroup(String name, int top, int left, int width, int height, std::shared_ptr<AutoLayout> layout);

    // The entry of an item in the layout: the item or its stretch wrapper.
    virtual ControlPtr LayoutEntryFor(const ControlPtr& item) = 0;
    // Under groupLock: sorts the group's children and the layout's entries
    // when a sort function is set. Whether one was.
    bool SortItems();
    // Sorts the group's children only; the caller rebuilds the layout.
    bool SortGroupChildren();
    // The layout's list emptied without touching the items' own children.
    void EmptyLayoutList();

    std::recursive_mutex groupLock;

private:
    void EnterLayout(const ControlPtr& item);

    SortFunction sortFunction = nullptr;  // guarded by groupLock
};

// A column. Without directItems every item is stretched to the group's
// width; with it each keeps its width and the group is at least as wide as
// the widest. With fitToItems the group is exactly as wide as the widest.
class VerticalControlGroup : public ControlGroup {
public:
    VerticalControlGroup(String name, int top, int left, int width, int height, bool directItems);

    void SetBounds(int top, int left, int width, int height) override;

    std::atomic<bool> fitToItems{false};
    const bool directItems;

protected:
    ControlPtr LayoutEntryFor(const ControlPtr& item) override;
};

// A row; with directItems (the default) each item keeps its height and the
// group is at least as high as the highest, without it every item is
// stretched to the group's height.
class HorizontalControlGroup : public ControlGroup {
public:
    HorizontalControlGroup(String name, int top, int left, int width, int height);

    void SetBounds(int top, int left, int width, int height) override;

    std::atomic<bool> directItems{true};

protected:
    ControlPtr LayoutEntryFor(const ControlPtr& item) override;
};

// Rows that wrap at the group's width; items are never wrapped in a
// stretch layout. Its preferred size is the items' right and bottom ends.
class DynamicControlGroup : public ControlGroup {
public:
    DynamicControlGroup(String name, int top, int left, int width, int height);

    void SetBounds(int top, int left, int width, int height) override;
    int GetWidth() override;
    int GetHeight() override;

protected:
    ControlPtr LayoutEntryFor(const ControlPtr& item) override;
};
