/*
 * A push button that sizes itself to its caption in the default font and raises the click signal
 * on the left button. Pressed and hover looks are worked out from the mouse at each draw, not
 * stored. Left and right drags end in the matching click handler once their button is up, and an
 * event already consumed is ignored.
 */
#include "gui/widgets/Button.h"

#include "gui/controls/TreeState.h"
#include "gui/fonts/StartupFonts.h"
#include "gui/widgets/Menu.h"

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
    // The width only grows. At line height 20 and width 80, a caption of 75 needs 85, so the width
    // becomes 95; one of 70 fits and changes nothing.
    if (GetWidth() < captionWidth + h / 2) SetWidth(captionWidth + h);
}

void Button::SetTextPlacement(std::int32_t topValue, std::int32_t leftValue, std::int32_t rightValue,
                              std::int32_t bottomValue) {
    topOffset = topValue;
    leftOffset = leftValue;
    rightOffset = rightValue;
    bottomOffset = bottomValue;
}

// The size passed in is ignored, so a layout can move the button but not stretch it.
void Button::SetBounds(int topValue, int leftValue, int, int) {
    SetPosition(topValue, leftValue);
}

bool Button::IsHeldDown() { return GetCurrentMouseEvent().leftButton && IsMouseOver(); }

void Button::OnDraw() { DrawFaceAndCaption(); }

void Button::DrawFaceAndCaption() {
    if (IsHeldDown())
        DrawPressed();
    else
        DrawNormal();
    const Color colour = disabled      ? ButtonLook::CaptionDisabled
                         : IsMouseOver() ? Color(highlightColor)
                                         : Color(foregroundColor);
    DrawCaption(GetText(), colour, GetWidth(), GetHeight());
}

void Button::DrawNormal() { ButtonLook::DrawRaised(*this); }

void Button::DrawPressed() { ButtonLook::DrawPressed(*this); }

void Button::OnLeftClick(MouseEventArgs& e) {
    if (e.consumed || disabled) return;
    // Focus is cleared before the signal, so a click handler that sets the focus keeps it.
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
    // A drag event without the left button down means it was released, which counts as the click.
    if (!e.consumed && !e.leftButton) OnLeftClick(e);
}

void Button::OnRightDrag(MouseEventArgs& e) {
    if (!e.consumed && !e.rightButton) OnRightClick(e);
}
