/*
 * Builds a form around one button and passes its click on to the callback given at construction,
 * which the form keeps as its own member.
 */
#include "capture/forms/CaptureModeForm.h"

#include <utility>

#include "gui/layouts/ListLayouts.h"
#include "gui/layouts/SingleChildLayouts.h"
#include "gui/widgets/Button.h"

CaptureModeForm::CaptureModeForm(String name, int topValue, int leftValue, int widthValue, int heightValue,
                                 std::function<void()> revert)
    : Form(std::move(name), topValue, leftValue, widthValue, heightValue, false), revert_(std::move(revert)) {
    revertButton = std::make_shared<Button>("RevertButton", 0, 0, "Revert");
    revertButton->click.connect([this](std::shared_ptr<Button>) {
        // Calling an empty std::function throws, so a form made without a callback ignores the
        // click.
        if (revert_) revert_();
    });
    auto column = std::make_shared<VerticalLayout>();
    column->AddChild(std::make_shared<FixedSizeLayout>(revertButton));
    content = column;
    // As in every form: no shared pointer owns the form yet.
    content->AddToParent(ControlPtr(ControlPtr(), this));
    Relayout();
}

CaptureModeForm::~CaptureModeForm() = default;
