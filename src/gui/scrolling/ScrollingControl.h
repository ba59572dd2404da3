#pragma once
// A clipped viewport onto one content control, with a vertical and a
// horizontal scroll bar that appear when the content does not fit. The
// arrangement (both bars, one, or none) is rebuilt only when the needed
// bars change, and every such change scrolls back to the start. A bar at
// position 1 shows the far end of the content exactly at the edge of the
// visible area. Events for the content are shifted by the scroll offsets.
//
// Threads: contents are set and items added from the mouse input thread and
// from render tasks; drawing and layout run on the main thread. scrollLock
// guards the content pointer, the arrangement, the layout pass and the
// drawing, so a content is never swapped while it is drawn. Lock order:
// DrawLock, then scrollLock, then ChildListLock: every holder of
// scrollLock that lays out or draws takes DrawLock first.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "gui/controls/Control.h"
#include "gui/layouts/AutoLayout.h"
#include "gui/widgets/Slider.h"

class ScrollingControl : public Control {
public:
    // Arrangements, as scrollMode holds them.
    static constexpr std::int32_t ModeNone = 0;
    static constexpr std::int32_t ModeBothBars = 1;
    static constexpr std::int32_t ModeVerticalBar = 2;
    static constexpr std::int32_t ModeHorizontalBar = 3;
    static constexpr std::int32_t ModeNoBars = 4;
    // A wheel step moves the vertical bar by this much.
    static constexpr float WheelStep = 0.05f;

    ScrollingControl(String name, int top, int left, int width, int height);
    ~ScrollingControl() override;

    // A bar under the point, else the content's control at the scrolled
    // point, else this control when hit.
    ControlPtr GetControlAt(const MouseEventArgs& e) override;
    void Draw() override;
    void SetBounds(int top, int left, int width, int height) override;
    void OnMouseWheel(MouseEventArgs& e) override;
    // The preferred size of the arrangement; 0 before the first layout.
    int GetWidth() override;
    int GetHeight() override;
    // Into this control's frame; for a target in the content, also shifted
    // by the scroll offsets.
    MouseEventArgs ToChildEvent(MouseEventArgs e, const ControlPtr& target) override;

    // Appends to the content's children; nothing is laid out again.
    virtual void AddItem(const ControlPtr& item);

    // Replaces the content (nothing when it is the current one) and lays out.
    void SetContent(const ControlPtr& c);
    ControlPtr GetContent();
    // Both bars to position 0, firing their signals.
    void ScrollToTop();
    // The scrolled distances, whole units; 0 while a bar is hidden.
    float GetScrollX();
    float GetScrollY();

    std::atomic<std::int32_t> scrollMode{ModeNone};
    const std::shared_ptr<Slider> verticalScrollbar;
    const std::shared_ptr<Slider> horizontalScrollbar;
    const ControlPtr corner;
    std::atomic<bool> fitWidth{false};
    std::atomic<bool> fitHeight{false};
    // Whether the content's items wholly out of view are left undrawn. Only
    // for contents whose items' drawing has no effect beyond their pixels:
    // some controls record what they learn while drawing (a texture's size),
    // and an undrawn one would never learn it.
    std::atomic<bool> drawsOnlyItemsInView{false};

private:
    // Which bars the content needs in a view of the control's size.
    std::int32_t ChooseMode(const ControlPtr& c);
    // The bars and their corner around the content as the mode arranges them.
    ControlPtr MakeArrangement(std::int32_t mode, const ControlPtr& c);
    void DrawContent(const ControlPtr& c, int& visibleWidth, int& visibleHeight);
    void DrawVisibleAreaBorder(int visibleWidth, int visibleHeight);
    void DrawDisabledShade();

    std::recursive_mutex scrollLock;
    ControlPtr content;                   // guarded by scrollLock
    std::shared_ptr<AutoLayout> layout;  // guarded by scrollLock
};
