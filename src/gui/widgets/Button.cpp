#include "gui/widgets/Button.h"

#include <GL/glew.h>

#include "gui/controls/TreeState.h"
#include "gui/fonts/StartupFonts.h"
#include "gui/widgets/Menu.h"

namespace {

void UseColour(Color c) { glColor4ub(c.r, c.g, c.b, GuiOpacity); }

void Strip(int x0, int y0, int x1, int y1, int x2, int y2) {
    glBegin(GL_LINE_STRIP);
    glVertex2i(x0, y0);
    glVertex2i(x1, y1);
    glVertex2i(x2, y2);
    glEnd();
}

}  // namespace

Button::Button(String name, int topValue, int leftValue, String text)
    : Control(std::move(name), topValue, leftValue, 0, 0) {
    const std::int32_t h = DefaultFont ? DefaultFont->GetLineHeight() : 0;
    Control::SetHeight(h);
    Control::SetWidth(4 * h);
    SetText(std::move(text));
}

Button::~Button() = default;

void Button::SetText(String value) {
    Control::SetText(value);
    if (!DefaultFont) return;
    const std::int32_t h = DefaultFont->GetLineHeight();
    const std::int32_t captionWidth = DefaultFont->GetTextWidth(value);
    if (GetWidth() < captionWidth + h / 2) SetWidth(captionWidth + h);
}

void Button::SetTextPlacement(std::int32_t topValue, std::int32_t leftValue, std::int32_t rightValue,
                              std::int32_t bottomValue) {
    topOffset = topValue;
    leftOffset = leftValue;
    rightOffset = rightValue;
    bottomOffset = bottomValue;
}

void Button::SetBounds(int topValue, int leftValue, int, int) {
    SetTop(topValue);
    SetLeft(leftValue);
}

bool Button::IsHeldDown() { return GetCurrentMouseEvent().leftButton && IsMouseOver(); }

void Button::OnDraw() { DrawFaceAndCaption(); }

void Button::DrawFaceAndCaption() {
    if (IsHeldDown())
        DrawPressed();
    else
        DrawNormal();
    const String caption = GetText();
    if (caption.empty() || !DefaultFont) return;
    const std::int32_t w = GetWidth(), h = GetHeight();
    const std::int32_t captionWidth = DefaultFont->GetTextWidth(caption);
    const std::int32_t lineHeight = DefaultFont->GetLineHeight();
    const std::int32_t flags = placement;
    std::int32_t x = 0, y = 0;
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
    Color colour = disabled ? CaptionDisabled : IsMouseOver() ? Color(highlightColor) : Color(foregroundColor);
    colour.a = GuiOpacity;
    DefaultFont->DrawText(colour, x, y, caption);
}

void Button::DrawNormal() {
    const int w = GetWidth(), h = GetHeight();
    DrawBackground(disabled ? FaceDisabled : FaceReleased);
    glLineWidth(1.0f);
    UseColour(BevelLight);
    Strip(w, 0, 0, 0, 0, h);
    UseColour(BevelDark);
    Strip(0, h, w, h, w, 0);
    Strip(1, h - 1, w - 1, h - 1, w - 1, 1);
}

void Button::DrawPressed() {
    const int w = GetWidth(), h = GetHeight();
    DrawBackground(disabled ? FaceDisabled : FacePressed);
    glLineWidth(1.0f);
    UseColour(BevelLight);
    Strip(0, h, w, h, w, 0);
    UseColour(BevelDark);
    Strip(w, 0, 0, 0, 0, h);
    Strip(w - 1, 1, 1, 1, 1, h - 1);
}

void Button::OnLeftClick(MouseEventArgs& e) {
    if (e.consumed || disabled) return;
    Control::SetFocused(nullptr);
    click(SharedAs<Button>());
    e.consumed = true;
}

void Button::OnRightClick(MouseEventArgs& e) {
    if (e.consumed || !contextMenu) return;
    contextMenu->Show(true);
    e.consumed = true;
}

void Button::OnLeftDrag(MouseEventArgs& e) {
    if (!e.consumed && !e.leftButton) OnLeftClick(e);
}

void Button::OnRightDrag(MouseEventArgs& e) {
    if (!e.consumed && !e.rightButton) OnRightClick(e);
}
