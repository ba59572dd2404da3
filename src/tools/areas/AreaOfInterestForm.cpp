/*
 * Runs the tool strip for areas of interest and turns changes of those areas into a structure
 * report. The areas' change signal and the Report button both enter AreaCreatedCallback, while
 * CustomQUVTool starts the same kind of work for one chosen structure. Either way the old report
 * is hidden at once, a task is posted to the OpenGL worker, and the check there ends in
 * ShowOverlapResults. Posted tasks and the colour callback hold the form weakly, so they do
 * nothing once it is gone. The drawing flag lives in CurrentSettings, shared by Show, Hide and the
 * toggle.
 */
#include "tools/areas/AreaOfInterestForm.h"

#include <atomic>
#include <string>
#include <utility>

#include "anatomy/scene/BodyArea.h"
#include "anatomy/scene/DataSynk.h"
#include "anatomy/scene/ReportHook.h"
#include "foundation/threads/TaskQueue.h"
#include "gl/view/LiveDrawSettings.h"
#include "gui/colour/ColorForm.h"
#include "gui/controls/TreeState.h"
#include "gui/fonts/StartupFonts.h"
#include "gui/layouts/ListLayouts.h"
#include "gui/layouts/SharedSpacers.h"
#include "gui/widgets/BoundField.h"
#include "gui/widgets/CheckBox.h"
#include "gui/widgets/EmplacedControls.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/PictureButtons.h"
#include "gui/widgets/ToggleButtons.h"
#include "tools/pointer/SliceStepButtons.h"
#include "tools/pointer/ToolCheck.h"
#include "tools/pointer/ToolFormButtons.h"
#include "volume/elements/Element.h"

namespace {

void SetAreaDrawing(bool on) {
    CurrentSettings.Update([on](CurrentDrawSettings& s) { s.EnabledAOI = on; });
}

// The checks' flags against re-entrance. Only the OpenGL worker runs the
// checks; the flags are atomic so a test's thread may run one too.
std::atomic<bool> checkingAreas{false};
std::atomic<bool> checkingTool{false};

}  // namespace

AreaOfInterestForm::AreaOfInterestForm(String formName, int topValue, int leftValue, int widthValue,
                                       int heightValue)
    : Form(std::move(formName), topValue, leftValue, widthValue, heightValue, true) {
    MakeControls();
    LayOut();
    // The signal is raised on the mouse thread inside the slice view's
    // handling: the callback only hides the report and posts the check.
    connections_.emplace_back(BodyArea::AreasOfInterestChanged().connect([this] { AreaCreatedCallback(); }));
}

AreaOfInterestForm::~AreaOfInterestForm() {
    // The change signal is reached through BodyArea and not owned by this form, so it can outlive
    // it. Its slot captures a bare this and must be cut here, before the members go.
    for (boost::signals2::scoped_connection& connection : connections_) connection.disconnect();
}

void AreaOfInterestForm::MakeControls() {
    // Sizes follow the line height, in whole numbers: with a height of 20 an arrow is 10 wide and
    // 9 high, so the pair takes 18, and the toggle is 80 by 60.
    const int lh = ToolLineHeight();
    labelCurrentSlice = EmplaceLabel("LabelCurrentSlice", 0, 0, 35, String(), Label::AlignCentre);
    up = std::make_shared<UpButton>("Up", 0, 0, lh / 2, lh / 2 - 1);
    down = std::make_shared<DownButton>("Down", 0, 0, lh / 2, lh / 2 - 1);
    buttonEnable = std::make_shared<PictureToggleButton>("ButtonEnable", 0, 0, 4 * lh, 3 * lh, AreaOffPicture,
                                                         AreaOnPicture, "Enable");
    buttonEnable->drawFrame = true;
    buttonEnable->SetTooltip("Enables drawing areas of interest.");
    // The toggle is bound to the same flag that Show and Hide write, which is why no slot is
    // connected for it below.
    buttonEnable->Bind(LiveField<&CurrentDrawSettings::EnabledAOI>(CurrentSettings), false);
    clearArea = MakeToolButton("ClearArea", NewPicture, "New", "Clear all Regions of Interest");
    submitButton = MakeToolButton("SubmitButton", ReportPicture, "Report", "Recreate QUV Report");
    buttonChangeColor =
        MakeToolButton("ButtonChangeColor", ColorPicture, "Color", "Change the color of the Regions of Interest");

    // The form owns its buttons; the connections end with the form.
    connections_.emplace_back(clearArea->click.connect([this](std::shared_ptr<Button>) { OnClearClicked(); }));
    // Report takes the same path as a change of the areas, so a click repeats the check on the
    // areas as they stand.
    connections_.emplace_back(
        submitButton->click.connect([this](std::shared_ptr<Button>) { AreaCreatedCallback(); }));
    connections_.emplace_back(
        buttonChangeColor->click.connect([this](std::shared_ptr<Button>) { OnColorClicked(); }));
}

void AreaOfInterestForm::LayOut() {
    const auto arrows = std::make_shared<VerticalLayout>();
    for (const std::shared_ptr<Control>& control : {ControlPtr(up), GetTinySpacer(), ControlPtr(down)})
        arrows->AddChild(control);
    const auto row = std::make_shared<HorizontalLayout>();
    for (const std::shared_ptr<Control>& control :
         {ControlPtr(labelCurrentSlice), DefaultSpacer, ControlPtr(arrows), QuadSpacer, DoubleSpacer,
          ControlPtr(buttonEnable), QuadSpacer, DoubleSpacer, ControlPtr(clearArea), DefaultSpacer,
          ControlPtr(submitButton), DefaultSpacer, ControlPtr(buttonChangeColor), QuadSpacer, DoubleSpacer})
        row->AddChild(control);
    content = row;
    // No shared pointer owns the form yet; the layout only hands its
    // controls to it, so a non-owning one serves.
    content->AddToParent(ControlPtr(ControlPtr(), this));
    SetBounds(top, left, width, height);
}

