#include "gui/shadereditor/EditorParts.h"

#include "gui/fonts/StartupFonts.h"
#include "gui/forms/MessageBoxForm.h"
#include "gui/layouts/ListLayouts.h"
#include "gui/layouts/SharedSpacers.h"
#include "gui/layouts/SingleChildLayouts.h"
#include "gui/scrolling/ScrollingControl.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/DropDownBox.h"
#include "gui/widgets/TextBox.h"

namespace {

constexpr int DropdownWidth = 300;

}  // namespace

EditorParts MakeEditorParts(int formWidth, int formHeight, int textboxWidth) {
    EditorParts parts;
    parts.shaderDropdown = std::make_shared<DropDownBox>("ShaderDropdown", 0, 0, DropdownWidth);
    parts.editorTextbox = std::make_shared<TextBox>("EditorTextbox", 0, 0, textboxWidth, true);
    // Sources read best in columns; without the fixed font the box keeps
    // the default one.
    if (FixedFont) parts.editorTextbox->font = FixedFont;
    parts.scrollEditor = std::make_shared<ScrollingControl>("ScrollEditor", 0, 0, formWidth, formHeight);
    parts.scrollEditor->SetContent(parts.editorTextbox);
    parts.applyButton = std::make_shared<Button>("ApplyButton", 0, 0, "Apply");
    return parts;
}

void LayOutEditor(Control& form, std::shared_ptr<Control>& content, std::initializer_list<Control::ControlPtr> row,
                  const EditorParts& parts) {
    auto line = std::make_shared<HorizontalLayout>();
    for (const Control::ControlPtr& control : row) {
        line->AddChild(std::make_shared<FixedSizeLayout>(control));
        line->AddChild(DefaultSpacer);
    }
    line->AddChild(parts.applyButton);
    auto column = std::make_shared<VerticalLayout>();
    column->AddChild(line);
    column->AddChild(DefaultSpacer);
    column->AddChild(std::make_shared<StretchFullLayout>(parts.scrollEditor));
    content = column;
    // No shared pointer owns the form while it is being made; the layout
    // only hands its controls to it, so a non-owning pointer serves.
    content->AddToParent(Control::ControlPtr(Control::ControlPtr(), &form));
    form.Relayout();
}

void ShowEditorMessage(const String& caption, const String& text) {
    if (const std::shared_ptr<MessageBoxForm> box = TheMessageBoxForm) box->ShowMessage(caption, text);
}
