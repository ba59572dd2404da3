// Docking, auto-hide, the tab's input, detaching and docking again. The
// docked drawing is in MinimalFormDraw.cpp.
#include "gui/frames/MinimalForm.h"

#include <algorithm>
#include <cstdlib>

#include "foundation/threads/FrameDemand.h"
#include "foundation/time/Clock.h"
#include "gl/view/Viewport.h"
#include "gui/controls/TreeState.h"
#include "gui/fonts/StartupFonts.h"
#include "gui/widgets/Menu.h"

namespace {

// The tab is this much thicker than the toggle. PlaceToggle's offset of 2 is half of it, which
// centres the toggle across the tab, and the tab drawing adds the same 4, so the three must change
// together.
constexpr int TabPadding = 4;
constexpr int TitleBarHeight = 20;

}  // namespace

// The form starts docked but with no edge: the toggle is made here, yet becomes a child only in
// SetAutoHideEdge. The inside time starts at the present, so that the hide delay cannot count from
// zero.
MinimalForm::MinimalForm(String formName, int topValue, int leftValue, int widthValue, int heightValue)
    : Form(std::move(formName), topValue, leftValue, widthValue, heightValue, false),
      lastInsideTime(MonotonicMilliseconds()) {
    // Inverted: the toggle is ticked while auto-hide is off.
    autoHideBox = std::make_shared<CheckBox>("ToggleAutoHideBox", 10, 10, &autoHide_, true, false);
    minimizeBox = std::make_shared<PictureButton>("MinimizeBox", 0, 10, 0, 0, MinimizeBoxPicture,
                                                  MinimizeBoxPressedPicture, String());
    // The box is the form's child; the scoped connection ends with the form.
    dockConnection_ = minimizeBox->click.connect([this](std::shared_ptr<Button>) { Dock(); });
    AddChild(minimizeBox);
    drawBackground = true;
    backgroundColor = DockedBackground;
    resizableLeft = resizableRight = resizableTop = resizableBottom = false;
    movableX = movableY = false;
}

MinimalForm::~MinimalForm() = default;

bool MinimalForm::IsAutoHide() { return std::atomic_ref<bool>(autoHide_).load(); }

void MinimalForm::SetAutoHide(bool value) { std::atomic_ref<bool>(autoHide_).store(value); }

// Positions are relative to the form, top first, and lie outside its rectangle. With a height of
// 200 the toggle goes to top 202 at the top edge; a toggle 12 high goes to top -14 at the bottom
// edge.
void MinimalForm::PlaceToggle() {
    const int w = autoHideBox->width, h = autoHideBox->height;
    switch (std::int32_t(dockEdge)) {
        case EdgeTop:
            autoHideBox->SetPosition(height + 2, 4);
            break;
        case EdgeLeft:
            autoHideBox->SetPosition(4, width + 2);
            break;
        case EdgeBottom:
            autoHideBox->SetPosition(-h - 2, 4);
            break;
        case EdgeRight:
            autoHideBox->SetPosition(4, -w - 2);
            break;
        default:
            break;
    }
}

// The edge is stored first because PlaceToggle reads it. With EdgeNone the toggle leaves the form
// and the movable flags stay as they were.
void MinimalForm::SetAutoHideEdge(std::int32_t edge, bool slide) {
    dockEdge = edge;
    SetAutoHide(edge != EdgeNone);
    if (edge == EdgeNone) {
        RemoveChild(autoHideBox);
        return;
    }
    PlaceToggle();
    if (edge == EdgeTop || edge == EdgeBottom) {
        movableY = false;
        movableX = slide;
    } else if (edge == EdgeLeft || edge == EdgeRight) {
        movableX = false;
        movableY = slide;
    }
    // Docking again to another edge keeps the one toggle.
    if (!HasChild(autoHideBox)) AddChild(autoHideBox);
}

// The event and the form's rectangle are in the same frame, and both ends of each range count. A
// form at top 0, left 100, 200 high, with a toggle 12 high and a tab 90 long, is hit from 200 to
// 216 down and 100 to 190 across. Without an edge there is no tab to hit.
bool MinimalForm::HitTab(const MouseEventArgs& e) {
    const double x = e.x, y = e.y;
    const int t = top, l = left, w = width, h = height, length = tabLength;
    const int tw = autoHideBox->width, th = autoHideBox->height;
    switch (std::int32_t(dockEdge)) {
        case EdgeTop:
            return t + h <= y && y <= t + h + th + TabPadding && l <= x && x <= l + length;
        case EdgeLeft:
            return t <= y && y <= t + length && l + w <= x && x <= l + w + tw + TabPadding;
        case EdgeBottom:
            return t - th - TabPadding <= y && y <= t && l <= x && x <= l + length;
        case EdgeRight:
            return t <= y && y <= t + length && l - tw - TabPadding <= x && x <= l;
        default:
            return false;
    }
}

bool MinimalForm::HitTest(const MouseEventArgs& e) {
    if (detached) return Form::HitTest(e);
    return Form::HitTest(e) || HitTab(e);
}

