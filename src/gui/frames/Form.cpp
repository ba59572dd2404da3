// The form's geometry, its zones and mouse handling, showing and toggling.
// The frame's drawing is in FormDraw.cpp.
#include "gui/frames/Form.h"

#include <algorithm>
#include <mutex>

#include "foundation/time/Clock.h"
#include "gl/textures/TextureManager.h"
#include "gl/view/Viewport.h"
#include "gui/controls/TreeState.h"
#include "platform/input/Cursors.h"

namespace {

std::unique_ptr<TextureHandle> Picture(int number) { return TextureManager::Instance().GetResource(number); }

// Rounds a positive width up to the next multiple of four: 401 becomes 404, while 400 stays. Zero
// and negative values pass through unchanged.
int RoundUpToFour(int value) { return value > 0 && value % 4 != 0 ? (value / 4 + 1) * 4 : value; }

}  // namespace

Form::Form(String formName, int topValue, int leftValue, int widthValue, int heightValue, bool withCloseBox)
    : Control(std::move(formName), topValue, leftValue, RoundUpToFour(widthValue), heightValue),
      fillPicture(Picture(FillPicture)),
      edgePicture(Picture(EdgePicture)),
      bottomCornerPicture(Picture(BottomCornerPicture)),
      titlePicture(Picture(TitlePicture)),
      titleCornerPicture(Picture(TitleCornerPicture)),
      toggleTime_(MonotonicMilliseconds()) {
    Control::Hide();
    if (!withCloseBox) return;
    closeBox = std::make_shared<PictureButton>("CloseBox", 0, widthValue - 40, 0, 0, CloseBoxPicture,
                                               CloseBoxPressedPicture, String());
    closeBox->SetTooltip("Close the report window.");
    // The box is the form's child and goes with it; the scoped connection
    // ends the slot with the form in any case.
    closeConnection_ = closeBox->click.connect([this](std::shared_ptr<Button>) { Hide(); });
    AddChild(closeBox);
}

Form::~Form() { Control::Hide(); }

// A child that reaches past the form's rectangle still counts as part of the form.
bool Form::HitTest(const MouseEventArgs& e) { return Control::HitTest(e) || ChildHitTest(e); }

bool Form::HitTitleBar(const MouseEventArgs& e) {
    const double y = e.y - top;
    return 0 < y && y < 24;
}

bool Form::HitTopEdge(const MouseEventArgs& e) {
    const double y = e.y - top;
    return 0 < y && y < 10;
}

bool Form::HitLeftEdge(const MouseEventArgs& e) {
    const double x = e.x - left;
    return 0 < x && x < 10;
}

// Both bounds are exclusive: with a width of 400 the zone is 390 < x < 400. Only x is tested, so
// the caller has to know that the point is on the form.
bool Form::HitRightEdge(const MouseEventArgs& e) {
    const double x = e.x - left;
    return width - 10 < x && x < width;
}

bool Form::HitBottomEdge(const MouseEventArgs& e) {
    const double y = e.y - top;
    return height - 10 < y && y < height;
}

void Form::SetTitle(String title) { SetText(std::move(title)); }

void Form::SetBounds(int topValue, int leftValue, int widthValue, int heightValue) {
    if (const std::shared_ptr<Control> c = content) {
        // The GUI limit is applied last, so it wins over both the requested width and the width
        // the content needs.
        const int w = std::min(std::max(c->GetWidth() + SideMargins, widthValue), GL::ScaledCellWidth - GuiEdgeGap);
        const int h =
            std::min(std::max(c->GetHeight() + VerticalMargins, heightValue), GL::ScaledCellHeight - GuiEdgeGap);
        Control::SetBounds(topValue, leftValue, w, h);
        c->SetBounds(TopMargin, SideMargins / 2, w - SideMargins, h - VerticalMargins);
        // A content larger than the GUI makes the form larger too.
        if (c->width + SideMargins > width) Control::SetWidth(c->width + SideMargins);
        if (c->height + VerticalMargins > height) Control::SetHeight(c->height + VerticalMargins);
    } else {
        Control::SetBounds(topValue, leftValue, widthValue, heightValue);
    }
    // Placed only now, when the width is final: a form 400 wide with a box 20 wide puts it at 370,
    // leaving 10 to the right edge.
    if (closeBox) closeBox->SetLeft(GetWidth() - closeBox->GetWidth() - 10);
}

void Form::DrawTexture(const TextureHandle&) {}

void Form::DrawBackground(const Color&) {}

void Form::OnMouseEnter() { platform::SetMouseCursor(0); }

void Form::OnMouseLeave() { platform::SetMouseCursor(0); }

void Form::OnMouseMove(MouseEventArgs& e) {
    if (e.consumed) return;
    hoverArea = 0;
    // A plain move ends the drag in progress; the next drag chooses its part from the hover area
    // found here.
    activeDrag = 0;
    struct Zone {
        bool hit;
        int cursor;
        std::int32_t area;
    };
    // Corners are listed before their single edges, or they could never win. In a form of 400 by
    // 300 the point (5, 295), relative to the form, is in both the left and bottom zones and gives
    // AreaLeft | AreaBottom if the left edge is resizable.
    const bool leftEdge = HitLeftEdge(e), rightEdge = HitRightEdge(e), bottomEdge = HitBottomEdge(e);
    // The first zone that holds decides; the title bar contains the top edge.
    const Zone zones[] = {
        {(movableX || movableY) && HitTitleBar(e), 9, AreaMove},
        {resizableTop && HitTopEdge(e), 8, AreaTop},
        {resizableLeft && leftEdge && bottomEdge, 6, AreaLeft | AreaBottom},
        {resizableLeft && leftEdge, 7, AreaLeft},
        {resizableRight && rightEdge && bottomEdge, 5, AreaRight | AreaBottom},
        {resizableRight && rightEdge, 7, AreaRight},
        {resizableBottom && bottomEdge, 8, AreaBottom},
    };
    for (const Zone& zone : zones) {
        if (!zone.hit) continue;
        platform::SetMouseCursor(zone.cursor);
        hoverArea = zone.area;
        break;
    }
    e.consumed = true;
}

