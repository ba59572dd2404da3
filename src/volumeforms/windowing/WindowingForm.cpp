// The windowing form's controls, their layout and their wiring. What the
// controls do lives in WindowingFormActions.cpp.
#include "volumeforms/windowing/WindowingForm.h"

#include <cmath>

#include "gl/view/ClipPlaneDirection.h"
#include "gui/fonts/StartupFonts.h"
#include "gui/layouts/ListLayouts.h"
#include "gui/layouts/SharedSpacers.h"
#include "gui/layouts/SingleChildLayouts.h"
#include "gui/widgets/DropDownBox.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/PictureButtons.h"
#include "gui/widgets/Slider.h"
#include "gui/widgets/ToggleButtons.h"
#include "platform/input/VirtualKeys.h"
#include "volume/set/VolumeTexture.h"
#include "volumeforms/shared/FormRows.h"
#include "volumeforms/transfer/WindowHistogram.h"

namespace {

// The function keys have consecutive codes, so seven past F1 is F8.
constexpr int VkF8 = platform::VK_F1 + 7;
constexpr int SliderWidth = 250;

const char* const ConfocalTip = "Changes the sampling distance to start beyond the surface.";
const char* const NearPlaneTip = "Changes the sampling distance starting at the eye.";
const char* const NormalInfluenceTip = "Changes the sampling strength of the normal's influence.";

// Asked anew at each call. Without a default font the height is 0, and MakeSlider then makes
// sliders of that height.
int LineHeight() { return DefaultFont ? DefaultFont->GetLineHeight() : 0; }

// A null tooltip is allowed and leaves the label without one, as for the clip label; MakeSlider
// and MakeToggle follow the same rule.
std::shared_ptr<Label> MakeLabel(const char* name, int width, const char* text, const char* tooltip) {
    auto label = std::make_shared<Label>(name, 0, 0, width, text, Label::AlignRight);
    if (tooltip) label->SetTooltip(tooltip);
    return label;
}

std::shared_ptr<Slider> MakeSlider(const char* name, const char* tooltip) {
    auto slider = std::make_shared<Slider>(name, 0, 0, SliderWidth, LineHeight(), true);
    if (tooltip) slider->SetTooltip(tooltip);
    return slider;
}

std::shared_ptr<ToggleButton> MakeToggle(const char* name, const char* caption, const char* tooltip) {
    auto toggle = std::make_shared<ToggleButton>(name, 0, 0, caption);
    if (tooltip) toggle->SetTooltip(tooltip);
    return toggle;
}

using ControlPtr = Control::ControlPtr;

ControlPtr Row(std::initializer_list<ControlPtr> cells) { return SpacedRow(cells, DefaultSpacer); }

}  // namespace

// The steps build on each other: LayOut places and Connect dereferences what MakeControls made.
// Connecting before the first FillVolumeList means that a change to the volume sets between the
// two is not missed. Relayout comes after the filling, when the controls have their first
// contents.
WindowingForm::WindowingForm(String formName, int topValue, int leftValue, int widthValue, int heightValue)
    : Form(std::move(formName), topValue, leftValue, widthValue, heightValue, true) {
    SetTitle("Volume Visualization");
    resizableLeft = true;
    resizableRight = true;
    resizableTop = true;
    resizableBottom = true;
    MakeControls(widthValue);
    LayOut();
    Connect();
    // A form made after volumes were loaded lists them at once.
    FillVolumeList();
    Relayout();
    // Only the function is registered, without a pointer to this form, so the handler has to find
    // the form by itself.
    HotkeyManager::Instance()->Register(VkF8, false, false, true, &WindowingForm::OnToggleHotkey);
}

WindowingForm::~WindowingForm() = default;

// Makes the controls without placing or connecting them. BindSettings comes last because the
// sliders and toggles must exist by then; its argument, the square root of 3 or about 1.732, is
// the diagonal of a cube with sides of 1.
void WindowingForm::MakeControls(int formWidth) {
    labelConfocal = MakeLabel("LabelConfocal", 175, "Confocal: ", ConfocalTip);
    toggleConfocal = MakeToggle("ToggleConfocal", "Enable", ConfocalTip);
    sliderConfocal = MakeSlider("SliderConfocal", ConfocalTip);

    labelNearPlane = MakeLabel("LabelNearPlane", 175, "Near Plane: ", NearPlaneTip);
    toggleNearPlane = MakeToggle("ToggleNearPlane", "Enable", NearPlaneTip);
    sliderNearPlane = MakeSlider("SliderNearPlane", NearPlaneTip);

    clipLabel = MakeLabel("ClipLabel", 90, "Clip: ", nullptr);
    clipDirection = std::make_shared<DropDownBox>("ClipDirection", 0, 0, 150);
    // "None" and the six body directions, text and value alike; the wand's
    // plane is not offered here.
    for (int direction = ClipPlaneNone; direction < ClipPlaneWand; ++direction) {
        // The loop runs from ClipPlaneNone up to but not including ClipPlaneWand, so it depends on
        // the wand's plane coming right after the body directions in the numbering.
        const String entry = ClipPlaneDirectionName(direction);
        clipDirection->AddItem({entry, entry, String(), false});
    }
    // "None" must match an entry added above, as the choice is made by value. No handler of this
    // form is connected yet, so this first choice does not run OnClipChanged.
    clipDirection->SelectValue("None", false);
    clipAmount = MakeSlider("ClipAmount", nullptr);
    // The amount lives in the form's own clipAmount_, as an atomic field, and the slider moves it
    // between the two limits.
    clipAmount->Bind(AtomicField(clipAmount_), 0.0f, ClipAmountMinimum, ClipAmountMaximum);

    toggleUseLuminance = MakeToggle("ToggleUseLuminance", "Lumina",
                                    "Turn Volume Rendering using luminance for opacity correction On/Off.");
    toggleUseNormals = MakeToggle("ToggleUseNormals", "Normala",
                                  "Turn Volume Rendering using normals for opacity correction On/Off.");
    toggleUsePreInt = MakeToggle("ToggleUsePreInt", "Integra",
                                 "Turn Volume Rendering using pre-integrated transfer functions On/Off.");
    toggleUseStipple =
        MakeToggle("ToggleUseStipple", "Stipple", "Turn Volume Rendering using voxel stippling On/Off.");

    labelNormalInfluence = MakeLabel("LabelNormalInfluence", 150, "Normal Power: ", NormalInfluenceTip);
    sliderNormalInfluence = MakeSlider("SliderNormalInfluence", NormalInfluenceTip);

    labelActiveVolume = MakeLabel("LabelActiveVolume", 120, "Active Volume: ", "Selected Active Volume");
    buttonNext = std::make_shared<RightButton>("ButtonNext", 0, 0);
    buttonPrev = std::make_shared<LeftButton>("ButtonPrev", 0, 0);
    toggleActiveVolumeVisible = MakeToggle("ToggleActiveVolumeVisible", "Visible",
                                           "Toggle Visibility of the currently selected volume On/Off.");
    dropDownSelectVolume = std::make_shared<DropDownBox>("DropDownSelectVolume", 0, 0, 400);

    // The width follows from the width asked of the form and is only a starting value, because
    // LayOut puts the editor into a stretching layout.
    editor = std::make_shared<WindowHistogram>("HistogramView", 0, 0, formWidth - EditorWidthLess, EditorHeight);
    // The settings bound before the first frame, with the size of an empty
    // set, so a form shown before any scene shows them too.
    BindSettings(std::sqrt(3.0));
}

