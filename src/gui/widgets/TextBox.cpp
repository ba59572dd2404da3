// The text box's text: storing, editing, the clipboard, the undo history and
// the line list the drawing and the hit tests read.
#include "gui/widgets/TextBox.h"

#include <algorithm>
#include <cctype>

#include "gl/textures/TextureManager.h"
#include "gl/window/Keyboard.h"
#include "gui/controls/TreeState.h"
#include "gui/fonts/StartupFonts.h"
#include "platform/clipboard/Clipboard.h"
#include "platform/input/VirtualKeys.h"

namespace {

std::int32_t DefaultLineHeight() { return DefaultFont ? DefaultFont->GetLineHeight() : 0; }

std::int32_t Length(const String& text) { return std::int32_t(text.size()); }

}  // namespace

TextBox::TextBox(String name, int topValue, int leftValue, int widthValue, bool multiLineValue)
    : Control(std::move(name), topValue, leftValue, widthValue, DefaultLineHeight()),
      multiLine(multiLineValue),
      background(TextureManager::Instance().GetResource(Picture)),
      filter([](int code) { return std::isprint(code); }),
      font(DefaultFont) {
    history_.reserve(100);
    // The history stays empty until the first edit, which then records the
    // empty text before it so that the edit can be undone.
    UpdateLines(String());
}

TextBox::~TextBox() = default;

void TextBox::SetText(String value) {
    std::lock_guard drawing(DrawLock);
    std::lock_guard hold(editLock_);
    StoreText(ApplyCase(std::move(value)).EraseAll("\r"));
    // Commit and UpdateLines take the edit lock again, which works only because the mutex is
    // recursive.
    Commit();
    // At the end, so that typing after a text set by the program appends.
    caret = Length(Text());
    // The explicit load is needed because one atomic cannot be assigned from another.
    anchor = caret.load();
}

String TextBox::GetText() {
    std::lock_guard hold(editLock_);
    return Text();
}

String TextBox::GetSelectedText() {
    std::lock_guard hold(editLock_);
    const String text = Text();
    if (!HasSelection()) return text;
    const auto [lo, hi] = Selection(text);
    return text.substr(std::size_t(lo), std::size_t(hi - lo));
}

void TextBox::ClearSelection() {
    std::lock_guard hold(editLock_);
    anchor = caret.load();
    Commit();
}

// Without a selection the caret stays and the character after it goes: caret 1 in "abc" leaves
// "ac". A negative caret deletes nothing, as it would become a huge index.
void TextBox::DeleteForward() {
    std::lock_guard hold(editLock_);
    if (HasSelection())
        DeleteSelection();
    else if (caret >= 0)
        StoreText(Text().RemoveCharAt(std::size_t(caret.load())));
    anchor = caret.load();
    Commit();
}

void TextBox::Backspace() {
    std::lock_guard hold(editLock_);
    if (HasSelection()) {
        DeleteSelection();
    } else if (caret > 0) {
        // The caret is a public field and may lie past the end: caret 5 in "abc" counts as 3, so
        // "c" goes and the caret becomes 2.
        const std::int32_t at = std::min<std::int32_t>(caret, Length(Text()));
        StoreText(Text().RemoveCharAt(std::size_t(at - 1)));
        caret = at - 1;
    }
    if (Text().empty()) caret = 0;
    anchor = caret.load();
    Commit();
}

void TextBox::InsertNewLine() {
    std::lock_guard hold(editLock_);
    DeleteSelection();
    // InsertText commits, so with history on an indented break makes two entries: one Undo takes
    // away the tabs, the next the break.
    InsertText("\n");
    if (multiLine && autoIndent) {
        const String text = Text();
        // The line the break was typed on begins after the break before it.
        const std::int32_t brk = caret - 1;
        // For the text "\tab" with the caret at its end, brk is 3 and no earlier break exists, so
        // lineStart is 0, one tab is counted and the caret ends at 5.
        const std::size_t previous = brk > 0 ? text.rfind('\n', std::size_t(brk - 1)) : String::npos;
        const std::size_t lineStart = previous == String::npos ? 0 : previous + 1;
        std::size_t tabs = 0;
        while (lineStart + tabs < std::size_t(brk) && text[lineStart + tabs] == '\t') ++tabs;
        if (tabs > 0) {
            StoreText(text.InsertAt(String(tabs, '\t'), std::size_t(caret.load())));
            caret += std::int32_t(tabs);
        }
    }
    anchor = caret.load();
    Commit();
}

