#pragma once
// The root of the window's 2D GUI ("Doc"): every form and top-level control
// is one of its children. Before each GUI draw it runs the render task
// queue; it draws the open menu and the tooltip over the tree, finds the
// control under the mouse (a modal control and an open menu take
// precedence), delivers each mouse event to that control and its
// ancestors, keeps a stack of the children's saved visibility, makes the
// standard forms and owns the multisampled framebuffer the GUI is drawn
// into and composited from. The program makes exactly one: the document.
//
// Threads: OnMouseEvent and FindControlAt run on the mouse input thread;
// Draw, the framebuffer operations, Initialize, RenderFrameNow and the
// visibility operations on the main thread. modalControl and
// backgroundControl are set on the main thread and read on the mouse input
// thread, hence their slots.
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "gl/view/Viewport.h"
#include "gui/controls/Control.h"
#include "gui/root/ControlSlot.h"

class Framebuffer;
class MouseInputState;

class HeadControl : public Control {
public:
    using VisibilityMap = std::map<ControlPtr, bool>;

    // Covers the window (pixels at that moment), draws its background and
    // starts the mouse input thread.
    HeadControl();
    // Stops the mouse input thread.
    ~HeadControl() override;

    void Draw() override;
    // The root is hit everywhere: a click that hits no child ends at the
    // root and goes on to backgroundControl.
    bool HitTest(const MouseEventArgs& e) override;
    // e in window pixels; see HeadControlMouse.cpp.
    void OnMouseEvent(MouseEventArgs& e) override;

    // Makes the standard forms and adds them as children. Defined with the
    // standard forms (gui/forms/StandardForms.cpp), which build on the root.
    virtual void Initialize();
    // Called once at the end of the program's start-up.
    virtual void AfterStartup();
    virtual void ReservedHook();
    // Makes the GUI framebuffer when there is none or when the window's
    // size changed since, binds and clears it (unless the last frame left it
    // clear) and sets the GUI's projection and the current cell's viewport.
    // Everything drawn into it between this and DrawGuiFramebuffer goes
    // through Draw, which watches whether anything was.
    virtual void CreateGuiFramebuffer();
    // Composites the GUI framebuffer over the window's current draw buffer,
    // unless Draw drew nothing into the clear framebuffer.
    virtual void DrawGuiFramebuffer();
    // The same composite with drawOver's layers over it, as if drawOver ran
    // after DrawGuiFramebuffer. drawOver must draw only inside areas (window
    // pixels, rows counted up from the bottom). Where the composite hangs
    // on whether Draw drew anything, the part inside the areas is drawn
    // before drawOver without waiting for that answer and the rest after
    // it, so that the layers go to the rasteriser with the GUI's drawing
    // rather than after waiting for it.
    void DrawGuiFramebufferUnder(const std::vector<GL::ViewportRect>& areas, const std::function<void()>& drawOver);
    // The control that is to receive e (GUI units), given the control now
    // under the mouse.
    virtual ControlPtr FindControlAt(const ControlPtr& current, const MouseEventArgs& e);
    virtual void AfterMouseEvent(MouseEventArgs& e);
    // The miss step of OnMouseEvent: an event (GUI units) that hit no
    // control. The root's own handlers are bypassed: the event goes
    // straight to backgroundControl. A root that gates the scene's input
    // overrides it.
    virtual void DeliverMiss(MouseEventArgs& e);
    virtual void PushVisibility();
    virtual void PopVisibility();
    virtual void GetVisibility(VisibilityMap& map);
    virtual void SetVisibility(VisibilityMap& map);

    // Hides every top-level child, last to first.
    void HideAllChildren();
    // One whole frame at once on the main thread: clear, a move to the GUI
    // screen's centre, update, draw, swap. Nothing from inside a render task:
    // the frame that runs the task is the one drawn next.
    void RenderFrameNow();
    // The number of saved visibility states.
    std::size_t VisibilityDepth() const;

    // The mouse input thread, through the hooks below.
    void StartInputThread();
    void StopInputThread();

    // While set, hit testing asks only this control (a prompt that must be
    // answered first).
    ControlSlot modalControl;
    // Receives the events that hit no control.
    ControlSlot backgroundControl;

    // How the root reaches the open menu, which the menu classes own: the
    // source returns it, or empty while none is open. The default has none.
    static void SetOpenMenuSource(std::function<ControlPtr()> source);
    static ControlPtr GetOpenMenu();

    // An open list of a control inside the tree (a drop-down box's) that
    // overflows its ancestors as a menu does: while set, every mouse event
    // goes to the control (in its own parent's frame, through the chain),
    // and after the tree the draw callable draws the list in the root's
    // frame, unclipped. Held weakly; one at a time. ClearOpenList takes the
    // control's list away only while it is the one set.
    static void SetOpenList(const ControlPtr& control, std::function<void()> draw);
    static void ClearOpenList(const Control* control);
    static ControlPtr GetOpenList();
    // The open list's draw callable, if a list is open; main thread, in the
    // root's frame after the tree.
    static void DrawOpenList();

    // How the root makes the standard forms that components above it own:
    // the maker gets the GUI screen's width and height and returns the form
    // (kept in its own global), which Initialize adds as a child. `place`
    // is the form's row among the standard forms (SaveForm 0, LoadForm 1,
    // ColorForm 2, ConfigForm 3, MatrixForm 4, MessageBox 5, FBOPreviewForm
    // 6, ShaderEditorForm 7, ComputeShaderEditorForm 8, TextureViewerForm
    // 9), which Initialize follows; an empty maker removes the place.
    using StandardFormMaker = std::function<ControlPtr(int guiWidth, int guiHeight)>;
    static void RegisterStandardForm(int place, StandardFormMaker maker);
    static std::map<int, StandardFormMaker> RegisteredStandardForms();

    // What starts and stops the mouse input thread for a root; set once at
    // start-up before the root is made. Without them the root has no input
    // thread (tests deliver events themselves).
    struct InputThreadHooks {
        std::function<void(HeadControl&)> start;
        std::function<void(HeadControl&)> stop;
    };
    static void SetInputThreadHooks(InputThreadHooks hooks);
    // The hooks of the program's mouse input thread (MouseInputThread).
    static InputThreadHooks MouseInputThreadHooks();

    // The mouse input thread's work; see HeadControlInput.cpp.
    // Any thread: appends a raw message (MouseMessages.h) to the queue.
    static void QueueMouseMessage(std::uint32_t message, std::uint32_t wParam, std::int32_t lParam);
    // One step of the thread: waits up to 5 ms for a message and handles it.
    static void ProcessInput(MouseInputState& state, const std::atomic<bool>& stop);
    // The event of a raw one (position, buttons, wheel) after `previous`.
    static MouseEventArgs BuildMouseEvent(const MouseEventArgs& raw, const MouseEventArgs& previous);
    // Hands the event (window pixels) to the document, when there is one.
    static void DispatchMouseEvent(MouseInputState& state, MouseEventArgs& e);
    // Window pixels to GUI units at the GUI scale, and back.
    static MouseEventArgs ToGuiUnits(MouseEventArgs e);
    static MouseEventArgs ToWindowPixels(MouseEventArgs e);

    // The GUI framebuffer; empty before the first CreateGuiFramebuffer.
    static std::shared_ptr<Framebuffer> GetGuiFramebuffer();
    // Lets the GUI framebuffer go (the context must be current).
    static void ReleaseGuiFramebuffer();

private:
    void DrawTree();
    void DrawTooltip();

    mutable std::mutex rootLock;
    std::deque<VisibilityMap> visibilityStack;
};
