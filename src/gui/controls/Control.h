#pragma once
// The base of every 2D control, form, layout and of the window's GUI root:
// a named rectangle in its parent's frame (GUI units, y down), its children
// (the front child is the topmost), drawing flags and colours, and a tooltip.
//
// Threads: the tree is drawn and updated on the main thread; OnMouseEvent
// and the handlers it calls run on the mouse input thread, which has no GL
// context, so nothing reachable from them may call GL (a debug build checks
// the drawing helpers). Fields that handlers change and drawing reads are
// atomics; the tooltip and the text have locks of their own. The lock order
// of TreeState.h holds throughout.
//
// Controls are made with make-shared: an operation that needs the shared
// self throws std::bad_weak_ptr on a control no shared pointer owns.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include <boost/noncopyable.hpp>

#include "foundation/text/Color.h"
#include "foundation/text/String.h"
#include "gl/window/MouseEventArgs.h"
#include "gui/controls/GuiColors.h"
#include "gui/controls/UseChildren.h"

class Menu;
class TextureHandle;

class Control : public UseChildren<Control>,
                public std::enable_shared_from_this<Control>,
                private boost::noncopyable {
public:
    using ControlPtr = std::shared_ptr<Control>;
    using Chain = std::vector<ControlPtr>;

    explicit Control(String name);
    Control(String name, int top, int left, int width, int height);

    // The virtual operations, in the order every subclass keeps.
    virtual ~Control();
    virtual ControlPtr GetShared();
    // Empties the subtree: each child's subtree first, then this list.
    virtual void ClearChildren();
    virtual void AddToParent(const ControlPtr& parent);
    // The deepest visible control under the point (this control's parent
    // frame), or empty.
    virtual ControlPtr GetControlAt(const MouseEventArgs& e);
    virtual void Update();
    virtual void Draw();
    virtual bool IsMouseOver();
    virtual bool HitTest(const MouseEventArgs& e);
    virtual bool IsExpanded();
    virtual bool ChildHitTest(const MouseEventArgs& e);
    virtual bool Contains(const ControlPtr& control);
    virtual void PreviewMouseEvent(MouseEventArgs& e);
    virtual void OnMouseEvent(MouseEventArgs& e);
    virtual void BringToFront();
    virtual void Relayout();
    virtual void SetBounds(int top, int left, int width, int height);
    virtual void OnUpdate();
    virtual void OnDraw();
    virtual void OnDrawOverlay();
    virtual void DrawBorder(const Color& color);
    virtual void DrawTexture(const TextureHandle& texture);
    virtual void DrawBackground(const Color& color);
    virtual void OnMouseEnter();
    virtual void OnMouseLeave();
    virtual void OnMouseMove(MouseEventArgs& e);
    virtual void OnLeftClick(MouseEventArgs& e);
    virtual void OnRightClick(MouseEventArgs& e);
    virtual void OnMiddleClick(MouseEventArgs& e);
    virtual void OnLeftDrag(MouseEventArgs& e);
    virtual void OnRightDrag(MouseEventArgs& e);
    virtual void OnMiddleDrag(MouseEventArgs& e);
    virtual void OnMouseWheel(MouseEventArgs& e);
    // A character code, or a virtual-key code plus 256.
    virtual bool OnKey(int key);
    virtual int GetRight();
    virtual int GetBottom();
    virtual void PerformClick();
    virtual void SetHidden(bool hide);
    virtual void Hide();
    virtual void Show(bool bringToFront);
    virtual bool IsHidden();
    virtual void Disable();
    virtual void Enable();
    virtual void SetTop(int value);
    virtual void SetLeft(int value);
    virtual void SetWidth(int value);
    virtual void SetHeight(int value);
    virtual int GetTop();
    virtual int GetLeft();
    virtual int GetWidth();
    virtual int GetHeight();
    // The event in this control's frame, for a child (or the target below).
    virtual MouseEventArgs ToChildEvent(MouseEventArgs e, const ControlPtr& target);
    // "Doc.VolumeForm.ButtonOK": names from this control down to the
    // target; empty when the target is not below.
    virtual String GetPathTo(const ControlPtr& target);
    // "(left x top, width x height)".
    virtual String GetBoundsText();
    virtual void Focus();
    virtual void ClearFocus();
    virtual void SetTooltip(String tooltip);
    virtual String GetTooltip();
    virtual int GetTooltipDelay();
    virtual bool ShowsTooltipWhilePressed();

    // Direct children, under ChildListLock.
    void AddChild(const ControlPtr& child);
    void RemoveChild(const ControlPtr& child);
    bool HasChild(const ControlPtr& child) const;

    ControlPtr SharedFromThis() { return shared_from_this(); }
    // Empty when this control is not a T.
    template <typename T>
    std::shared_ptr<T> SharedAs() {
        return std::dynamic_pointer_cast<T>(shared_from_this());
    }

    String GetText() const;
    void SetText(String value);
    // SetTop, then SetLeft.
    void SetPosition(int topValue, int leftValue);

    static ControlPtr GetMouseOver();
    // Leaves the old control, stamps the hover time and enters the new one;
    // nothing when the control is the current one already.
    static void SetMouseOver(const ControlPtr& control);
    static ControlPtr GetFocused();
    static void SetFocused(const ControlPtr& control);

    // For a stable sort: higher z-order keys in front.
    static bool CompareZOrder(const ControlPtr& a, const ControlPtr& b);
    // [target, parent, ..., root] into an empty list; empty when the target
    // is not below the root.
    static void GetAncestors(const ControlPtr& root, const ControlPtr& target, Chain& chain);
    // The event translated down the chain into the target's parent frame.
    static MouseEventArgs ToDescendantEvent(MouseEventArgs e, const Chain& chain, const ControlPtr& target);

    // Window position in GUI units through the document; 0 without one. The
    // inverted forms count from the bottom, as GL window coordinates do.
    static int GetAbsoluteLeft(const ControlPtr& control);
    static int GetAbsoluteTopInverted(const ControlPtr& control);
    static int GetAbsoluteBottomInverted(const ControlPtr& control);

    String name;  // set before the control is shared
    std::atomic<std::int32_t> top{0};
    std::atomic<std::int32_t> left{0};
    std::atomic<std::int32_t> width{0};   // never negative
    std::atomic<std::int32_t> height{0};  // never negative
    std::atomic<bool> hidden{false};
    std::atomic<bool> disabled{false};
    std::atomic<bool> alwaysHit{false};
    std::atomic<bool> clip{false};
    std::atomic<bool> drawBeforeChildren{true};
    std::atomic<bool> drawBackground{false};
    std::atomic<Color> backgroundColor{Color()};
    std::atomic<bool> drawBorder{false};
    std::atomic<Color> borderColor{DefaultBorderColor};
    std::atomic<Color> foregroundColor{DefaultForegroundColor};
    std::atomic<Color> highlightColor{DefaultHighlightColor};
    // The event a drag began with; the mouse input thread's alone.
    MouseEventArgs dragStartEvent;
    std::shared_ptr<Menu> contextMenu;
    std::atomic<std::int32_t> zOrder{0};

protected:
    // OnMouseEvent's delivery: to this control's handlers when the mouse is
    // over it or the event hits it. A drag's first event is kept in
    // dragStartEvent only when asked.
    void DeliverMouseEvent(MouseEventArgs& e, bool keepDragStart);
    // The handler of the event's type; a release only when it hits.
    void DispatchByType(MouseEventArgs& e);

private:
    // The event in this control's own frame.
    MouseEventArgs ToOwnFrame(MouseEventArgs e) const;

    mutable std::mutex textLock;
    String text;
    mutable std::mutex tooltipLock;
    String tooltip;
};
