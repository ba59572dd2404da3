/*
 * Builds the widget tree that a file form shows and adds rows to it afterwards. LayOutFileForm
 * runs once, with the buttons and the group already made, and AddTypeRow then fills that same
 * group, laying the form out again after each row. Button sizes derive from the default font's
 * line height.
 */
#include "gui/files/FileFormLayout.h"

#include "gl/view/Viewport.h"
#include "gui/fonts/StartupFonts.h"
#include "gui/layouts/ListLayouts.h"
#include "gui/layouts/CellLayouts.h"
#include "gui/layouts/SharedSpacers.h"
#include "gui/layouts/SingleChildLayouts.h"
#include "gui/widgets/CheckBox.h"

namespace filesform {
namespace {

int LineHeight() { return DefaultFont ? DefaultFont->GetLineHeight() : 0; }

// The form while its constructor runs, before a shared pointer owns it: the
// layouts only add their children to it and keep no pointer to it.
Control::ControlPtr SelfOf(Form& form) {
    Control::ControlPtr self = form.weak_from_this().lock();
    // The aliasing constructor with an empty owner gives a non-null pointer that owns nothing, so
    // letting go of it never deletes the form.
    return self ? self : Control::ControlPtr(Control::ControlPtr(), &form);
}

}  // namespace

std::shared_ptr<PictureButton> MakeButton(String name, int picture, String caption) {
    // With a line height of 20 the button is 80 by 60; without a default font it is 0 by 0, so the
    // font has to be there before the forms are made.
    const int h = LineHeight();
    return std::make_shared<PictureButton>(std::move(name), 0, 0, 4 * h, 3 * h, picture, picture,
                                           std::move(caption));
}

void LayOutFileForm(Form& form, const std::shared_ptr<Label>& description,
                    const std::shared_ptr<VerticalControlGroup>& group,
                    const std::vector<std::shared_ptr<PictureButton>>& buttons) {
    auto column = std::make_shared<VerticalLayout>();
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        // Spacers go only between buttons: three buttons get two.
        if (i > 0) column->AddChild(DefaultSpacer);
        column->AddChild(buttons[i]);
    }
    auto typesAndButtons =
        std::make_shared<RightPriorityLayout>(std::make_shared<FixedWidthLayout>(group), column, 4);
    auto layout = std::make_shared<VerticalLayout>();
    layout->AddChild(description);
    layout->AddChild(DefaultSpacer);
    layout->AddChild(typesAndButtons);
    form.content = layout;
    layout->AddToParent(SelfOf(form));
    form.Relayout();
}

void AddTypeRow(Form& form, VerticalControlGroup& group, bool* checked, const String& name,
                const String& description) {
    auto row = std::make_shared<HorizontalLayout>();
    // The flag behind `checked` must outlive the row, since the check box is handed its bare
    // address.
    row->AddChild(std::make_shared<CheckBox>("Check", 0, 0, checked));
    row->AddChild(DefaultSpacer);
    auto label = std::make_shared<Label>("Name", 0, 0, 0, name, Label::AlignLeft);
    label->SetTooltip(description);
    row->AddChild(label);
    group.AddItem(row);
    group.AddItemDirect(DefaultSpacer);
    form.Relayout();
}

}  // namespace filesform
