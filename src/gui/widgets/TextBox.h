#pragma once
// The toolkit's editable text field, one line or several: a caret and a
// selection (the characters between the anchor and the caret), the
// clipboard, an undo history, optional forced case, a per-character filter
// and, in multi-line boxes, automatic indentation by tabs. Positions are
// byte indices into the text, which is the control's text.
//
// Keys arrive through OnKey on the main thread while the box has the
// keyboard focus: a character as its code (0-255), a key-down as its
// virtual key + 256. Shift and Ctrl are read from the key-state table.
// Clicks and drags place the caret on the mouse input thread.
//
// Threads and locks: the text, caret, anchor, history and the line list
// change under the box's edit lock. SetText and drawing take DrawLock
// before it, so never call SetText while holding ChildListLock or a lock
// that drawing takes. Signals fire after the edit lock is let go, so their
// handlers may call SetText. The clipboard is called without the edit lock:
// from another thread it waits for the main thread, which may be drawing
// this box. The flags, margins and colour are atomics others set directly;
// the font, the filter and the background are set before the box is shown.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include <boost/signals2/signal.hpp>

#include "gl/textures/TextureHandle.h"
#include "gui/controls/Control.h"
#include "gui/fonts/Font.h"

class TextBox : public Control {
public:
    using TextSignal = boost::signals2::signal<void(std::shared_ptr<TextBox>, String)>;
    // Non-zero accepts the character code.
    using CharacterFilter = std::function<int(int)>;

    static constexpr std::int32_t CaseAsTyped = 0;
    static constexpr std::int32_t CaseLower = 1;
    static constexpr std::int32_t CaseUpper = 2;
    // The built-in picture behind the text.
    static constexpr int Picture = 132;

    // The height is DefaultFont's line height.
    TextBox(String name, int topValue, int leftValue, int widthValue, bool multiLineValue);
    ~TextBox() override;

    // Moves and sets the width; the height only of a multi-line box.
    void SetBounds(int topValue, int leftValue, int widthValue, int heightValue) override;
    void OnUpdate() override;
    void OnDraw() override;
    void OnMouseMove(MouseEventArgs& e) override;
    void OnLeftClick(MouseEventArgs& e) override;
    void OnLeftDrag(MouseEventArgs& e) override;
    bool OnKey(int key) override;

    // Stores the text (case mode applied, carriage returns removed), records
    // it and puts caret and anchor at its end. Fires no signal. Any thread.
    virtual void SetText(String value);
    virtual String GetText();
    // The selected characters; the whole text when nothing is selected.
    virtual String GetSelectedText();
    virtual void CaretHome();
    virtual void CaretEnd();
    virtual void ClearSelection();
    virtual void DeleteForward();
    virtual void Backspace();
    virtual void InsertNewLine();
    virtual void CaretUp();
    virtual void CaretDown();
    virtual void WordLeft();
    virtual void WordRight();
    virtual void SelectAll();
    virtual void Cut();
    virtual void Copy();
    virtual void Paste();
    virtual void Undo();
    virtual void Redo();
    virtual void InsertText(String value);

    // Records the text in the history (when it changed) and rebuilds the
    // line list.
    void Commit();
    // Rebuilds the displayed copy of `value` and the line views into it.
    void UpdateLines(const String& value);
    // The line and column of a position; a position just after a line break
    // is the start of the next line.
    std::pair<std::int32_t, std::int32_t> LineOf(std::int32_t position);
    std::int32_t LineStart(std::int32_t line, std::int32_t column);
    // Copies of the line list and of the history, for tests.
    std::vector<String> GetLines();
    std::vector<String> GetHistory();
    std::int32_t GetHistoryIndex();

    std::atomic<std::int32_t> caret{0};
    std::atomic<std::int32_t> anchor{0};
    const bool multiLine;
    std::atomic<bool> wrap{false};
    std::atomic<std::int32_t> caseMode{CaseAsTyped};
    std::atomic<bool> autoIndent{true};
    std::atomic<bool> keepHistory{true};
    TextSignal click;
    TextSignal edit;
    std::atomic<std::int32_t> leftMargin{4};
    std::atomic<std::int32_t> rightMargin{4};
    std::atomic<std::int32_t> topMargin{2};
    std::atomic<std::int32_t> bottomMargin{2};
    std::unique_ptr<TextureHandle> background;
    std::atomic<Color> textColor{Color(255, 255, 255, 255)};
    std::atomic<bool> signalEdits{true};
    // Empty accepts every code.
    CharacterFilter filter;
    std::shared_ptr<Font> font;

private:
    // Helpers of the operations above; their callers hold the edit lock.
    String Text() const { return Control::GetText(); }
    void StoreText(const String& value) { Control::SetText(value); }
    String ApplyCase(String value) const;
    // The selection's ends, lower first, within the text.
    std::pair<std::int32_t, std::int32_t> Selection(const String& text) const;
    bool HasSelection() const { return caret != anchor; }
    void DeleteSelection();
    // Unless Shift is held, the anchor follows the caret.
    void AnchorUnlessShift();
    // Sets the caret at a point of the parent's frame.
    void PlaceCaretAt(const MouseEventArgs& e);
    // Puts caret and anchor back inside the text after it was replaced.
    void KeepCaretInText();
    void CaretToNeighbourLine(std::int32_t step);
    void FireEdit();
    void FireClick();

    std::recursive_mutex editLock_;
    std::vector<String> history_;
    std::int32_t historyIndex_ = 0;
    // The text the line views point into; replaced only together with them.
    String shown_;
    Font::Lines lines_;
};
