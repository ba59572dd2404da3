// The text box's input: the key table (main thread), clicks and drags that
// place the caret (mouse input thread), the focus a disabled box gives up,
// and the two signals.
#include "gui/controls/TreeState.h"
#include "gui/widgets/TextBox.h"
#include "platform/input/Cursors.h"
#include "platform/input/VirtualKeys.h"

namespace {

constexpr int kKeyDown = 256;

}  // namespace

bool TextBox::OnKey(int key) {
    switch (key) {
        case 1:  // Ctrl+A
            SelectAll();
            return true;
        case 3:  // Ctrl+C
            Copy();
            return true;
        case 8:
            Backspace();
            FireEdit();
            return true;
        case 9:  // Tab inserts nothing
            ClearSelection();
            return true;
        case 10:
        case 13:
            // A single-line box reports Enter through the edit signal with
            // its text unchanged.
            if (multiLine) InsertNewLine();
            FireEdit();
            return true;
        case 22:  // Ctrl+V
            Paste();
            return true;
        case 24:  // Ctrl+X
            Cut();
            return true;
        case 25:  // Ctrl+Y
            Redo();
            return true;
        case 26:  // Ctrl+Z
            Undo();
            return true;
        case 27:  // Escape
            return true;
        case kKeyDown + platform::VK_END:
            CaretEnd();
            return true;
        case kKeyDown + platform::VK_HOME:
            CaretHome();
            return true;
        case kKeyDown + platform::VK_LEFT:
            WordLeft();
            return true;
        case kKeyDown + platform::VK_UP:
            CaretUp();
            return true;
        case kKeyDown + platform::VK_RIGHT:
            WordRight();
            return true;
        case kKeyDown + platform::VK_DOWN:
            CaretDown();
            return true;
        case kKeyDown + platform::VK_DELETE:
            DeleteForward();
            FireEdit();
            return true;
        default:
            break;
    }
    if (key < 0 || key > 255) return false;
    if (filter && !filter(key)) return false;
    InsertText(String(1, char(key)));
    FireEdit();
    return true;
}

void TextBox::SetBounds(int topValue, int leftValue, int widthValue, int heightValue) {
    SetPosition(topValue, leftValue);
    SetWidth(widthValue);
    if (multiLine) SetHeight(heightValue);
}

void TextBox::OnUpdate() {
    if (disabled && GetFocused().get() == this) ClearFocus();
}

void TextBox::OnMouseMove(MouseEventArgs& e) {
    if (disabled || e.consumed) {
        platform::SetMouseCursor(0);
        return;
    }
    platform::SetMouseCursor(1);
    e.consumed = true;
}

void TextBox::OnLeftClick(MouseEventArgs& e) {
    if (disabled || e.consumed) return;
    Focus();
    {
        std::lock_guard hold(editLock_);
        PlaceCaretAt(e);
        AnchorUnlessShift();
    }
    e.consumed = true;
    FireClick();
}

void TextBox::OnLeftDrag(MouseEventArgs& e) {
    if (disabled || e.consumed) return;
    Focus();
    // The stored start is consumed by its click, so only the first event of
    // a drag puts caret and anchor where the drag began.
    OnLeftClick(dragStartEvent);
    {
        std::lock_guard hold(editLock_);
        PlaceCaretAt(e);
    }
    e.consumed = true;
    FireClick();
}

void TextBox::PlaceCaretAt(const MouseEventArgs& e) {
    if (!font) return;
    const int x = int(e.x - left - leftMargin);
    const int y = int(e.y - top + topMargin);
    caret = font->GetIndexAtPoint(x, y, lines_);
}

void TextBox::FireEdit() {
    if (signalEdits) edit(SharedAs<TextBox>(), GetText());
}

void TextBox::FireClick() { click(SharedAs<TextBox>(), GetText()); }