void AreaOfInterestForm::Show(bool bringToFront) {
    Form::Show(bringToFront);
    // Showing the strip sets the flag even if the user had switched the toggle off before.
    SetAreaDrawing(true);
}

void AreaOfInterestForm::Hide() {
    Form::Hide();
    // Hiding stops the drawing but leaves the existing areas in place; OnClearClicked is what
    // removes them.
    SetAreaDrawing(false);
}

void AreaOfInterestForm::OnUpdate() {
    const std::shared_ptr<DataSynk> synk = TheDataSynk.Get();
    if (!synk) return;
    buttonEnable->Bind(LiveField<&CurrentDrawSettings::EnabledAOI>(CurrentSettings), false);
    WireSliceButtons();
    if (const std::shared_ptr<BodyArea> area = synk->GetBodyArea()) {
        String slice(area->GetCurrentSlice());
        // The label is set when the text differs from the last one shown, not on every frame.
        // shownSlice_ takes the text after the label has had it, since the move may empty slice.
        if (slice != shownSlice_) {
            labelCurrentSlice->SetText(slice);
            shownSlice_ = std::move(slice);
        }
    }
}

void AreaOfInterestForm::WireSliceButtons() { WireSliceStepButtons(*up, *down, connections_); }

void AreaOfInterestForm::OnClearClicked() {
    const std::shared_ptr<BodyArea> area = CurrentBodyArea();
    if (!area) return;
    // The clear can raise the change signal as well, in which case AreaCreatedCallback also hides
    // the report and posts a check. The hiding below does not rely on that.
    area->ClearAreasOfInterest();
    // The function is empty until the document sets it, and calling an empty std::function throws.
    if (hideHypertextViewer) hideHypertextViewer();
    HideDiagnosticReport();
}

void AreaOfInterestForm::OnColorClicked() {
    const std::shared_ptr<ColorForm> colorForm = TheColorForm;
    if (!GetLockedDocument() || !colorForm) return;
    // The colour form is shared through TheColorForm, so a click closes it whenever it is open,
    // whoever opened it.
    if (!colorForm->IsHidden()) {
        colorForm->Hide();
        return;
    }
    // The colour form receives a pointer to this copy and works on it after this method has
    // returned, so it has to be a member and not a local.
    pickedColor_ = CurrentSettings.Read([](const CurrentDrawSettings& s) { return s.AreaOfInterestColor; });
    // The answer may come long after the click; the weak pointer lets the callback find out
    // whether the form still exists.
    const std::weak_ptr<Control> self = weak_from_this();
    colorForm->Open(&pickedColor_, [self](Color picked) {
        if (const std::shared_ptr<Control> form = self.lock())
            static_cast<AreaOfInterestForm&>(*form).SetAreaColor(picked);
    });
}

void AreaOfInterestForm::SetAreaColor(Color colour) {
    if (const std::shared_ptr<BodyArea> area = CurrentBodyArea()) area->SetAreaOfInterestColor(colour);
}

void AreaOfInterestForm::AreaCreatedCallback() {
    // Comes before the body area check, so a report that no longer fits disappears even when there
    // is nothing to check.
    HideDiagnosticReport();
    if (!CurrentBodyArea()) return;
    PostGLTask("AreaOfInterestForm::AreaCreatedCallback", [self = weak_from_this()] {
        // The weak pointer was taken from this form, so the downcast from Control is valid once
        // the lock succeeds.
        if (const std::shared_ptr<Control> form = self.lock())
            static_cast<AreaOfInterestForm&>(*form).CheckIntersections();
    });
}

void AreaOfInterestForm::CustomQUVTool(Element* structure) {
    HideDiagnosticReport();
    if (!CurrentBodyArea() || !structure) return;
    Element::SetVisible(structure, {.left = true, .right = true, .emit = true});
    // The task carries the bare element pointer, so the structure has to exist until the worker
    // has finished with it.
    PostGLTask("AreaOfInterestForm::CustomQUVTool", [self = weak_from_this(), structure] {
        if (const std::shared_ptr<Control> form = self.lock())
            static_cast<AreaOfInterestForm&>(*form).CustomToolIntersections(structure);
    });
}

void AreaOfInterestForm::CheckIntersections() {
    RunToolCheck(checkingAreas, ProgressFormName, CheckingMessage, [this](ProgressIndicator& progress) {
        // The body area is looked up again here, because the scene may have changed between
        // posting the task and running it. The results arrive by reference and are moved on, so
        // the vector should not be relied on afterwards.
        if (const std::shared_ptr<BodyArea> area = CurrentBodyArea())
            area->CheckAreaOfInterestIntersections(
                progress, [this](std::vector<OverlapInfo>& results) { ShowOverlapResults(std::move(results)); });
    });
}

void AreaOfInterestForm::CustomToolIntersections(Element* structure) {
    // Uses its own flag, so a running check of the drawn areas does not turn this one away.
    RunToolCheck(checkingTool, ProgressFormName, CalculatingMessage, [this, structure](ProgressIndicator& progress) {
        if (const std::shared_ptr<BodyArea> area = CurrentBodyArea())
            area->CalculateCustomToolIntersections(
                progress, [this](std::vector<OverlapInfo>& results) { ShowOverlapResults(std::move(results)); },
                structure);
    });
}

void AreaOfInterestForm::ShowOverlapResults(std::vector<OverlapInfo> results) {
    // An empty result hides the report instead of showing one with nothing in it.
    if (results.empty())
        HideDiagnosticReport();
    else
        ShowDiagnosticReport(results);
}
