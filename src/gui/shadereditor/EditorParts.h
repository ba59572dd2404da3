#pragma once
// What the two shader editors share: the chooser, the source box in its
// scrolling view, the Apply button, the rows they are laid out in, and the
// message box their failures go to.
#include <initializer_list>
#include <memory>

#include "foundation/text/String.h"
#include "gui/controls/Control.h"

class Button;
class DropDownBox;
class ScrollingControl;
class TextBox;

struct EditorParts {
    std::shared_ptr<DropDownBox> shaderDropdown;
    std::shared_ptr<TextBox> editorTextbox;
    std::shared_ptr<ScrollingControl> scrollEditor;
    std::shared_ptr<Button> applyButton;
};

// The chooser 300 wide, a multi-line box of the given width in FixedFont
// (when loaded), the scrolling view of the form's size holding the box, and
// the "Apply" button.
EditorParts MakeEditorParts(int formWidth, int formHeight, int textboxWidth);

// Lays the form out as a row of the given controls, each at its own size
// with a gap between, the Apply button last; a gap; and the scrolling view
// stretched over the rest.
void LayOutEditor(Control& form, std::shared_ptr<Control>& content, std::initializer_list<Control::ControlPtr> row,
                  const EditorParts& parts);

// Shows the program's message box, when there is one.
void ShowEditorMessage(const String& caption, const String& text);
