#pragma once
// The base of every layout: an invisible control that places other controls
// and reports the size it would like from theirs. A layout never becomes a
// parent in the tree: added to a parent, it adds its children there instead
// and keeps only a second list of them to place, so every placement is in
// the real parent's frame. Hiding, showing, disabling and enabling reach the
// children and leave the layout's own flags alone.
//
// GetWidth and GetHeight answer the preferred size; the `width` and `height`
// fields hold the size of the last placement. The aggregates below read the
// children through their virtual getters, so a nested layout contributes its
// preferred size.
//
// Threads: a pass runs on whichever thread calls SetBounds or Relayout (the
// main thread or the mouse input thread); Relayout holds DrawLock for it.
// Layouts take only ChildListLock, to copy their child lists, and walk the
// copies without it.
#include "gui/controls/Control.h"

class AutoLayout : public Control {
public:
    explicit AutoLayout(String name);

    void AddToParent(const ControlPtr& parent) override;
    void OnUpdate() override;
    // Seen only when a layout is itself placed in the tree.
    void OnDraw() override;
    void Hide() override;
    void Show(bool bringToFront) override;
    void Disable() override;
    void Enable() override;
    int GetWidth() override;
    int GetHeight() override;

    // Over the children's GetWidth / GetHeight (and GetLeft / GetTop for the
    // right and bottom ends); 0 without children.
    virtual int MaxChildWidth();
    virtual int MaxChildHeight();
    virtual int SumChildWidths();
    virtual int SumChildHeights();
    virtual int MaxChildRight();
    virtual int MaxChildBottom();

protected:
    // A copy of the children, taken under ChildListLock, without empty
    // entries: what every pass and every aggregate walks.
    ChildList PlacedChildren() const;

    // The layout's own rectangle, through the base setters: an override
    // that ignores SetWidth or SetHeight (the fixed layouts) still changes
    // its size here, and a negative size is stored as 0.
    void TakeBounds(int top, int left, int width, int height);
    void TakePosition(int top, int left);
    void TakeSize(int width, int height);
};

// A child's preferred size; 0 for an empty pointer.
int PreferredWidth(const Control::ControlPtr& child);
int PreferredHeight(const Control::ControlPtr& child);
