/*
 * Connects number boxes and buttons to the capture card in use. The constructor builds the
 * controls, fills the boxes from the card, then connects the handlers and lays everything out;
 * from then on an edit runs Apply, which sends all six boxes to the card, and a button click runs
 * Reset, which reopens the input and goes through Apply as well. The card is looked up anew on
 * each call and not kept, so after a switch to another kind of source these methods find no card
 * and do nothing.
 */
#include "capture/forms/CaptureForm.h"

#include "capture/input/CaptureRGB.h"
#include "gui/layouts/ListLayouts.h"
#include "gui/layouts/SharedSpacers.h"
#include "gui/layouts/SingleChildLayouts.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/DropDownBox.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/TextBox.h"

namespace {

constexpr int kLabelWidth = 150;
constexpr int kFieldWidth = 100;

bool IsDigit(int code) { return code >= '0' && code <= '9'; }

std::shared_ptr<Label> RightLabel(const char* name, const char* text) {
    return std::make_shared<Label>(name, 0, 0, kLabelWidth, text, Label::AlignRight);
}

// A field whose filter takes the digits, and the minus sign when `signed`.
std::shared_ptr<TextBox> NumberBox(const char* name, bool isSigned) {
    // The filter judges one character at a time, not the whole text, so a minus sign is accepted
    // wherever it is typed; the number is only formed by ToInt in Apply.
    auto box = std::make_shared<TextBox>(name, 0, 0, kFieldWidth, false);
    if (isSigned)
        box->filter = [](int code) { return IsDigit(code) || code == '-' ? 1 : 0; };
    else
        box->filter = [](int code) { return IsDigit(code) ? 1 : 0; };
    return box;
}

// The capture card in use; null without one or for another kind of source.
std::shared_ptr<CaptureRGB> Card() {
    return std::dynamic_pointer_cast<CaptureRGB>(ActiveCaptureDevice.Get());
}

}  // namespace

CaptureForm::CaptureForm(String name, int topValue, int leftValue, int widthValue, int heightValue)
    : Form(std::move(name), topValue, leftValue, widthValue, heightValue, false) {
    labelInput = RightLabel("LabelInput", "Input: ");
    input = std::make_shared<DropDownBox>("Input", 0, 0, kFieldWidth);
    labelWidth = RightLabel("LabelWidth", "Input Width: ");
    textWidth = NumberBox("TextWidth", false);
    labelHeight = RightLabel("LabelHeight", "Input Height: ");
    textHeight = NumberBox("TextHeight", false);
    buttonReset = std::make_shared<Button>("ButtonReset", 0, 0, "Reset");
    buttonPause = std::make_shared<Button>("ButtonPause", 0, 0, "Pause");
    buttonResume = std::make_shared<Button>("ButtonResume", 0, 0, "Resume");
    buttonResume->disabled = true;
    buttonScreenshot = std::make_shared<Button>("ButtonSceenshot", 0, 0, "Shot");
    labelOutputLeft = RightLabel("LabelOutputLeft", "Output Left: ");
    outputLeft = NumberBox("OutputLeft", true);
    labelOutputTop = RightLabel("LabelOutputTop", "Output Top: ");
    outputTop = NumberBox("OutputTop", true);
    labelOutputWidth = RightLabel("LabelOutputWidth", "Output Width: ");
    outputWidth = NumberBox("OutputWidth", false);
    labelOutputHeight = RightLabel("LabelOutputHeight", "Output Height: ");
    outputHeight = NumberBox("OutputHeight", false);

    Fill();
    // The form owns its controls, so the handlers never outlive it.
    for (const std::shared_ptr<TextBox>& box : {textWidth, textHeight, outputLeft, outputTop, outputWidth, outputHeight})
        box->edit.connect([this](std::shared_ptr<TextBox>, String) { Apply(); });
    for (const std::shared_ptr<Button>& button : {buttonReset, buttonPause, buttonResume, buttonScreenshot})
        button->click.connect([this](std::shared_ptr<Button>) { Reset(); });
    LayOut();
    Relayout();
}

CaptureForm::~CaptureForm() = default;

