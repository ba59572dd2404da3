/*
 * Builds a form that edits the window's size and GUI scale, and turns a Save click into a resize
 * request and a new config.cfg. The constructor fills the number fields from the GL window state,
 * lays the controls out and sets the first diagnostics text, which OnUpdate rebuilds later. On a
 * save, the three texts are checked as integers and clamped before anything is applied. The size
 * then goes to ResizeClientArea and to the file, while the scale goes to the file alone.
 */
#include "gui/config/ConfigForm.h"

#include <algorithm>
#include <cctype>
#include <initializer_list>

#include "gl/view/Viewport.h"
#include "gl/window/WindowConfig.h"
#include "gl/window/WindowState.h"
#include "gui/config/ClientArea.h"
#include "gui/fonts/StartupFonts.h"
#include "gui/layouts/ListLayouts.h"
#include "gui/layouts/SharedSpacers.h"
#include "gui/layouts/SingleChildLayouts.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/FormatXY.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/TextBox.h"

namespace {

constexpr int FieldWidth = 200;
constexpr int DiagnosticsWidth = 400;
// The StereoMode value that Diagnostics shows as HMD; any other value except 0 is shown as
// Passive.
constexpr std::int32_t HeadMountedDisplay = 2;

// isdigit is undefined outside the byte range; typed keys stay inside it.
int IsDecimalDigit(int code) { return code >= 0 && code <= 255 && std::isdigit(code); }

std::shared_ptr<Label> FieldLabel(const char* name, const char* text) {
    return std::make_shared<Label>(name, 0, 0, FieldWidth, text, Label::AlignRight);
}

// The filter accepts decimal digits only, so a minus sign or a decimal point cannot be typed. A
// box can still be left empty, which is why OnSave checks the text again.
std::shared_ptr<TextBox> NumberField(const char* name, int value) {
    auto box = std::make_shared<TextBox>(name, 0, 0, FieldWidth, false);
    box->filter = IsDecimalDigit;
    box->SetText(String(value));
    return box;
}

Control::ControlPtr Row(const Control::ControlPtr& label, const Control::ControlPtr& field) {
    auto row = std::make_shared<HorizontalLayout>();
    row->AddChild(label);
    row->AddChild(DefaultSpacer);
    row->AddChild(std::make_shared<FixedSizeLayout>(field));
    return row;
}

}  // namespace

ConfigForm::ConfigForm(String formName, int topValue, int leftValue, int widthValue, int heightValue)
    : Form(std::move(formName), topValue, leftValue, widthValue, heightValue, true) {
    labelWidth = FieldLabel("LabelWidth", "Width: ");
    textWidth = NumberField("TextWidth", GL::WindowWidth);
    labelHeight = FieldLabel("LabelHeight", "Height: ");
    textHeight = NumberField("TextHeight", GL::WindowHeight);
    labelGuiScale = FieldLabel("LabelGUIScale", "GUI Scale (%): ");
    textGuiScale = NumberField("TextGUIScale", GL::GuiScalePercent);
    labelDiagnostics = std::make_shared<Label>("LabelDiagnostics", 0, 0, DiagnosticsWidth, String(), Label::AlignLeft);
    buttonOk = std::make_shared<Button>("ButtonOK", 0, 0, "Save");
    // The form owns the button, so the handler never outlives the form.
    buttonOk->click.connect([this](std::shared_ptr<Button> clicked) { OnSave(clicked); });
    LayOut();
    // The diagnostics label gets its text before Relayout, so the first layout already works with
    // the filled label.
    OnUpdate();
    Relayout();
}

ConfigForm::~ConfigForm() = default;

void ConfigForm::LayOut() {
    auto column = std::make_shared<VerticalLayout>();
    // A braced list in a range-for needs a single element type. Row already returns a ControlPtr;
    // the two layouts made in place are converted by hand to match.
    for (const ControlPtr& part :
         {Row(labelWidth, textWidth), DefaultSpacer, Row(labelHeight, textHeight), DefaultSpacer,
          Row(labelGuiScale, textGuiScale), DefaultSpacer,
          ControlPtr(std::make_shared<FixedSizeLayout>(labelDiagnostics)), DefaultSpacer,
          ControlPtr(std::make_shared<AlignLayout>(AlignLayout::Right, buttonOk))})
        column->AddChild(part);
    content = column;
    // No shared pointer owns the form yet; the layout only hands its
    // controls to it and keeps no pointer to it, so a non-owning one serves.
    content->AddToParent(ControlPtr(ControlPtr(), this));
}

String ConfigForm::Diagnostics() {
    String text = FormatXY({GL::WindowWidth, GL::WindowHeight}, "Window (Device): %x x %y \n");
    text += FormatXY({GL::CellWidth.load(), GL::CellHeight.load()}, "Window (Frame): %x x %y \n");
    text += FormatXY({GL::ScaledCellWidth.load(), GL::ScaledCellHeight.load()}, "Window (Frame Scaled): %x x %y \n");
    // Copied once from the atomic, so the test and the chosen word use the same value.
    const std::int32_t mode = GL::StereoMode;
    if (mode != 0) text += String("Stereo: ") + (mode == HeadMountedDisplay ? "HMD" : "Passive") + " \n";
    return text;
}

void ConfigForm::OnUpdate() {
    if (labelDiagnostics) labelDiagnostics->SetText(Diagnostics());
}

void ConfigForm::OnSave(const std::shared_ptr<Control>& clicked) {
    if (!DefaultFont) return;
    const String widthText = textWidth->GetText();
    const String heightText = textHeight->GetText();
    const String scaleText = textGuiScale->GetText();
    if (!widthText.IsInteger() || !heightText.IsInteger() || !scaleText.IsInteger()) return;
    // A side beyond the window system's limit would be refused when the
    // configuration is read at the next start, which would then not open.
    const auto side = [](const String& text) {
        // A typed 300 becomes 512 and 40000 becomes 32767, while 1920 stays as it is.
        return std::clamp(text.ToInt(), SmallestWindowSide, int(GL::LargestWindowSide));
    };
    const int newWidth = side(widthText);
    const int newHeight = side(heightText);
    // Kept between 20 and 500, so PlaceWindowOnMonitors will not have to replace the stored scale
    // at the next start.
    const int newScale = std::clamp(scaleText.ToInt(), SmallestGuiScale, int(GL::LargestGuiScalePercent));
    // The resize is requested for any clicked control. One other than the Save button stops at the
    // next line, with the form still open and the file untouched.
    ResizeClientArea(newWidth, newHeight);
    if (clicked != buttonOk) return;
    Hide();
    // Writes the requested size, not GL::WindowWidth and GL::WindowHeight, because the posted
    // resize may not have run yet.
    GL::WriteWindowConfig(newWidth, newHeight, newScale, GL::MonitorIndex);
}