// Six rows of controls stand above the editor. Labels, arrows and drop-down boxes mostly sit in
// fixed cells, while the sliders and the volume list sit in stretched ones and take up the width
// that is left.
void WindowingForm::LayOut() {
    auto column = std::make_shared<VerticalLayout>();
    const ControlPtr rows[] = {
        Row({FixedCell(labelConfocal), toggleConfocal, StretchedCell(sliderConfocal)}),
        Row({FixedCell(labelNearPlane), toggleNearPlane, StretchedCell(sliderNearPlane)}),
        Row({clipLabel, FixedCell(clipDirection), StretchedCell(clipAmount)}),
        Row({toggleUseLuminance, toggleUseNormals, toggleUsePreInt, toggleUseStipple}),
        Row({FixedCell(labelNormalInfluence), StretchedCell(sliderNormalInfluence)}),
        // ◀ before ▶: each arrow on the side it steps to.
        Row({FixedCell(labelActiveVolume), FixedCell(buttonPrev), FixedCell(buttonNext),
             FixedCell(toggleActiveVolumeVisible), StretchedCell(dropDownSelectVolume)}),
    };
    // The spacer also follows the last row, which sets the rows apart from the editor added below
    // them.
    for (const ControlPtr& row : rows) {
        column->AddChild(row);
        column->AddChild(DoubleSpacer);
    }
    column->AddChild(std::make_shared<StretchFullLayout>(editor));
    // The pointer made below uses the shared pointer's aliasing constructor with an empty owner:
    // it points to this form but has a use count of 0, so letting it go cannot delete the form. A
    // weak pointer taken from it would be expired at once.
    content = column;
    // No shared pointer owns the form yet; the layout only hands its
    // controls to it and keeps no pointer to it, so a non-owning one serves.
    content->AddToParent(ControlPtr(ControlPtr(), this));
}

void WindowingForm::Connect() {
    // The form owns these controls and the connections end with it, so the
    // handlers never reach a form that is gone.
    connections_.emplace_back(VolumeTexture::TexturesModifiedSignal().connect([this] { FillVolumeList(); }));
    // The direction and the amount lead to the same handler, and neither signal's arguments are
    // passed on, so OnClipChanged has to read the current state of both itself.
    connections_.emplace_back(clipDirection->selectionChanged.connect(
        [this](std::shared_ptr<DropDownBox>, String) { OnClipChanged(); }));
    connections_.emplace_back(
        clipAmount->valueChanged.connect([this](std::shared_ptr<Slider>, float) { OnClipChanged(); }));
    // The toggle's new state is not handed over; the handler only has the editor post an update of
    // the transfer function.
    connections_.emplace_back(toggleUsePreInt->changed.connect([this](std::shared_ptr<CheckBox>, bool) {
        editor->PostTransferFunctionUpdate();
    }));
    // The arrows step through the volumes from the active one, while the drop-down list below goes
    // straight to the chosen one.
    connections_.emplace_back(buttonNext->click.connect([this](std::shared_ptr<Button>) { SelectNextVolume(); }));
    connections_.emplace_back(
        buttonPrev->click.connect([this](std::shared_ptr<Button>) { SelectPreviousVolume(); }));
    // The new state is passed on, so the visibility is set to what the toggle shows and not merely
    // flipped.
    connections_.emplace_back(toggleActiveVolumeVisible->changed.connect(
        [this](std::shared_ptr<CheckBox>, bool checked) { SetActiveVolumeVisible(checked); }));
    // Already connected when the constructor fills the list, so a selection signalled during that
    // filling would reach OnVolumeChosen.
    connections_.emplace_back(dropDownSelectVolume->selectionChanged.connect(
        [this](std::shared_ptr<DropDownBox>, String value) { OnVolumeChosen(value); }));
}
