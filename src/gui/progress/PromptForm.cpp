#include "gui/progress/PromptForm.h"
#include "gui/controls/ZOrderBands.h"

#include <memory>

#include "gl/view/Viewport.h"
#include "gui/layouts/CellLayouts.h"
#include "gui/layouts/ListLayouts.h"
#include "gui/layouts/SharedSpacers.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/Label.h"

namespace {

constexpr int CaptionWidth = 600;
constexpr int ColumnGap = 4;

// An empty callback would throw on the mouse input thread.
void Answer(const PromptForm::Callback& callback, const String& answer) {
    if (callback) callback(answer);
}

}  // namespace

PromptForm::PromptForm(String formName, Callback callback, String caption, String, std::vector<String> answers)
    : Form(std::move(formName), 0, 0, 0, 0, false), callback_(std::move(callback)) {
    zOrder = StandardFormZOrder;
    const auto captionLabel =
        std::make_shared<Label>("LabelCaption", 0, 0, CaptionWidth, std::move(caption), Label::AlignLeft);
    const auto column = std::make_shared<VerticalLayout>();
    for (std::size_t i = 0; i < answers.size(); ++i) {
        const auto button = std::make_shared<Button>("Button_" + String(int(i)), 0, 0, answers[i]);
        // The handler keeps its own copies, so a click still answers after
        // the form is gone while the button lives on.
        button->click.connect([call = callback_, answer = answers[i]](std::shared_ptr<Button>) {
            Answer(call, answer);
        });
        column->AddChild(button);
        column->AddChild(GetDoubleSpacer());
    }
    content = std::make_shared<RightPriorityLayout>(captionLabel, column, ColumnGap);
    // No shared pointer owns the form yet; the layout only adds its children
    // to it and keeps no pointer, so a non-owning one serves.
    content->AddToParent(ControlPtr(ControlPtr(), this));
    Relayout();
    CentreOnGui();
}

void PromptForm::InvokeCallback(const String& answer) { Answer(callback_, answer); }