void TextBox::SelectAll() {
    std::lock_guard hold(editLock_);
    anchor = 0;
    caret = Length(Text());
}

void TextBox::Cut() {
    String taken;
    {
        // One hold spans both calls, so no edit from another thread can come between reading the
        // selection and deleting it.
        std::lock_guard hold(editLock_);
        taken = GetSelectedText();
        DeleteForward();
    }
    SetClipboardText(taken);
}

void TextBox::Copy() { SetClipboardText(GetSelectedText()); }

void TextBox::Paste() {
    const String pasted = GetClipboardText().EraseAll("\x16");
    std::lock_guard hold(editLock_);
    DeleteSelection();
    // Taken as it is: the clipboard's text keeps its case and any character
    // the filter would refuse from the keyboard.
    StoreText(Text().InsertAt(pasted, std::size_t(std::max<std::int32_t>(caret, 0))));
    Commit();
}

void TextBox::Undo() {
    std::lock_guard hold(editLock_);
    // Index 0 is the oldest entry, with nothing before it. The entries after the index stay for
    // Redo until a Commit of changed text drops them.
    if (historyIndex_ <= 0 || historyIndex_ >= std::int32_t(history_.size())) return;
    --historyIndex_;
    StoreText(history_[std::size_t(historyIndex_)]);
    UpdateLines(Text());
    KeepCaretInText();
}

void TextBox::Redo() {
    std::lock_guard hold(editLock_);
    // An empty history stops here too, since 0 + 1 >= 0.
    if (historyIndex_ + 1 >= std::int32_t(history_.size())) return;
    ++historyIndex_;
    StoreText(history_[std::size_t(historyIndex_)]);
    UpdateLines(Text());
    KeepCaretInText();
}

void TextBox::InsertText(String value) {
    std::lock_guard hold(editLock_);
    // Leaves the caret at the selection's lower end, so the new text takes its place: "X" over
    // "bc" in "abcd" gives "aXd" with the caret at 2.
    DeleteSelection();
    value = ApplyCase(std::move(value));
    if (caret < 0) caret = 0;
    const std::int32_t at = std::min<std::int32_t>(caret, Length(Text()));
    StoreText(Text().InsertAt(value, std::size_t(at)));
    caret = at + Length(value);
    anchor = caret.load();
    Commit();
}

void TextBox::Commit() {
    std::lock_guard hold(editLock_);
    const String text = Text();
    // Text equal to the current entry records nothing, so callers may commit even when their
    // operation changed nothing.
    const bool changed =
        history_.empty() || historyIndex_ >= std::int32_t(history_.size()) || history_[std::size_t(historyIndex_)] != text;
    if (keepHistory && changed) {
        // The first record puts an empty entry before the text, which gets index 1. Later ones cut
        // off what Undo stepped back over: with four entries and index 1, two stay and the new
        // text becomes index 2.
        if (history_.empty())
            history_.emplace_back();
        else
            history_.resize(std::size_t(historyIndex_) + 1);
        history_.push_back(text);
        historyIndex_ = std::int32_t(history_.size()) - 1;
    }
    UpdateLines(text);
}

void TextBox::UpdateLines(const String& value) {
    std::lock_guard hold(editLock_);
    String copy = ApplyCase(value.EraseAll("\r"));
    Font::Lines lines;
    if (!multiLine) {
        // One character replaces one, so no position shifts.
        std::replace(copy.begin(), copy.end(), '\n', ' ');
        shown_ = std::move(copy);
        lines.emplace_back(shown_);
        lines_ = std::move(lines);
        return;
    }
    // Moved before any view is taken, because moving a short string copies its characters and
    // would leave views into copy dangling. Until lines_ is replaced at the end its views are
    // stale; the held edit lock covers that gap.
    shown_ = std::move(copy);
    const std::string_view all(shown_);
    const std::int32_t available = GetWidth() - rightMargin - leftMargin;
    std::size_t start = 0;
    while (true) {
        const std::size_t brk = all.find('\n', start);
        // end takes the break in and body leaves it out: "ab\ncd" gives "ab\n" and "cd", and a
        // text ending in a break gets an empty last line.
        const std::size_t end = brk == std::string_view::npos ? all.size() : brk + 1;
        const std::string_view body = all.substr(start, (brk == std::string_view::npos ? all.size() : brk) - start);
        Font::Lines pieces;
        if (wrap && font) pieces = font->WrapText(body, available);
        // The pieces join to the body; the break goes with the last one.
        if (pieces.empty())
            pieces.push_back(body);
        const std::string_view last = pieces.back();
        // With the break included, the line lengths add up to the whole shown text, which LineOf
        // and LineStart count on. The pointer subtraction requires the pieces from WrapText to be
        // views into body.
        pieces.back() = all.substr(std::size_t(last.data() - all.data()), end - std::size_t(last.data() - all.data()));
        lines.insert(lines.end(), pieces.begin(), pieces.end());
        if (brk == std::string_view::npos) break;
        start = end;
    }
    lines_ = std::move(lines);
}

