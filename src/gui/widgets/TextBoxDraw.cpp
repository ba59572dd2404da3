// Drawing the text box: its picture and border, then the text clipped to
// the box, with the caret while the box has the keyboard focus and the
// selection in the highlight colour. No scrolling: what does not fit is cut
// off at the box's edges.
#include "gl/drawing/StencilClip.h"
#include "gui/controls/DrawOrigin.h"
#include "gui/controls/StencilClipControl.h"
#include "gui/controls/TreeState.h"
#include "gui/widgets/TextBox.h"

namespace {

const Color DisabledFace(24, 24, 24, 255);
const Color DisabledText(128, 128, 128, 255);
const Color BoxBorder(0, 0, 250, 255);

}  // namespace

void TextBox::OnDraw() {
    const OwnDrawingFrame ownFrame;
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
        // The font draws no caret on an empty line, yet that is where the
        // next character goes: an empty box, or the line after a final break.
        const std::int32_t line = LineOf(caret).first;
        const std::int32_t drawnLines = lastLine == 0 ? std::int32_t(lines_.size()) : lastLine + 1;
        if (showCaret && lines_[std::size_t(line)].empty() && line < drawnLines)
            font->DrawCaret(leftMargin, topMargin + line * lineHeight);
    } else {
        const std::int32_t y = GetHeight() / 2 - lineHeight / 2;
        font->DrawTextWithSelection(colour, leftMargin, y, lines_.front(), anchor, caret, selection, showCaret);
        if (showCaret && lines_.front().empty()) font->DrawCaret(leftMargin, y);
    }
}
