// Drawing the text box: its picture and border, then the text clipped to
// the box, with the caret while the box has the keyboard focus and the
// selection in the highlight colour. No scrolling: what does not fit is cut
// off at the box's edges.
#include "gl/drawing/StencilClip.h"
#include "gui/controls/StencilClipControl.h"
#include "gui/controls/TreeState.h"
#include "gui/widgets/TextBox.h"

namespace {

const Color DisabledFace(24, 24, 24, 255);
const Color DisabledText(128, 128, 128, 255);
const Color BoxBorder(0, 0, 250, 255);

}  // namespace

void TextBox::OnDraw() {
    std::lock_guard drawing(DrawLock);
    if (disabled)
        DrawBackground(DisabledFace);
    else
        DrawTexture(*background);
    // Under the mouse the border takes the highlight colour.
    DrawBorder(BoxBorder);

    GL::StencilClipGuard clipGuard;
    GL::StencilClipControlCopy(clipGuard.Active(), GetShared());
    Color colour = disabled ? DisabledText : Color(textColor);
    colour.a = GuiOpacity;
    Color selection = highlightColor;
    selection.a = GuiOpacity;
    const bool showCaret = GetFocused().get() == this;
    std::lock_guard hold(editLock_);
    if (!font) return;
    const std::int32_t lineHeight = font->GetLineHeight();
    if (multiLine) {
        const std::int32_t lastLine = lineHeight > 0 ? std::int32_t(float(GetHeight()) / float(lineHeight)) : 0;
        if (caret == anchor)
            font->DrawLinesWithCaret(colour, leftMargin, topMargin, lines_, caret, showCaret, 0, lastLine);
        else
            font->DrawLinesWithSelection(colour, leftMargin, topMargin, lines_, anchor, caret, selection, showCaret,
                                         lastLine);
    } else {
        font->DrawTextWithSelection(colour, leftMargin, GetHeight() / 2 - lineHeight / 2, lines_.front(), anchor,
                                    caret, selection, showCaret);
    }
}
