#include "gui/config/MatrixForm.h"

#include <atomic>

#include "gui/controls/TreeState.h"
#include "gui/layouts/ListLayouts.h"
#include "gui/layouts/SharedSpacers.h"
#include "gui/layouts/SingleChildLayouts.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/TextBox.h"

namespace {

// Shared by every matrix form, as the refresh rhythm is.
std::atomic<unsigned> UpdateCount{0};

String BoxName(int column, int row) {
    return "Boxes[" + String(column) + "][" + String(row) + "]";
}

// A field's value: a text that reads as a number parsed from its first
// character (0 when that fails, as for a leading blank), else 0.
double FieldValue(const String& text) { return text.IsNumber() ? text.ToDouble() : 0.0; }

}  // namespace

MatrixForm::MatrixForm(String formName, int topValue, int leftValue)
    : Form(std::move(formName), topValue, leftValue, 0, 0, false) {
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            boxes[c][r] = std::make_shared<TextBox>(BoxName(c, r), 0, 0, FieldWidth, false);
            // The form owns its fields, so the handler never outlives it.
            boxes[c][r]->edit.connect([this](std::shared_ptr<TextBox>, String) { ApplyBoxes(); });
        }
    }
    buttonIdentity = std::make_shared<Button>("ButtonIdentity", 0, 0, "Identity");
    LayOut();
    Relayout();
}

MatrixForm::~MatrixForm() = default;

void MatrixForm::LayOut() {
    auto column = std::make_shared<VerticalLayout>();
    column->AddChild(buttonIdentity);
    column->AddChild(DefaultSpacer);
    for (int r = 0; r < 4; ++r) {
        auto row = std::make_shared<HorizontalLayout>();
        for (int c = 0; c < 4; ++c) {
            // A row offers each field all the length left; fixed, each keeps
            // its own width.
            row->AddChild(std::make_shared<FixedSizeLayout>(boxes[c][r]));
            row->AddChild(DefaultSpacer);
        }
        column->AddChild(row);
        column->AddChild(DefaultSpacer);
    }
    content = column;
    // No shared pointer owns the form yet; the layout only hands its
    // controls to it and keeps no pointer to it, so a non-owning one serves.
    content->AddToParent(ControlPtr(ControlPtr(), this));
}

void MatrixForm::OnUpdate() {
    if (++UpdateCount % RefreshInterval == 0) RefreshBoxes();
}

void MatrixForm::RefreshBoxes() {
    // Setting a field's text takes DrawLock; taking it first keeps one lock
    // order with the drawing.
    std::lock_guard drawing(DrawLock);
    std::lock_guard hold(exchangeLock_);
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            if (doubles_) boxes[c][r]->SetText(String(doubles_[4 * c + r]));
            if (floats_) boxes[c][r]->SetText(String(floats_[4 * c + r]));
        }
    }
}

void MatrixForm::ApplyBoxes() {
    std::lock_guard hold(exchangeLock_);
    if (!doubles_ && !floats_) return;
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            const double value = FieldValue(boxes[c][r]->GetText());
            if (doubles_) doubles_[4 * c + r] = value;
            if (floats_) floats_[4 * c + r] = float(value);
        }
    }
}

void MatrixForm::Bind(double* doubles, float* floats) {
    std::lock_guard hold(exchangeLock_);
    doubles_ = doubles;
    floats_ = floats;
}
