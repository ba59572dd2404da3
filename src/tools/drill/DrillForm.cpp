/*
 * Lets the user pick two ends and a radius for a drill probe, shows the probe in the scene and has
 * its intersections reported. A picked point goes through SetEnd, which stores it under a lock and
 * writes it to a label; UpdateDrillTool then draws from the labels, points and radius together.
 * The label's text, not the stored point, tells whether an end is set, so emptying the labels
 * resets the probe. The report runs later as an OpenGL task, after the body area has been given
 * the current probe.
 */
#include "tools/drill/DrillForm.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <utility>

#include "anatomy/scene/BodyArea.h"
#include "anatomy/scene/DataSynk.h"
#include "anatomy/scene/ReportHook.h"
#include "foundation/logging/Log.h"
#include "foundation/text/VectorText.h"
#include "foundation/threads/TaskQueue.h"
#include "gui/fonts/StartupFonts.h"
#include "gui/forms/MessageBoxForm.h"
#include "gui/layouts/ListLayouts.h"
#include "gui/layouts/SharedSpacers.h"
#include "gui/layouts/SingleChildLayouts.h"
#include "gui/widgets/CheckBox.h"
#include "gui/widgets/EmplacedControls.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/PictureButtons.h"
#include "gui/widgets/Slider.h"
#include "gui/widgets/ToggleButtons.h"
#include "tools/pointer/ScenePointerClick.h"
#include "tools/pointer/ToolCheck.h"
#include "tools/pointer/ToolFormButtons.h"

namespace {

constexpr const char* OriginTooltip = "Sets the origin for the Drill Tool.";
constexpr const char* DestinationTooltip = "Sets the destination for the Drill Tool.";
constexpr const char* RadiusTooltip = "Sets the radius of the Drill Tool.";

std::shared_ptr<Label> MakeLabel(const char* name, int width, const char* text, const char* tooltip) {
    auto label = EmplaceLabel(name, 0, 0, width, text, Label::AlignLeft);
    // A null tooltip leaves the label without one.
    if (tooltip) label->SetTooltip(tooltip);
    return label;
}

// One report check at a time, process-wide: only the OpenGL worker runs it.
std::atomic<bool> checkingDrill{false};

String FormatFloat(const char* pattern, double value) {
    // The pattern must take exactly one double. Longer text is cut to 63 characters and still
    // terminated; "%f" writes six decimals, so 5 becomes "5.000000".
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return String(text);
}

}  // namespace

DrillForm::DrillForm(String formName, int topValue, int leftValue, int widthValue, int heightValue)
    : Form(std::move(formName), topValue, leftValue, widthValue, heightValue, true) {
    MakeControls();
    LayOut();
}

DrillForm::~DrillForm() {
    // The handlers hold a bare pointer to the form, so they are cut off before its members go.
    for (boost::signals2::scoped_connection& connection : connections_) connection.disconnect();
}

void DrillForm::MakeControls() {
    // Starts empty and is filled by SetInstructions as the toggles change.
    instructionsLabel = MakeLabel("InstructionsLabel", 400, "", nullptr);
    // Both end labels as wide as the wider, so the two rows line up.
    const int endWidth = DefaultFont ? DefaultFont->GetTextWidth("Destination: ") + 16 : 0;
    originLabel = MakeLabel("OriginLabel", endWidth, "Origin: ", OriginTooltip);
    originPositionLabel = MakeLabel("OriginPositionLabel", 150, "", OriginTooltip);
    originButton = MakeToolToggle("OriginButton", ToggleOffPicture, ToggleOnPicture, "Select", OriginTooltip);
    destinationLabel = MakeLabel("DestinationLabel", endWidth, "Destination: ", DestinationTooltip);
    destinationPositionLabel = MakeLabel("DestinationPositionLabel", 150, "", DestinationTooltip);
    destinationButton =
        MakeToolToggle("DestinationButton", ToggleOffPicture, ToggleOnPicture, "Select", DestinationTooltip);
    // Wide enough for the longest radius text, which OnUpdate writes later:
    // a label keeps the width it was made with.
    const int radiusWidth = DefaultFont ? DefaultFont->GetTextWidth("Radius (15.000000 mm):") + 16 : 0;
    radiusLabel = MakeLabel("RadiusLabel", radiusWidth, "Radius: ", RadiusTooltip);
    radiusSlider = std::make_shared<Slider>("RadiusSlider", 0, 0, 100, ToolLineHeight(), true);
    radiusSlider->SetTooltip(RadiusTooltip);
    // Starts at 5 within 0.005 to 15. The radius label's width is measured with that upper limit,
    // so a limit with more digits needs a longer sample text there.
    radiusSlider->Bind(&radius, 5.0f, 0.005f, 15.0f);
    resetButton = MakeToolButton("ResetButton", NewPicture, "New", "Clears the Drill Tool and associated reports.");
    drillButton = MakeToolButton("DrillButton", ReportPicture, "Report",
                                 "Analyzes the current Drill Tool and generates a report.");

    // The form owns its controls; the connections end with the form.
    const auto onOrigin = [this](auto&&...) { OnOriginToggle(); };
    // Both lambdas accept whatever arguments a signal passes, so one handler serves the toggle's
    // change and the labels' clicks alike.
    const auto onDestination = [this](auto&&...) { OnDestinationToggle(); };
    connections_.emplace_back(originButton->changed.connect(onOrigin));
    // The handler reads the toggle's state and does not flip it, so a click on a label refreshes
    // the instructions and the probe for the state as it is.
    connections_.emplace_back(originLabel->click.connect(onOrigin));
    connections_.emplace_back(originPositionLabel->click.connect(onOrigin));
    connections_.emplace_back(destinationButton->changed.connect(onDestination));
    connections_.emplace_back(destinationLabel->click.connect(onDestination));
    connections_.emplace_back(destinationPositionLabel->click.connect(onDestination));
    connections_.emplace_back(
        radiusSlider->valueChanged.connect([this](std::shared_ptr<Slider>, float) { UpdateDrillTool(); }));
    connections_.emplace_back(resetButton->click.connect([this](std::shared_ptr<Button>) { OnResetButton(); }));
    connections_.emplace_back(drillButton->click.connect([this](std::shared_ptr<Button>) { OnDrillButton(); }));
}

