// The arrangement of the bars, the scroll offsets and finding the control
// under the mouse; drawing is in ScrollingControlDraw.cpp.
#include "gui/scrolling/ScrollingControl.h"

#include <algorithm>
#include <cmath>

#include "gui/controls/TreeState.h"
#include "gui/fonts/StartupFonts.h"
#include "gui/layouts/CellLayouts.h"
#include "gui/layouts/SharedSpacers.h"
#include "gui/layouts/SingleChildLayouts.h"
#include "gui/layouts/Spacer.h"

namespace {

// Without a default font this is 0, which makes the bars start with no size and drops the minimum
// size in SetBounds to nothing.
int DefaultLineHeight() { return DefaultFont ? DefaultFont->GetLineHeight() : 0; }

// A bar starts as a square one text line wide and high; the stretch layouts in MakeArrangement
// give it its length. The starting position is set with false, so no signal fires, unlike the
// resets elsewhere that pass true.
std::shared_ptr<Slider> MakeBar(const char* name, bool horizontal) {
    const int size = DefaultLineHeight();
    auto bar = std::make_shared<Slider>(name, 0, 0, size, size, horizontal);
    bar->SetPosition(0.0f, false);
    return bar;
}

// How far a bar at position p has scrolled a content of `length` in a view
// of `view` units: position 1 brings the far end exactly to the view's edge.
float ScrolledDistance(float p, int length, int view) {
    // Positions under 0.01 count as the very start. Otherwise the result is rounded down to whole
    // units: a length of 500 in a view of 200 at position 0.5 gives 150.
    if (p < 0.01f) return 0.0f;
    return std::floor(float(length - view) * p);
}

}  // namespace

ScrollingControl::ScrollingControl(String controlName, int topValue, int leftValue, int widthValue,
                                   int heightValue)
    : Control(std::move(controlName), topValue, leftValue, widthValue, heightValue),
      verticalScrollbar(MakeBar("VerticalScrollbar", false)),
      horizontalScrollbar(MakeBar("HorizontalScrollbar", true)),
      corner(std::make_shared<Spacer<20, 20>>("Corner")) {
    clip = true;
    drawBorder = true;
}

ScrollingControl::~ScrollingControl() = default;

void ScrollingControl::SetContent(const ControlPtr& c) {
    // The pass below takes DrawLock; taking it before scrollLock keeps the
    // order a draw in progress holds them in.
    std::lock_guard drawing(DrawLock);
    std::lock_guard scrolling(scrollLock);
    // Setting the same content again leaves the children and the scroll position untouched.
    if (c == content) return;
    ClearChildren();
    content = c;
    if (!c) return;
    AddChild(c);
    AddChild(verticalScrollbar);
    AddChild(horizontalScrollbar);
    c->Show(false);
    Relayout();
}

Control::ControlPtr ScrollingControl::GetContent() {
    std::lock_guard scrolling(scrollLock);
    return content;
}

void ScrollingControl::AddItem(const ControlPtr& item) {
    // GetContent hands out its own reference, so the content stays alive here even if another
    // thread replaces it, and scrollLock is not held during AddChild. NullSpacer is shared, so it
    // counts as no content and gets no items.
    const ControlPtr c = GetContent();
    if (c && c != NullSpacer) c->AddChild(item);
}

void ScrollingControl::ScrollToTop() {
    verticalScrollbar->SetPosition(0.0f, true);
    horizontalScrollbar->SetPosition(0.0f, true);
}

float ScrollingControl::GetScrollX() {
    std::lock_guard scrolling(scrollLock);
    if (!content || horizontalScrollbar->hidden) return 0.0f;
    // A visible vertical bar covers part of the view, so its width is added to the content's. With
    // content 500 wide, a view of 200 and a bar of 20, position 1 scrolls 320; the 180 units left
    // visible then end exactly at 500.
    const int bar = verticalScrollbar->hidden ? 0 : verticalScrollbar->GetWidth();
    return ScrolledDistance(horizontalScrollbar->GetPosition(), content->width + bar, width);
}

float ScrollingControl::GetScrollY() {
    std::lock_guard scrolling(scrollLock);
    if (!content || verticalScrollbar->hidden) return 0.0f;
    // The same correction for height: content 900 high, a view of 300 and a horizontal bar of 20
    // scroll 310 at position 0.5.
    const int bar = horizontalScrollbar->hidden ? 0 : horizontalScrollbar->GetHeight();
    return ScrolledDistance(verticalScrollbar->GetPosition(), content->height + bar, height);
}

int ScrollingControl::GetWidth() {
    std::lock_guard scrolling(scrollLock);
    return layout ? layout->GetWidth() : 0;
}

int ScrollingControl::GetHeight() {
    std::lock_guard scrolling(scrollLock);
    return layout ? layout->GetHeight() : 0;
}

