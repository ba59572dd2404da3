/*
 * Paints a bevelled face as a filled background with line strips along its edges, and places a
 * caption in a w x h area. Strips and caption are worked out in the control's own frame, and
 * DrawOrigin() is added only at the last step. GuiOpacity replaces the alpha of every line and
 * caption colour.
 */
#include "gui/widgets/ButtonLook.h"

#include <GL/glew.h>

#include "gui/controls/Control.h"
#include "gui/controls/DrawOrigin.h"
#include "gui/controls/TreeState.h"
#include "gui/fonts/StartupFonts.h"

namespace {

void UseColour(Color c) { glColor4ub(c.r, c.g, c.b, GuiOpacity); }

// Three points in the drawn control's frame, placed at the draw origin.
void Strip(int x0, int y0, int x1, int y1, int x2, int y2) {
    const DrawOffset o = DrawOrigin();
    glBegin(GL_LINE_STRIP);
    glVertex2i(o.x + x0, o.y + y0);
    glVertex2i(o.x + x1, o.y + y1);
    glVertex2i(o.x + x2, o.y + y2);
    glEnd();
}

}  // namespace

void CaptionPlacement::DrawCaption(const String& caption, Color colour, int w, int h) const {
    if (caption.empty() || !DefaultFont) return;
    const std::int32_t captionWidth = DefaultFont->GetTextWidth(caption);
    const std::int32_t lineHeight = DefaultFont->GetLineHeight();
    // Read once into a local, so both axes are placed by the same flags even if another thread
    // stores new ones meanwhile.
    const std::int32_t flags = placement;
    std::int32_t x = 0, y = 0;
    // The halves are cut separately: w 100 and a 41 wide caption give 50 - 20 = 30. A centred
    // caption wider than the control starts at a negative x, and with no horizontal flag x stays
    // 0.
    if (flags & PlaceLeft)
        x = leftOffset;
    else if (flags & PlaceRight)
        x = w - rightOffset - captionWidth;
    else if (flags & PlaceCentreX)
        x = w / 2 - captionWidth / 2;
    if (flags & PlaceTop)
        y = topOffset;
    else if (flags & PlaceBottom)
        y = h - lineHeight - bottomOffset;
    else if (flags & PlaceCentreY)
        y = h / 2 - lineHeight / 2;
    colour.a = GuiOpacity;
    const DrawOffset o = DrawOrigin();
    DefaultFont->DrawText(colour, o.x + x, o.y + y, caption);
}

namespace ButtonLook {

void DrawRaised(Control& control) {
    const int w = control.GetWidth(), h = control.GetHeight();
    control.DrawBackground(control.disabled ? FaceDisabled : FaceReleased);
    glLineWidth(1.0f);
    UseColour(BevelLight);
    Strip(w, 0, 0, 0, 0, h);
    UseColour(BevelDark);
    Strip(0, h, w, h, w, 0);
    Strip(1, h - 1, w - 1, h - 1, w - 1, 1);
}

void DrawPressed(Control& control) {
    const int w = control.GetWidth(), h = control.GetHeight();
    control.DrawBackground(control.disabled ? FaceDisabled : FacePressed);
    glLineWidth(1.0f);
    UseColour(BevelLight);
    Strip(0, h, w, h, w, 0);
    UseColour(BevelDark);
    Strip(w, 0, 0, 0, 0, h);
    Strip(w - 1, 1, 1, 1, 1, h - 1);
}

}  // namespace ButtonLook