void CaptureForm::Fill() {
    // The source is fetched here and again in Card(), and may change in between, so both results
    // are tested before use.
    const std::shared_ptr<CaptureBase> device = ActiveCaptureDevice.Get();
    const std::shared_ptr<CaptureRGB> card = Card();
    if (!device || device->GetKind() != CaptureBase::KindCaptureCard || !card) return;
    // SetText fires no edit signal: filling applies nothing.
    textWidth->SetText(String(card->captureWidth.load()));
    textHeight->SetText(String(card->captureHeight.load()));
    outputWidth->SetText(String(int(card->outputWidth.load())));
    outputHeight->SetText(String(int(card->outputHeight.load())));
    outputLeft->SetText(String(int(card->left.load())));
    outputTop->SetText(String(int(card->top.load())));
}

void CaptureForm::LayOut() {
    auto column = std::make_shared<VerticalLayout>();
    // Captures the column by reference, which is enough because the rows are added before this
    // method returns.
    auto addRow = [&column](const std::shared_ptr<Control>& label, const std::shared_ptr<Control>& field) {
        auto row = std::make_shared<HorizontalLayout>();
        row->AddChild(label);
        row->AddChild(DefaultSpacer);
        row->AddChild(std::make_shared<FixedSizeLayout>(field));
        column->AddChild(row);
        column->AddChild(DefaultSpacer);
    };
    addRow(labelInput, input);
    addRow(labelWidth, textWidth);
    addRow(labelHeight, textHeight);
    auto buttons = std::make_shared<HorizontalLayout>();
    buttons->AddChild(buttonReset);
    buttons->AddChild(DefaultSpacer);
    buttons->AddChild(buttonPause);
    buttons->AddChild(DefaultSpacer);
    buttons->AddChild(buttonResume);
    buttons->AddChild(DefaultSpacer);
    buttons->AddChild(buttonScreenshot);
    column->AddChild(buttons);
    column->AddChild(DefaultSpacer);
    addRow(labelOutputLeft, outputLeft);
    addRow(labelOutputTop, outputTop);
    addRow(labelOutputWidth, outputWidth);
    addRow(labelOutputHeight, outputHeight);
    content = column;
    // No shared pointer owns the form yet; the layout only hands its
    // controls to it and keeps no pointer to it, so a non-owning one serves.
    content->AddToParent(ControlPtr(ControlPtr(), this));
}

void CaptureForm::OnUpdate() {
    const std::shared_ptr<CaptureBase> device = ActiveCaptureDevice.Get();
    // Only ever hides: going back to a capture card does not show the form again here, and with no
    // source at all the flag stays as it was.
    if (device && device->GetKind() != CaptureBase::KindCaptureCard) hidden = true;
}

void CaptureForm::Apply() {
    const std::shared_ptr<CaptureRGB> card = Card();
    if (!card) return;
    // Read before the first SetCaptureSize, so that call asks for a new width alone.
    const std::uint32_t height = card->captureHeight;
    card->SetCaptureSize(std::uint32_t(textWidth->GetText().ToInt()), height);
    // Reads captureWidth again, since the card may not have taken the new width. From 1280x720
    // with boxes 1920 and 1080, the card is asked for 1920x720 and then 1920x1080, or 1280x1080 if
    // it stayed at 1280.
    card->SetCaptureSize(card->captureWidth, std::uint32_t(textHeight->GetText().ToInt()));
    card->SetOutput(outputLeft->GetText().ToInt(), outputTop->GetText().ToInt(), outputWidth->GetText().ToInt(),
                    outputHeight->GetText().ToInt());
    card->SaveOverlaySettings();
}

void CaptureForm::Reset() {
    const std::shared_ptr<CaptureRGB> card = Card();
    if (!card) return;
    // A failed reopen does not stop the steps below: settings are still read, applied and saved.
    static_cast<void>(card->Reopen());
    card->ReadCaptureSettings();
    // The boxes are not refilled from the settings just read, so the values in them are what the
    // card is asked to use.
    Apply();
    card->SaveOverlaySettings();
}