void ScrollingControl::SetBounds(int topValue, int leftValue, int widthValue, int heightValue) {
    std::lock_guard drawing(DrawLock);
    std::lock_guard scrolling(scrollLock);
    const ControlPtr c = content;
    if (!c) return;
    c->Show(false);
    // The content is first laid out in the space left beside both bars, shown or not, because
    // ChooseMode below reads its width and height to decide which bars are needed.
    c->SetBounds(0, 0, widthValue - verticalScrollbar->GetWidth(), heightValue - horizontalScrollbar->GetHeight());
    // The control is at least four text lines in each direction: with a line height of 16, a
    // requested width of 40 becomes 64. The fit flags are applied afterwards, so a fitted side
    // follows the content even below that minimum.
    const int least = 4 * DefaultLineHeight();
    int w = std::max(widthValue, least);
    int h = std::max(heightValue, least);
    if (fitWidth) w = c->GetWidth();
    if (fitHeight) h = c->GetHeight();
    // This has to come before ChooseMode, which compares the content with the control's own width
    // and height.
    Control::SetBounds(topValue, leftValue, w, h);

    const std::int32_t mode = ChooseMode(c);
    const bool vertical = mode == ModeBothBars || mode == ModeVerticalBar;
    const bool horizontal = mode == ModeBothBars || mode == ModeHorizontalBar;
    if (vertical)
        verticalScrollbar->Show(true);
    else
        verticalScrollbar->Hide();
    if (horizontal)
        horizontalScrollbar->Show(true);
    else
        horizontalScrollbar->Hide();
    // scrollMode starts as ModeNone, which ChooseMode never returns, so the first pass with a
    // content builds the layout that is used below without a null check.
    if (mode != scrollMode) {
        scrollMode = mode;
        verticalScrollbar->SetPosition(0.0f, true);
        horizontalScrollbar->SetPosition(0.0f, true);
        layout = std::make_shared<StretchFullLayout>(MakeArrangement(mode, c));
    }
    // The stored size is used rather than the arguments, since the minimum or a fit flag may have
    // changed it.
    layout->SetBounds(0, 0, width, height);
}

// A bar takes space from the other direction, so needing one can make the other necessary. In a
// 200 by 200 view with bars of 20, content 190 wide and 300 high gets both bars, because only 180
// units of width remain; at 170 wide it gets the vertical bar alone. Either fit flag rules out the
// arrangement with both bars, and a fitted direction never gets a bar of its own.
std::int32_t ScrollingControl::ChooseMode(const ControlPtr& c) {
    const int W = width, H = height, cw = c->width, ch = c->height;
    const int v = verticalScrollbar->GetWidth(), s = horizontalScrollbar->GetHeight();
    if (!fitWidth && !fitHeight && ((ch > H && cw > W - v) || (ch > H - s && cw > W))) return ModeBothBars;
    if (ch > H && !fitHeight) return ModeVerticalBar;
    if (cw > W && !fitWidth) return ModeHorizontalBar;
    return ModeNoBars;
}

Control::ControlPtr ScrollingControl::MakeArrangement(std::int32_t mode, const ControlPtr& c) {
    switch (mode) {
        case ModeBothBars:
            return std::make_shared<ContentLayout>(c, std::make_shared<StretchVerticalLayout>(verticalScrollbar),
                                                   std::make_shared<StretchHorizontalLayout>(horizontalScrollbar),
                                                   corner, 0);
        case ModeVerticalBar:
            return std::make_shared<RightPriorityLayout>(c, std::make_shared<StretchVerticalLayout>(verticalScrollbar),
                                                         0);
        case ModeHorizontalBar:
            return std::make_shared<BottomPriorityLayout>(
                c, std::make_shared<StretchHorizontalLayout>(horizontalScrollbar), 0);
        // With no bars the content needs no wrapper and goes straight into the stretching layout
        // made in SetBounds.
        default:
            return c;
    }
}

void ScrollingControl::OnMouseWheel(MouseEventArgs& e) {
    if (e.consumed) return;
    if (!verticalScrollbar->hidden) {
        // Only the sign of the wheel value counts, so each event moves one fixed share of the
        // scroll range: with 310 units to scroll, the first step down from the top moves 15.
        const float step = e.wheel > 0 ? -WheelStep : WheelStep;
        verticalScrollbar->SetPosition(verticalScrollbar->GetPosition() + step, true);
    }
    // The event is used up even when the vertical bar is hidden, so a scrolling control that
    // receives it afterwards returns at its first check.
    e.consumed = true;
}

MouseEventArgs ScrollingControl::ToChildEvent(MouseEventArgs e, const ControlPtr& target) {
    e.x -= left;
    e.y -= top;
    // The bars stay fixed in this control's frame, so only targets inside the content get the
    // scroll offsets. With left 10 and 100 units scrolled, x 30 becomes 20 for a bar and 120 for
    // the content.
    if (target != verticalScrollbar && target != horizontalScrollbar && Contains(target)) {
        e.x += GetScrollX();
        e.y += GetScrollY();
    }
    return e;
}

Control::ControlPtr ScrollingControl::GetControlAt(const MouseEventArgs& e) {
    if (!disabled && !hidden && HitTest(e)) {
        MouseEventArgs own = e;
        own.x -= left;
        own.y -= top;
        // Bars are tested before the offsets are added, as they do not move with the content, and
        // they win over any content lying under them.
        for (const std::shared_ptr<Slider>& bar : {horizontalScrollbar, verticalScrollbar})
            if (!bar->hidden && bar->HitTest(own)) return bar->GetControlAt(own);
        own.x += GetScrollX();
        own.y += GetScrollY();
        const ControlPtr c = GetContent();
        if (c && !c->hidden)
            if (ControlPtr found = c->GetControlAt(own)) return found;
    }
    // A disabled control skips its bars and content but still answers for itself, as does an
    // enabled one when nothing inside claims the point.
    if (!hidden && HitTest(e)) return GetShared();
    return nullptr;
}