bool MinimalForm::HitTitleBar(const MouseEventArgs& e) { return detached && Form::HitTitleBar(e); }

// Adding this to the shown position gives the hidden one that PlaceAtEdge uses. For a height of
// 200 it is -197 at the top edge and 197 at the bottom, and StartShow negates it for the way back.
int MinimalForm::HideDistance() {
    switch (std::int32_t(dockEdge)) {
        case EdgeTop:
            return Sliver - height;
        case EdgeLeft:
            return Sliver - width;
        case EdgeBottom:
            return height - Sliver;
        case EdgeRight:
            return width - Sliver;
        default:
            return 0;
    }
}

// Only a fully shown form starts to hide, so a repeated call cannot restart a running slide.
void MinimalForm::StartHide() {
    if (autoHideState != StateShown || !IsAutoHide()) return;
    slideStartTime = MonotonicMilliseconds();
    autoHideState = StateHiding;
    slideRemaining = HideDistance();
}

// Does nothing unless the form is fully hidden, so the mouse handler may call it on every move. It
// runs on either thread; a SlideStep that comes between the state and the distance still finds 0
// remaining and leaves both alone.
void MinimalForm::StartShow() {
    if (autoHideState != StateHidden) return;
    slideStartTime = MonotonicMilliseconds();
    autoHideState = StateShowing;
    slideRemaining = -HideDistance();
    Relayout();
    Show(true);
}

void MinimalForm::SlideStep() {
    const int remaining = slideRemaining;
    const int r = std::abs(remaining);
    // Not restarted during the slide: once it passes the distance left, each
    // frame covers half of that and one.
    const int t = int(MonotonicMilliseconds() - slideStartTime);
    // The step never exceeds the distance left, so the slide ends on exactly 0. With 197 left and
    // 16 ms elapsed it moves 9; with 3 left it moves 2, then 1.
    int s = std::min(t, r);
    // In the slide's first millisecond the elapsed time is still 0, and the form waits for a later
    // frame.
    if (s <= 0) return;
    if (s > 2) s = s / 2 + 1;
    if (remaining < 0) s = -s;
    if (dockEdge == EdgeTop || dockEdge == EdgeBottom)
        SetTop(top + s);
    else
        SetLeft(left + s);
    slideRemaining = remaining - s;
    if (slideRemaining == 0) autoHideState = autoHideState == StateHiding ? StateHidden : StateShown;
}

// Outside a slide the position is set anew on each docked update, so the form keeps to its edge
// when its own size or the GUI's changes. With a GUI height of 800 and a form 200 high, the bottom
// edge gives top 600 when shown and 797 when hidden.
void MinimalForm::PlaceAtEdge() {
    const std::int32_t state = autoHideState;
    if (state == StateHiding || state == StateShowing) {
        SlideStep();
        return;
    }
    const bool shown = state == StateShown;
    switch (std::int32_t(dockEdge)) {
        case EdgeTop:
            SetTop(shown ? 0 : Sliver - height);
            break;
        case EdgeLeft:
            SetLeft(shown ? 0 : Sliver - width);
            break;
        case EdgeBottom:
            SetTop(shown ? GL::ScaledCellHeight - height : GL::ScaledCellHeight - Sliver);
            break;
        case EdgeRight:
            SetLeft(shown ? GL::ScaledCellWidth - width : GL::ScaledCellWidth - Sliver);
            break;
        default:
            break;
    }
}

void MinimalForm::OnUpdate() {
    // Read once, so that the flags set below agree with each other even if the mouse thread
    // detaches or docks the form meanwhile.
    const bool isDetached = detached;
    minimizeBox->hidden = !isDetached;
    autoHideBox->hidden = isDetached;
    movableX = movableY = isDetached;
    resizableLeft = resizableRight = resizableBottom = isDetached;
    if (isDetached) {
        // Keep at least 50 units of the form on screen.
        SetTop(top <= 0 ? 0 : std::min(int(top), GL::ScaledCellHeight - 50));
        // With a width of 300, a left of -280 becomes -250, which keeps the right-hand 50 units in
        // view.
        SetLeft(left <= 50 - width ? 50 - int(width) : std::min(int(left), GL::ScaledCellWidth - 50));
        return;
    }
    if (IsAutoHide()) PlaceToggle();
    const double now = MonotonicMilliseconds();
    const ControlPtr over = GetMouseOver();
    // With no control under the mouse the form does not count as left, and the delay starts over.
    // A child under the mouse counts as inside.
    const bool outside = autoHideState == StateShown && over && over.get() != this && !Contains(over);
    // The loop draws no frames while nothing changes, so the last frame
    // that saw the pointer inside may lie long before it left: the delay
    // counts from the first frame that sees it outside.
    if (!outside || !outsideSeen_) lastInsideTime = now;
    // Stored after the test above, which needs the previous update's answer.
    outsideSeen_ = outside;
    // Turning auto-hide off while the form is hidden brings it back. Otherwise the delay must be
    // exceeded, not just reached, hence the extra millisecond in the request: left at 5000, the
    // form is looked at again at 6001.
    if (autoHideState == StateHidden && !IsAutoHide())
        StartShow();
    else if (outside && now - lastInsideTime > HideDelayMilliseconds && !Menu::IsOpen())
        StartHide();
    else if (outside)
        // The hide starts on the clock, with no event to wake the loop.
        FrameDemand::RequestAt(lastInsideTime + HideDelayMilliseconds + 1.0);
    PlaceAtEdge();
    // Asked after the step, so a slide that has just ended requests no further frame.
    if (autoHideState == StateHiding || autoHideState == StateShowing) FrameDemand::Request();
    titleWidth = DefaultFont ? DefaultFont->GetTextWidth(GetText()) : 0;
    // Measured on each docked update, so the tab follows a changed title. A title 80 wide and a
    // toggle 12 wide give a tab of 121.
    tabLength = titleWidth + autoHideBox->width + 29;
}