// Takes line lengths off the position until the rest fits: for the lines "ab\n" and "cd", position
// 3 gives {1, 0} and 5 gives {1, 2}. A negative position counts as 0, and one past the text gives
// the last line's end.
std::pair<std::int32_t, std::int32_t> TextBox::LineOf(std::int32_t position) {
    std::lock_guard hold(editLock_);
    std::int32_t rest = std::max<std::int32_t>(position, 0);
    const std::int32_t count = std::int32_t(lines_.size());
    for (std::int32_t line = 0; line < count; ++line) {
        const std::string_view text = lines_[std::size_t(line)];
        const std::int32_t length = std::int32_t(text.size());
        if (rest < length) return {line, rest};
        // A line's end and the next line's start share one position. After whitespace the next
        // line wins; where wrapping cut inside a word, the caret stays at the end of the upper
        // line.
        if (rest == length) {
            const bool endsInSpace = length > 0 && std::isspace(static_cast<unsigned char>(text.back()));
            if (endsInSpace && line + 1 < count) return {line + 1, 0};
            return {line, rest};
        }
        if (line + 1 == count) return {line, length};
        rest -= length;
    }
    return {0, 0};
}

std::int32_t TextBox::LineStart(std::int32_t line, std::int32_t column) {
    std::lock_guard hold(editLock_);
    std::int32_t position = 0;
    for (std::int32_t i = 0; i < line && i < std::int32_t(lines_.size()); ++i)
        position += std::int32_t(lines_[std::size_t(i)].size());
    return position + column;
}

std::vector<String> TextBox::GetLines() {
    std::lock_guard hold(editLock_);
    return {lines_.begin(), lines_.end()};
}

std::vector<String> TextBox::GetHistory() {
    std::lock_guard hold(editLock_);
    return history_;
}

std::int32_t TextBox::GetHistoryIndex() {
    std::lock_guard hold(editLock_);
    return historyIndex_;
}

String TextBox::ApplyCase(String value) const {
    switch (std::int32_t(caseMode)) {
        case CaseLower:
            return value.ToLower();
        case CaseUpper:
            return value.ToUpper();
        default:
            return value;
    }
}

// Both ends are clamped, since caret and anchor can be set from outside: anchor 7 and caret 1 in
// "abcd" give {1, 4}.
std::pair<std::int32_t, std::int32_t> TextBox::Selection(const String& text) const {
    const std::int32_t length = Length(text);
    const std::int32_t a = std::clamp<std::int32_t>(anchor, 0, length);
    const std::int32_t c = std::clamp<std::int32_t>(caret, 0, length);
    return {std::min(a, c), std::max(a, c)};
}

// Leaves the history alone; its callers commit after their own change. With nothing selected the
// text stays, but caret and anchor are still brought inside it.
void TextBox::DeleteSelection() {
    const String text = Text();
    const auto [lo, hi] = Selection(text);
    if (hi > lo) StoreText(text.substr(0, std::size_t(lo)) + text.substr(std::size_t(hi)));
    caret = lo;
    anchor = lo;
}

void TextBox::KeepCaretInText() {
    // Undo and Redo leave caret and anchor where they were; a shorter text
    // must not leave them past its end, where the next key would edit
    // nothing or outside the text.
    const std::int32_t length = Length(Text());
    caret = std::clamp<std::int32_t>(caret, 0, length);
    anchor = std::clamp<std::int32_t>(anchor, 0, length);
}

// To be called after the caret has moved: with Shift held the anchor stays behind and the
// selection stretches, otherwise the selection ends.
void TextBox::AnchorUnlessShift() {
    if (!Keyboard::IsKeyHeld(platform::VK_SHIFT)) anchor = caret.load();
}