// A move excludes resizing, but the edge bits are handled independently, so a corner drag changes
// both dimensions in one call.
void Form::ApplyDrag(std::int32_t parts, int dx, int dy) {
    if (parts & AreaMove) {
        if (movableX) SetLeft(left + dx);
        if (movableY) SetTop(top + dy);
        return;
    }
    // Position and width change by opposite amounts to keep the right edge in place: left 100 and
    // width 200 dragged by 15 ask for 115 and 185, still ending at 300. The top edge works the
    // same way with the height.
    if (parts & AreaLeft) {
        SetLeft(left + dx);
        SetWidth(width - dx);
        Relayout();
    }
    if (parts & AreaRight) {
        SetWidth(width + dx);
        Relayout();
    }
    if (parts & AreaTop) {
        SetTop(top + dy);
        SetHeight(height - dy);
        Relayout();
    }
    if (parts & AreaBottom) {
        SetHeight(height + dy);
        Relayout();
    }
}

// Leaves part of the form to grab on each movable axis. A form 400 wide may go left to -390,
// keeping 10 columns visible; a top of -12 keeps the lower half of the 24-high title zone on
// screen.
void Form::KeepInReach() {
    if (movableX) SetLeft(std::max(10 - int(width), std::min(int(left), GL::ScaledCellWidth - 10)));
    if (movableY) SetTop(std::max(-12, std::min(int(top), GL::ScaledCellHeight - 12)));
}

void Form::OnLeftDrag(MouseEventArgs& e) {
    if (e.consumed) return;
    const int dx = int(e.dx), dy = int(e.dy);
    // The first drag event picks its parts from the hover area and records them in activeDrag;
    // later events reuse that record, so the drag keeps its parts even when the pointer leaves the
    // zone.
    if (const std::int32_t drag = activeDrag) {
        ApplyDrag(drag, dx, dy);
    } else if (const std::int32_t area = hoverArea) {
        if ((area & AreaMove) && (movableX || movableY)) {
            ApplyDrag(AreaMove, dx, dy);
            activeDrag = AreaMove;
        } else {
            const std::pair<std::int32_t, bool> edges[] = {{AreaTop, resizableTop},
                                                           {AreaLeft, resizableLeft},
                                                           {AreaRight, resizableRight},
                                                           {AreaBottom, resizableBottom}};
            // A corner's hover area can include an edge that is not resizable, since OnMouseMove
            // tests only the side's flag. Each edge is therefore checked again, and only the
            // permitted ones join the drag.
            for (const auto& [edge, resizable] : edges) {
                if (!(area & edge) || !resizable) continue;
                ApplyDrag(edge, dx, dy);
                activeDrag = activeDrag | edge;
            }
            hoverArea = 0;
        }
    }
    KeepInReach();
    e.consumed = true;
}

void Form::MoveToFrontOfRoot() {
    const std::shared_ptr<Control> root = GetLockedDocument();
    if (!root) return;
    // Under one hold of the list lock, so no reader sees the form in front
    // of a form with a higher z-order.
    std::lock_guard lock(ChildListLock);
    root->MoveToFront(GetShared());
    // Sorting after the move lets z-order overrule it: a form with a higher z-order does not end
    // up behind this one.
    root->SortChildren(CompareZOrder);
}

// DrawLock is held across both steps, so code drawing under it cannot catch the form shown but not
// yet moved forward. ChildListLock is taken inside it by MoveToFrontOfRoot; taking the two in the
// opposite order elsewhere could deadlock.
void Form::Show(bool bringToFront) {
    std::lock_guard drawing(DrawLock);
    Control::Show(bringToFront);
    if (bringToFront) MoveToFrontOfRoot();
}

void Form::OnLeftClick(MouseEventArgs& e) {
    if (e.consumed) return;
    Control::SetFocused(nullptr);
    MoveToFrontOfRoot();
    e.consumed = true;
}

void Form::CentreOnGui() {
    // Top comes first, then left. In a GUI 1000 wide a form of 400 gets left 300; a form larger
    // than the GUI gets a negative position and overhangs both sides.
    SetPosition((GL::ScaledCellHeight - GetHeight()) / 2, (GL::ScaledCellWidth - GetWidth()) / 2);
}

void Form::ToggleVisible(bool bringToFront) {
    toggleTime_ = MonotonicMilliseconds();
    SetHidden(!hidden);
    if (bringToFront) BringToFront();
    // Brings back a form left out of reach, whether it is being shown or hidden. A top of -5
    // becomes 0, although dragging allows it. Sideways the centre decides: left -300 with width
    // 400 has its centre at -100 and goes to 0, while left -100 stays.
    if (top < 0 || top + 10 >= GL::ScaledCellHeight) SetTop(0);
    const int centre = left + width / 2;
    if (centre < 0 || centre > GL::ScaledCellWidth) SetLeft(0);
}
