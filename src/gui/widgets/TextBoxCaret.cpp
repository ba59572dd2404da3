// The text box's caret keys: Home, End, the arrows and their Ctrl forms.
// Unless Shift is held, a caret movement takes the anchor along, which
// clears the selection; with Shift the selection grows.
#include <algorithm>
#include <cctype>

#include "gl/window/Keyboard.h"
#include "gui/widgets/TextBox.h"
#include "platform/input/VirtualKeys.h"

namespace {

bool CtrlHeld() { return Keyboard::IsKeyHeld(platform::VK_CONTROL); }

bool IsWordCharacter(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }

}  // namespace

void TextBox::CaretHome() {
    std::lock_guard hold(editLock_);
    if (multiLine && !wrap && !CtrlHeld())
        caret = LineStart(LineOf(caret).first, 0);
    else
        caret = 0;
    AnchorUnlessShift();
}

void TextBox::CaretEnd() {
    std::lock_guard hold(editLock_);
    const std::int32_t length = std::int32_t(Text().size());
    if (multiLine && !wrap && !CtrlHeld()) {
        const std::int32_t line = LineOf(caret).first;
        // Before the line's break; the last line has none, so its end is the
        // text's end.
        caret = line + 1 < std::int32_t(lines_.size()) ? LineStart(line + 1, 0) - 1 : length;
    } else {
        caret = length;
    }
    AnchorUnlessShift();
}

void TextBox::CaretUp() { CaretToNeighbourLine(-1); }

void TextBox::CaretDown() { CaretToNeighbourLine(+1); }

void TextBox::CaretToNeighbourLine(std::int32_t step) {
    std::lock_guard hold(editLock_);
    if (Text().empty()) {
        caret = 0;
        return;
    }
    if (multiLine && font) {
        const auto [line, column] = LineOf(caret);
        const std::int32_t target = line + step;
        if (target >= 0 && target < std::int32_t(lines_.size())) {
            const double x = font->GetPrefixWidth(lines_[std::size_t(line)], column);
            const std::string_view next = lines_[std::size_t(target)];
            std::int32_t index = font->GetIndexAtX(x, next);
            // Never past the neighbour's line break; a line without one (the
            // last) may be reached at its end.
            if (!next.empty() && next.back() == '\n') index = std::min(index, std::int32_t(next.size()) - 1);
            caret = LineStart(target, index);
        }
    }
    AnchorUnlessShift();
}

void TextBox::WordLeft() {
    std::lock_guard hold(editLock_);
    const String text = Text();
    if (text.empty()) {
        caret = 0;
    } else if (caret > 0) {
        const std::int32_t from = std::min<std::int32_t>(caret, std::int32_t(text.size()));
        if (CtrlHeld()) {
            std::int32_t stop = 0;
            for (std::int32_t i = from - 1; i >= 0; --i)
                if (!IsWordCharacter(text[std::size_t(i)])) {
                    stop = i;
                    break;
                }
            caret = stop;
        } else {
            caret = from - 1;
        }
    }
    AnchorUnlessShift();
}

void TextBox::WordRight() {
    std::lock_guard hold(editLock_);
    const String text = Text();
    const std::int32_t length = std::int32_t(text.size());
    if (text.empty()) {
        caret = 0;
    } else if (caret < length) {
        if (CtrlHeld()) {
            // Without a separator ahead the word runs to the text's end.
            std::int32_t stop = length;
            for (std::int32_t i = caret + 1; i < length; ++i)
                if (!IsWordCharacter(text[std::size_t(i)])) {
                    stop = i;
                    break;
                }
            caret = stop;
        } else {
            caret = caret + 1;
        }
    }
    AnchorUnlessShift();
}