void DrillForm::LayOut() {
    const auto row = [](std::initializer_list<std::shared_ptr<Control>> controls) {
        const auto layout = std::make_shared<HorizontalLayout>();
        for (const std::shared_ptr<Control>& control : controls) layout->AddChild(control);
        return layout;
    };
    const auto column = std::make_shared<VerticalLayout>();
    // The next step comes first, where the eye starts.
    column->AddChild(instructionsLabel);
    column->AddChild(DefaultSpacer);
    column->AddChild(row({originLabel, DefaultSpacer, originPositionLabel, DefaultSpacer, originButton}));
    column->AddChild(DefaultSpacer);
    column->AddChild(
        row({destinationLabel, DefaultSpacer, destinationPositionLabel, DefaultSpacer, destinationButton}));
    column->AddChild(DefaultSpacer);
    column->AddChild(row({radiusLabel, DefaultSpacer, std::make_shared<StretchHorizontalLayout>(radiusSlider)}));
    column->AddChild(DefaultSpacer);
    column->AddChild(row({resetButton, DefaultSpacer, drillButton}));
    content = column;
    // No shared pointer owns the form yet; the layout only hands its
    // controls to it, so a non-owning one serves.
    content->AddToParent(ControlPtr(ControlPtr(), this));
    SetBounds(top, left, width, height);
}

void DrillForm::OnPickOrigin(MouseEventArgs& e, const glm::dvec4& point) {
    // The shared helper settles the click; only the toggle and the setter handed to it differ
    // between the two ends.
    TakeSceneClick({*this, *originButton, false, [this](const glm::dvec4& p) { SetOrigin(p); }}, e, point);
}

void DrillForm::OnPickDestination(MouseEventArgs& e, const glm::dvec4& point) {
    TakeSceneClick({*this, *destinationButton, false, [this](const glm::dvec4& p) { SetDestination(p); }}, e,
                   point);
}

// Stores either end, chosen by a pointer to member, so that both follow the same steps in the same
// order.
void DrillForm::SetEnd(glm::dvec4 DrillForm::*end, Label& label, const glm::dvec4& point) {
    Log(Vec4ToString(point));
    bool differ = false;
    {
        std::lock_guard hold(pointLock_);
        this->*end = point;
        // Compared while the lock is held, so both ends belong to one moment. The lock is released
        // before UpdateDrillTool, which takes it again through GetOrigin and GetDestination.
        differ = origin_ != destination_;
    }
    // Written before the update, because UpdateDrillTool takes a label with text as the sign that
    // its end is set.
    label.SetText(PointText(glm::dvec3(point)));
    if (differ) UpdateDrillTool();
}

void DrillForm::SetOrigin(const glm::dvec4& point) { SetEnd(&DrillForm::origin_, *originPositionLabel, point); }

void DrillForm::SetDestination(const glm::dvec4& point) {
    SetEnd(&DrillForm::destination_, *destinationPositionLabel, point);
}

glm::dvec4 DrillForm::GetOrigin() const {
    // The copy is made under the lock, so a reader does not get a point that SetEnd has half
    // written.
    std::lock_guard hold(pointLock_);
    return origin_;
}

glm::dvec4 DrillForm::GetDestination() const {
    std::lock_guard hold(pointLock_);
    return destination_;
}