void MinimalForm::SetBounds(int topValue, int leftValue, int widthValue, int heightValue) {
    if (detached) {
        Form::SetBounds(topValue, leftValue, widthValue, heightValue);
        return;
    }
    if (IsAutoHide()) PlaceToggle();
    const std::shared_ptr<Control> c = content;
    if (!c) {
        Control::SetBounds(topValue, leftValue, widthValue, heightValue);
        return;
    }
    // Docked there is no title bar, so the margin is 10 on all four sides. A content that prefers
    // 180 by 90 in a requested 150 by 150 makes the form 200 by 150 and is itself given 180 by
    // 130.
    const int w = std::max(c->GetWidth() + 20, widthValue), h = std::max(c->GetHeight() + 20, heightValue);
    Control::SetBounds(topValue, leftValue, w, h);
    c->SetBounds(10, 10, w - 20, h - 20);
    // The content may have settled on a larger size than it was given; the form then grows around
    // it.
    if (c->width + 20 > width) Control::SetWidth(c->width + 20);
    if (c->height + 20 > height) Control::SetHeight(c->height + 20);
}

void MinimalForm::OnMouseMove(MouseEventArgs& e) {
    if (detached) {
        Form::OnMouseMove(e);
        return;
    }
    if (autoHideState == StateHiding) {
        // The slide out is not interrupted.
        activeDrag = 0;
        e.consumed = true;
        return;
    }
    Form::OnMouseMove(e);
    StartShow();
}

void MinimalForm::OnLeftClick(MouseEventArgs& e) {
    if (!detached && !e.consumed && HitTab(e)) SetAutoHide(!IsAutoHide());
    Form::OnLeftClick(e);
}

void MinimalForm::OnLeftDrag(MouseEventArgs& e) {
    if (detached) {
        Form::OnLeftDrag(e);
        return;
    }
    if (e.consumed) return;
    const std::int32_t drag = activeDrag;
    // A drag may only begin on the tab, but once AreaTab is set it goes on when the pointer slips
    // off the tab.
    if ((drag == 0 && HitTab(e)) || drag == AreaTab) {
        if ((dockEdge == EdgeTop || dockEdge == EdgeBottom) && movableX) SetLeft(left + int(e.dx));
        if ((dockEdge == EdgeLeft || dockEdge == EdgeRight) && movableY) SetTop(top + int(e.dy));
        activeDrag = AreaTab;
    } else {
        Form::OnLeftDrag(e);
    }
    KeepInReach();
    e.consumed = true;
}

void MinimalForm::OnRightClick(MouseEventArgs& e) {
    if (detached || !allowDetach || e.consumed) return;
    const auto menu = std::make_shared<Menu>();
    // The menu item holds a shared pointer, so the form lives at least as long as the action that
    // would detach it.
    menu->AddItem("Movable", [self = SharedAs<MinimalForm>()] { self->Detach(); });
    menu->Show(true);
    e.consumed = true;
}

// The docked rectangle is saved before the height grows, so a form 200 high becomes 220 and Dock
// restores 200. The detached flag is set before the relayout because SetBounds chooses its branch
// by it.
void MinimalForm::Detach() {
    savedLeft = int(left);
    savedTop = int(top);
    savedWidth = int(width);
    savedHeight = int(height);
    savedMovableX = bool(movableX);
    savedMovableY = bool(movableY);
    SetHeight(height + TitleBarHeight);
    movableX = movableY = true;
    detached = true;
    Relayout();
}

void MinimalForm::Dock() {
    SetLeft(savedLeft);
    SetTop(savedTop);
    SetWidth(savedWidth);
    SetHeight(savedHeight);
    movableX = bool(savedMovableX);
    movableY = bool(savedMovableY);
    // With auto-hide off and the state shown, the form stays out at its edge after docking,
    // whatever slide state it had when it was detached.
    SetAutoHide(false);
    autoHideState = StateShown;
    detached = false;
    Relayout();
}
