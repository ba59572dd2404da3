#pragma once
// A bordered container: its content is held by a layout and kept `margin`
// units from every edge. It is hit inside its rectangle and wherever one of
// its children is hit, opens its context menu on a right click (leaving the
// click to its ancestors), and takes a left drag that ends over it as a
// click. The popup menu is a panel, and so are many parts of the tool forms.
//
// Threads: the content is set once, before the panel is shared between
// threads (usually by a derived class's constructor); layout passes run
// under DrawLock (Relayout), handlers on the mouse input thread.
#include <atomic>
#include <cstdint>
#include <memory>

#include "gui/controls/Control.h"
#include "gui/layouts/AutoLayout.h"

class Panel : public Control {
public:
    static constexpr Color DefaultPanelBorder{96, 96, 96, 255};

    Panel(String name, int top, int left, int width, int height);
    ~Panel() override;

    bool HitTest(const MouseEventArgs& e) override;
    // At least the content's preferred size plus the margins; the content is
    // placed inside the margins.
    void SetBounds(int top, int left, int width, int height) override;
    // For a list row: keeps the asked top, left and width, and makes the
    // height the content's plus the margin above and below. Without a
    // content, as SetBounds.
    void SetRowBounds(int top, int left, int width, int height);
    void OnRightClick(MouseEventArgs& e) override;
    void OnLeftDrag(MouseEventArgs& e) override;
    // The content's preferred size without the margins; the panel's own size
    // without a content.
    int GetWidth() override;
    int GetHeight() override;

    // Clears the previous content's children (a new column layout the first
    // time), puts c into the layout, adds it to the panel and lays out.
    void SetContent(const ControlPtr& c);

    std::shared_ptr<AutoLayout> content;
    std::atomic<std::int32_t> margin{10};
};