void DrillForm::UpdateDrillTool() {
    const std::shared_ptr<BodyArea> area = CurrentBodyArea();
    if (!area) return;
    const bool originSet = !originPositionLabel->GetText().empty();
    const bool destinationSet = !destinationPositionLabel->GetText().empty();
    // With no end set the probe is gone, whatever the stored points: "New"
    // on equal ends would otherwise leave it drawn.
    if (!originSet && !destinationSet) {
        area->ClearDrillTool();
        return;
    }
    const glm::dvec4 from = GetOrigin(), to = GetDestination();
    // Equal ends give the probe no direction, so what is drawn stays as it is.
    if (from == to) return;
    // Read once, so the spheres and the probe between them get the same radius even if the slider
    // moves meanwhile.
    const float r = radius;
    // An end that is not set gets no sphere, though its stored point still holds some value. With
    // one end picked there is one sphere and no probe yet.
    if (originSet) area->SetDrillSphere(from, r, OriginColor);
    if (destinationSet) area->SetDrillSphere(to, r, DestinationColor);
    if (originSet && destinationSet) {
        const glm::dvec4 d = to - from;
        // The w parts cancel when both ends carry the same w: from (0, 0, 0, 1) to (3, 4, 0, 1)
        // the length is 5 and the title reads "Length: 5.000000".
        const double length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z + d.w * d.w);
        SetTitle("Length: " + FormatFloat("%f", length));
        area->SetDrillTool(from, to, r);
    }
}

void DrillForm::SetInstructions(const char* text) {
    instructionsLabel->SetText(text);
    // The new text may need a different size, so the controls are arranged again.
    Relayout();
}

void DrillForm::OnOriginToggle() {
    if (originButton->IsChecked()) {
        // Comes before the text is set: if unchecking raises the other toggle's change, that
        // handler writes ReportStep, and the next line puts the right step back.
        destinationButton->Uncheck();
        SetInstructions(OriginStep);
    }
    // Reached with the destination checked only when the origin toggle is off. With neither
    // checked the instructions stay as they were.
    if (destinationButton->IsChecked()) SetInstructions(DestinationStep);
    UpdateDrillTool();
}

void DrillForm::OnDestinationToggle() {
    if (destinationButton->IsChecked()) {
        originButton->Uncheck();
        SetInstructions(DestinationStep);
    } else {
        // With the destination toggle off, the report is offered as the next step.
        SetInstructions(ReportStep);
    }
    UpdateDrillTool();
}

// Empties the labels only; UpdateDrillTool then finds no end set and clears the probe. The stored
// points, the radius and the toggles keep their values.
void DrillForm::OnResetButton() {
    originPositionLabel->SetText(String());
    destinationPositionLabel->SetText(String());
    UpdateDrillTool();
}

void DrillForm::OnDrillButton() {
    // Asks the labels, as UpdateDrillTool does, since the points hold values even when nothing is
    // picked.
    if (originPositionLabel->GetText().empty() || destinationPositionLabel->GetText().empty()) {
        if (const std::shared_ptr<MessageBoxForm> box = TheMessageBoxForm)
            box->ShowMessage("Drill Tool", "Please select an origin and a destination before requesting a report.");
        return;
    }
    // Gives the body area the present ends and radius before the check is queued.
    UpdateDrillTool();
    if (!CurrentBodyArea()) return;
    // The weak pointer lets a form destroyed before the task's turn be skipped, and the locked one
    // keeps the form alive while the check runs. It comes back as a Control, hence the cast to the
    // type that posted it.
    PostGLTask("DrillForm::OnDrillButton", [self = weak_from_this()] {
        if (const std::shared_ptr<Control> form = self.lock())
            static_cast<DrillForm&>(*form).CheckDrillIntersections();
    });
}

void DrillForm::CheckDrillIntersections() {
    RunToolCheck(checkingDrill, ProgressFormName, CheckingMessage, [this](ProgressIndicator& progress) {
        // The previous report goes first, so it is not taken for the result of the check now
        // running.
        HideDiagnosticReport();
        // Looked up again, because the area seen at the click may have gone while the task waited
        // in the queue.
        if (const std::shared_ptr<BodyArea> area = CurrentBodyArea())
            area->CalculateDrillIntersections(
                progress, [this](std::vector<OverlapInfo>& results) { OnDrillIntersections(results); });
    });
}

void DrillForm::OnDrillIntersections(const std::vector<OverlapInfo>& results) {
    // A check that finds nothing leaves no report open, not an empty one.
    if (results.empty())
        HideDiagnosticReport();
    else
        ShowDiagnosticReport(results);
}

void DrillForm::OnUpdate() {
    if (!CurrentBodyArea()) return;
    const String text = "Radius (" + FormatFloat("%f", radius) + " mm):";
    // Compared first, so the label is written only when the radius has changed; at 5 it reads
    // "Radius (5.000000 mm):".
    if (radiusLabel->GetText() != text) radiusLabel->SetText(text);
}
