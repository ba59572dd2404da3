#pragma once
// A structure's entry row in the report: a check box that keeps the entry
// in the report text, and the entry text, coloured after the structure.
// Hovering highlights the structure; a click selects it (its page is
// asked for), Shift+click shows or hides it on both sides, a right click
// opens the structure's menu.
//
// Threads: built on the thread that rebuilds the report (the main thread);
// events on the mouse input thread, where a change of the check box writes
// the report text to the clipboard at once; GetClipboardText on any.
#include <memory>

#include "gui/widgets/Label.h"
#include "gui/widgets/Panel.h"
#include "info/report/ClipboardBufferControl.h"

class CheckBox;
class Element;

class DiagnosticLink : public Panel, public ClipboardBufferControl {
public:
    static constexpr Color Highlight{128, 128, 255, 255};
    static constexpr Color Plain{255, 255, 255, 255};
    static constexpr Color Grey{128, 128, 128, 255};
    // The toolkit's help cursor.
    static constexpr int HelpCursor = 11;

    // The entry text and a blank; mouse events go to the row.
    class LinkLabel : public Label {
    public:
        LinkLabel(String text, int widthValue, Element* elementValue);
        void OnDraw() override;
        void OnMouseEnter() override;
        void OnMouseLeave() override;
        void OnMouseMove(MouseEventArgs& e) override;
        void OnLeftClick(MouseEventArgs& e) override;
        void OnRightClick(MouseEventArgs& e) override;
        // Light blue under the mouse; else, with a structure, light blue
        // while it is highlighted, its colour while shown (grey for opaque
        // black); white otherwise.
        Color LabelColour();

        Element* const element;
        std::weak_ptr<DiagnosticLink> row;
    };

    DiagnosticLink(String text, Element* elementValue);
    ~DiagnosticLink() override;
    // Connects the parts to the row; once, after the row is shared.
    void Initialize();

    // Keeps the top, left and width; the height is always the layout's.
    void SetBounds(int topValue, int leftValue, int widthValue, int heightValue) override;

    void OnMouseEnter() override;
    void OnMouseLeave() override;
    void OnMouseMove(MouseEventArgs& e) override;
    void OnLeftClick(MouseEventArgs& e) override;
    void OnRightClick(MouseEventArgs& e) override;
    // "\t", the trimmed text, "\r\n" while the check box is checked.
    String GetClipboardText() override;
    // The check box changed: the report form writes the clipboard again.
    void OnEnabledChanged();

    std::shared_ptr<CheckBox> checkBox;
    std::shared_ptr<LinkLabel> label;
    Element* const element;
    const String clipboardText;

private:
    const String text_;
};
