// The main controls panel's controls, menus, wiring and layout. What the
// panel does every frame lives in OpacityFormUpdate.cpp, the tool toggles
// in OpacityToolToggles.cpp.
#include "volumeforms/controls/OpacityForm.h"

#include <algorithm>
#include <initializer_list>

#include "anatomy/scene/BodyArea.h"
#include "anatomy/scene/DataSynk.h"
#include "foundation/threads/RenderTaskQueue.h"
#include "gl/view/Camera.h"
#include "gl/view/ViewFractions.h"
#include "gl/view/LiveDrawSettings.h"
#include "gl/view/Viewport.h"
#include "gl/window/RemoteSession.h"
#include "gl/window/WindowState.h"
#include "gui/fonts/StartupFonts.h"
#include "gui/layouts/CellLayouts.h"
#include "gui/layouts/ListLayouts.h"
#include "gui/layouts/SharedSpacers.h"
#include "gui/layouts/SingleChildLayouts.h"
#include "gui/widgets/CheckBox.h"
#include "gui/widgets/EmplacedControls.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/Menu.h"
#include "gui/widgets/Slider.h"
#include "gui/widgets/ToggleButtons.h"
#include "volume/elements/ElementSignals.h"
#include "volume/lighting/LightingSettings.h"
#include "volumeforms/lighting/LightingForm.h"
#include "volumeforms/shared/FormRows.h"
#include "volumeforms/shared/VolumeFormSlots.h"

namespace {

using ControlPtr = Control::ControlPtr;

// The built-in pictures of the toggles; each shows one for both states.
constexpr int ScrollPicture = 205;
constexpr int QUVPicture = 182;
constexpr int WirePicture = 183;
constexpr int AxialPicture = 184;
constexpr int ThreeDPicture = 185;
constexpr int DrawPicture = 186;
constexpr int DrillPicture = 187;
constexpr int ProximityPicture = 188;
constexpr int DeformPicture = 189;
constexpr int SmudgePicture = 190;
constexpr int PronePicture = 191;

// Each of these texts is given to a control and to its label, so that pointing at either one
// explains the same thing.
const char* const RotationTip = "Rotates the axial slice.";
const char* const HorizontalTip = "Stretches the template horizontally.";
const char* const LinkedTip = "Links the horizontal and vertical stretching.";
const char* const VerticalTip = "Stretches the template vertically.";
const char* const DistanceTip = "Changes the distance to the template in 3D.";
const char* const RollTip = "Changes the roll for the view in 3D.";
const char* const Opacity3DBezierTip = "Changes the opacity of the template in 3D.";
const char* const Opacity3DScanTip = "Changes the opacity of the scans in 3D.";

// The sliders and toggles take their size from this. Without a default font it is 0 and they are
// made with no height, so the fonts have to be loaded before the form is constructed.
int LineHeight() { return DefaultFont ? DefaultFont->GetLineHeight() : 0; }

// Returns the pointer it was given, so a control can be made and given its tooltip in one
// expression. A null tooltip leaves the control as it is.
template <class T>
std::shared_ptr<T> WithTooltip(std::shared_ptr<T> control, const char* tooltip) {
    if (tooltip) control->SetTooltip(tooltip);
    return control;
}

// The incremental kind is handed back as a plain Slider, so the form holds and connects both kinds
// alike. The position is 0, 0 because the layout places the control later.
std::shared_ptr<Slider> MakeFader(const char* name, int width, const char* tooltip) {
    return WithTooltip<Slider>(std::make_shared<IncrementalSlider>(name, 0, 0, width, LineHeight(), true), tooltip);
}

std::shared_ptr<Slider> MakePlainSlider(const char* name, int width, const char* tooltip) {
    return WithTooltip(std::make_shared<Slider>(name, 0, 0, width, LineHeight(), true), tooltip);
}

std::shared_ptr<Label> MakeLabel(const char* name, const char* text, std::int32_t alignment, const char* tooltip) {
    return WithTooltip(EmplaceLabel(name, 0, 0, 0, text, alignment), tooltip);
}

std::shared_ptr<PictureToggleButton> MakeToggle(const char* name, int picture, const char* caption,
                                                const char* tooltip) {
    // The size follows the font: a line height of 16 makes a button 64 wide and 48 high.
    const int lh = LineHeight();
    return WithTooltip(
        std::make_shared<PictureToggleButton>(name, 0, 0, 4 * lh, 3 * lh, picture, picture, caption), tooltip);
}

// A label as wide as the control it names, its text laid out again.
void GiveWidth(Label& label, int width) {
    label.SetWidth(width);
    label.SetText(label.GetText());
}

// Inverts one flag of the live settings.
template <bool CurrentDrawSettings::*Flag>
void InvertSetting() {
    // The flag is a template argument, so the menu handlers need no captures. The old value is
    // read from the settings handed to the update, not from a copy taken earlier that another
    // change could have made stale.
    CurrentSettings.Update([](CurrentDrawSettings& s) { s.*Flag = !(s.*Flag); });
}

bool HasDataSynk() { return TheDataSynk.Get() != nullptr; }

// The view reset touches the camera map and the body area's transforms,
// which are the main thread's: the menu, on the mouse input thread, asks
// for it through a render task.
void ResetViewOfBodyArea() {
    // Tested here to avoid posting a task with nothing to do, and again inside the task, because
    // the body area can be gone or replaced by the time it runs. The pointer held there keeps the
    // area alive through the reset.
    if (!CurrentBodyArea()) return;
    RenderTaskQueue::Post(
        [] {
            if (const std::shared_ptr<BodyArea> area = CurrentBodyArea()) area->ResetView();
        },
        "OpacityForm::ResetView");
}

void ShowLightingForm() {
    // The task holds its own shared pointer, so the form that was active at the click stays alive
    // until it has been shown. Without an active form the menu item does nothing.
    if (const std::shared_ptr<LightingForm> form = ActiveLightingForm.Get())
        RenderTaskQueue::Post([form] { form->Show(true); }, "OpacityForm::ShowLightingForm");
}

ControlPtr Fixed(const ControlPtr& control) { return FixedCell(control); }
ControlPtr Centred(const ControlPtr& control) { return std::make_shared<AlignLayout>(AlignLayout::CenterHorizontal, control); }

// Controls one under the other, the shared spacer between them.
ControlPtr Column(std::initializer_list<ControlPtr> cells) {
    // The spacer goes in front of every cell but the first, so three cells get two spacers and
    // none stands at the top or bottom. It is one shared object added repeatedly; changing it
    // would affect each place that uses it.
    auto column = std::make_shared<VerticalLayout>();
    bool first = true;
    for (const ControlPtr& cell : cells) {
        if (!first) column->AddChild(DefaultSpacer);
        column->AddChild(cell);
        first = false;
    }
    return column;
}

}  // namespace

OpacityForm::OpacityForm(String formName, int topValue, int leftValue, int widthValue, int heightValue)
    : MinimalForm(std::move(formName), topValue, leftValue, widthValue, heightValue) {
    // The order of these calls matters. The connections and the menus need the controls to exist,
    // the layout takes them as its cells, and the placing measures the layout. A new control has
    // to be made in MakeControls before any later step refers to it.
    MakeControls(widthValue);
    ConnectControls();
    MakeMenus();
    MakeToolToggles();
    LayOut();
    PlaceAtBottomCentre();
    SetTitle("Controls");
    // The bottom edge is used for hiding only in full screen; in a window the form gets no such
    // edge.
    SetAutoHideEdge(GL::FullScreen ? EdgeBottom : EdgeNone, false);
    resizableLeft = resizableRight = resizableTop = resizableBottom = false;
}

OpacityForm::~OpacityForm() = default;

void OpacityForm::MakeControls(int W) {
    // Starting widths, with integer division dropping an odd pixel. For a W of 630 the faders get
    // 300 each, the stretch sliders 277 each and the full sliders 610. Two stretch sliders thus
    // leave 76 for the link column between them and the gaps.
    const int fader = (W - 30) / 2, stretch = (W - 75) / 2, full = W - 20;
    leftSlider = MakeFader("LeftSlider", fader, "Fades the template on the left side.");
    // The left slider fades the right half of the picture: the patient's
    // right side is shown on the left.
    leftSliderLabel = MakeLabel("LeftSliderLabel", "2D Right Half", Label::AlignCentre, nullptr);
    leftScanSlider = MakeFader("LeftScanSlider", fader, "Fades the scans on the left side.");
    // The width is read back from the slider, so the slider has to be made before its caption is
    // sized. The same holds for the other captions of the fade and stretch sliders.
    GiveWidth(*leftSliderLabel, leftScanSlider->GetWidth());
    rightSlider = MakeFader("RightSlider", fader, "Fades the template on the right side.");
    rightSliderLabel = MakeLabel("RightSliderLabel", "2D Left Half", Label::AlignCentre, nullptr);
    rightScanSlider = MakeFader("RightScanSlider", fader, "Fades the scans on the right side.");
    GiveWidth(*rightSliderLabel, rightScanSlider->GetWidth());

    // The labels of the full-width sliders are aligned right, so that once they share one width
    // their texts end next to the sliders.
    rotationLabel = MakeLabel("RotationLabel", "2D Rotate", Label::AlignRight, RotationTip);
    rotationSlider = MakePlainSlider("RotationSlider", full, RotationTip);
    horizontalSliderLabel = MakeLabel("HorizontalSliderLabel", "2D Horizontal", Label::AlignCentre, HorizontalTip);
    horizontalSlider = MakeFader("HorizontalSlider", stretch, HorizontalTip);
    GiveWidth(*horizontalSliderLabel, horizontalSlider->GetWidth());
    linkedLabel = MakeLabel("LinkedLabel", "Link", Label::AlignCentre, LinkedTip);
    linked = WithTooltip(std::make_shared<CheckBox>("Linked", 0, 0), LinkedTip);
    verticalSliderLabel = MakeLabel("VerticalSliderLabel", "2D Vertical", Label::AlignCentre, VerticalTip);
    verticalSlider = MakeFader("VerticalSlider", stretch, VerticalTip);
    GiveWidth(*verticalSliderLabel, verticalSlider->GetWidth());

    centerDistanceLabel = MakeLabel("CenterDistanceLabel", "3D Distance", Label::AlignRight, DistanceTip);
    centerDistanceSlider = MakePlainSlider("CenterDistanceSlider", full, DistanceTip);
    labelRoll = MakeLabel("LabelRoll", "3D Roll", Label::AlignRight, RollTip);
    sliderRoll = MakePlainSlider("SliderRoll", full, RollTip);
    opacity3DBezierLabel = MakeLabel("Opacity3DBezierLabel", "3D Brightness", Label::AlignRight, Opacity3DBezierTip);
    opacity3DBezier = MakeFader("Opacity3DBezier", full, Opacity3DBezierTip);
    opacity3DScanLabel = MakeLabel("Opacity3DScanLabel", "3D Scans", Label::AlignRight, Opacity3DScanTip);
    opacity3DScan = MakeFader("Opacity3DScan", full, Opacity3DScanTip);

    buttonUseMouseWheel = MakeToggle("ButtonUseMouseWheel", ScrollPicture, "Scroll",
                                     "Enables/Disables using the Mouse Wheel to change slices.");
    buttonAOI = MakeToggle("ButtonAOI", QUVPicture, "QUV", "Turns the QUV Tool for the axial view On/Off.");
    buttonWireframe = MakeToggle("ButtonWireframe", WirePicture, "Wire",
                                 "Turns the wireframe view for the axial slices On/Off.");
    button2D = MakeToggle("Button2D", AxialPicture, "2D", "Turns the axial view On/Off.");
    button3D = MakeToggle("Button3D", ThreeDPicture, "3D", "Turns the 3D view On/Off.");
    buttonDraw = MakeToggle("ButtonDraw", DrawPicture, "Draw", "Turns the draw mode for the axial view On/Off.");
    buttonDrill = MakeToggle("ButtonDrill", DrillPicture, "Drill", "Opens and closes the Drill Tool.");
    buttonProximity =
        MakeToggle("ButtonProximity", ProximityPicture, "Proximity", "Opens and closes the Proximity Tool.");
    buttonDeform = MakeToggle("ButtonDeform", DeformPicture, "Deform", "Opens and closes the Deformation Tool.");
    buttonSmudge = MakeToggle("ButtonSmudge", SmudgePicture, "Smudge", "Opens and closes the Smudge Tool.");
    buttonProne = MakeToggle("ButtonProne", PronePicture, "Prone", "Turns Prone View of the axial slices On/Off.");

    // The slider works on the form's own atomic field, not on the live settings; the handler in
    // ConnectControls copies the field into them. As the binding comes before that connection, it
    // cannot set off the handler.
    rotationSlider->Bind(AtomicField(rotation_), 0.0f, RotationMinimum, RotationMaximum);

    // "LabelRoll" shares the width without being measured for it.
    const int common = std::max({rotationLabel->GetWidth(), centerDistanceLabel->GetWidth(),
                                 opacity3DBezierLabel->GetWidth(), opacity3DScanLabel->GetWidth()}) +
                       LowerLabelPadding;
    // One width for all five makes the sliders beside them start at the same place. If the
    // measured labels are 60, 84, 72 and 55 wide and the padding is 10, each becomes 94. A longer
    // roll caption would not widen the column, so it must fit into what the others need.
    for (Label* label :
         {rotationLabel.get(), centerDistanceLabel.get(), labelRoll.get(), opacity3DBezierLabel.get(),
          opacity3DScanLabel.get()})
        GiveWidth(*label, common);

    // Bound before the first frame, so the panel shows the settings at once.
    BindSettings();
}

void OpacityForm::ConnectControls() {
    // The form owns these controls and the connections end with it, so the
    // handlers never reach a form that is gone.
    connections_.emplace_back(rotationSlider->valueChanged.connect([this](std::shared_ptr<Slider>, float) {
        // Reads the bound field and not the signal's argument, so it relies on the slider having
        // stored its new value before it signals. The result is captured by value for the update.
        const double degrees = double(rotation_.load());
        CurrentSettings.Update([degrees](CurrentDrawSettings& s) { s.Rotate2DDegrees = degrees; });
    }));
    connections_.emplace_back(horizontalSlider->valueChanged.connect([](std::shared_ptr<Slider>, float) {
        // With the link on, the axis just moved sets the other: x moved to 1.5 while y is 1.0
        // leaves both at 1.5. This relies on the new x being in the settings already. Only the
        // settings are written, not the vertical slider, so the two handlers do not call each
        // other from here.
        CurrentSettings.Update([](CurrentDrawSettings& s) {
            if (s.Zoom2DLinked) s.Zoom2D.y = s.Zoom2D.x;
        });
    }));
    connections_.emplace_back(verticalSlider->valueChanged.connect([](std::shared_ptr<Slider>, float) {
        // The mirror image of the handler above: here y is the axis that was moved, so it must be
        // the source. Copying the other way would undo the user's movement.
        CurrentSettings.Update([](CurrentDrawSettings& s) {
            if (s.Zoom2DLinked) s.Zoom2D.x = s.Zoom2D.y;
        });
    }));
    // Distance and roll: the fractions' formulas work on the view settings
    // alone, so the mouse input thread applies them without the camera map.
    connections_.emplace_back(centerDistanceSlider->valueChanged.connect([this](std::shared_ptr<Slider> slider, float) {
        // Without a main view there is nothing to zoom and the movement is ignored. The position
        // is taken from the slider passed in, so the handler needs the form only for this flag.
        if (mainViewExists_) SetViewZoomFraction(double(slider->GetPosition()));
    }));
    connections_.emplace_back(sliderRoll->valueChanged.connect([this](std::shared_ptr<Slider> slider, float) {
        if (mainViewExists_) SetViewRotationFraction(double(slider->GetPosition()));
    }));
    // Both make the scene draw its structures again in the new mode.
    connections_.emplace_back(
        buttonWireframe->changed.connect([](std::shared_ptr<CheckBox>, bool) { ElementHighlightChanged()(); }));
    // The signal goes out with a null argument and not with a particular group. Neither handler
    // looks at the button's new state, so switching the wireframe on and switching it off raise
    // the same two signals.
    connections_.emplace_back(
        buttonWireframe->changed.connect([](std::shared_ptr<CheckBox>, bool) { ElementGroupChanged()(nullptr); }));
}

void OpacityForm::MakeMenus() {
    // None of the items in either menu captures the form, so they depend only on global state. The
    // ones that flip a setting do so directly in the handler, while the view reset and the
    // lighting form go through the render task queue.
    auto axial = std::make_shared<Menu>();
    // This item and the next do nothing while there is no DataSynk; the clamp item further down
    // has no such condition.
    axial->AddItem("Name Toggle", [] {
        if (HasDataSynk()) InvertSetting<&CurrentDrawSettings::ShowTooltips>();
    });
    axial->AddItem("Coordinates Toggle", [] {
        if (HasDataSynk()) InvertSetting<&CurrentDrawSettings::ShowCoordinates>();
    });
    axial->AddItem("Clamp Scroll Toggle", [] { InvertSetting<&CurrentDrawSettings::ClampScrollToggle>(); });
    axial->AddItem("Highlight Multiple Toggle", [] {
        // The flag is a static member, so it holds for every body area and outlasts the current
        // one. The current area is only asked for to ignore the click when there is none.
        if (CurrentBodyArea()) BodyArea::MultipleHighlight = !BodyArea::MultipleHighlight;
    });
    axial->AddItem("Reset View", ResetViewOfBodyArea);
    // The button shares ownership of the menu, which therefore outlives this function.
    button2D->contextMenu = axial;

    auto view3D = std::make_shared<Menu>();
    view3D->AddItem("Clamp Rotation Toggle", [] { InvertSetting<&CurrentDrawSettings::ClampRotationToggle>(); });
    view3D->AddItem("Spin Toggle", [] { InvertSetting<&CurrentDrawSettings::EnabledSpin>(); });
    view3D->AddItem("Precession Toggle", [] { InvertSetting<&CurrentDrawSettings::EnabledPrecess>(); });
    view3D->AddItem("Lighting Configuration", ShowLightingForm);
    view3D->AddItem("Reset View", ResetViewOfBodyArea);
    view3D->AddItem("Reset Lighting", [] { LightingSettings::SetDefaults(); });
    button3D->contextMenu = view3D;
}

void OpacityForm::LayOut() {
    // Asked once and captured by value, so both fade columns are built alike. A session that
    // changes its kind afterwards keeps the arrangement until the form is laid out again.
    const bool remote = IsRemoteSession();
    // Over a remote desktop connection the scan faders are made but not
    // placed: the scans' fading is left out there.
    // Each caption is as wide as its slider and stands at the slider's left
    // edge, its text centred: over the slider however wide the panel's
    // columns grow, where centring it in the column would not be.
    auto fadeColumn = [remote](const std::shared_ptr<Slider>& slider, const std::shared_ptr<Label>& label,
                               const std::shared_ptr<Slider>& scanSlider) {
        // The scan slider is left out of the column only. It still exists as a member, so code
        // that sizes or binds it needs no test for a remote session.
        return remote ? Column({Fixed(slider), Fixed(label)}) : Column({Fixed(slider), Fixed(label), Fixed(scanSlider)});
    };
    auto fades = std::make_shared<EqualHorizontalLayout>(0);
    fades->AddChild(fadeColumn(leftSlider, leftSliderLabel, leftScanSlider));
    fades->AddChild(fadeColumn(rightSlider, rightSliderLabel, rightScanSlider));

    const ControlPtr toggles =
        Centred(SpacedRow({buttonUseMouseWheel, buttonAOI, buttonWireframe, button2D, button3D, buttonDraw, buttonDrill,
                           buttonProximity, buttonDeform, buttonSmudge, buttonProne},
                          DefaultSpacer));

    // The link column is the middle one of three. Its label and check box are centred, while the
    // captions on either side already have the width of their sliders and need no centring.
    const ControlPtr stretch = std::make_shared<CenterPriorityLayout>(
        Column({Fixed(horizontalSliderLabel), Fixed(horizontalSlider)}),
        Column({Centred(Fixed(linkedLabel)), Centred(Fixed(linked))}),
        Column({Fixed(verticalSliderLabel), Fixed(verticalSlider)}));

    rootLayout = std::make_shared<VerticalLayout>();
    // The array's order is the order from top to bottom. In the lower rows the label keeps its
    // width and the slider takes the stretched cell. The row for the 3D scans is placed in a
    // remote session too; only the 2D scan faders are dropped there.
    const ControlPtr rows[] = {
        fades,
        toggles,
        stretch,
        SpacedRow({Fixed(rotationLabel), StretchedCell(rotationSlider)}, DefaultSpacer),
        SpacedRow({Fixed(centerDistanceLabel), StretchedCell(centerDistanceSlider)}, DefaultSpacer),
        SpacedRow({Fixed(labelRoll), StretchedCell(sliderRoll)}, DefaultSpacer),
        SpacedRow({Fixed(opacity3DBezierLabel), StretchedCell(opacity3DBezier)}, DefaultSpacer),
        SpacedRow({Fixed(opacity3DScanLabel), StretchedCell(opacity3DScan)}, DefaultSpacer),
    };
    bool first = true;
    for (const ControlPtr& row : rows) {
        // The same rule as in Column: eight rows get seven spacers.
        if (!first) rootLayout->AddChild(DefaultSpacer);
        rootLayout->AddChild(row);
        first = false;
    }
    // Both members refer to the same layout: the form works with content, while rootLayout keeps
    // the concrete type and is what PlaceAtBottomCentre measures.
    content = rootLayout;
    // No shared pointer owns the form yet; the layout only hands its
    // controls to it and keeps no pointer to it, so a non-owning one serves.
    content->AddToParent(ControlPtr(ControlPtr(), this));
}

void OpacityForm::PlaceAtBottomCentre() {
    // The layout has to run first, since the height read next is its result. Before it, the form
    // would be sized from stale numbers.
    Relayout();
    const int formHeight = rootLayout->GetHeight() + 20;
    const int formWidth = GetWidth();
    // The arguments are top, left, width and height. In a space 1920 wide and 1080 high, a layout
    // of height 380 and a form of width 630 give a form height of 400, a top of 1080 - 400 = 680
    // and a left of 960 - 315 = 645. A form taller than the space gets a negative top, so its
    // upper part is cut off and its lower edge stays in view.
    SetBounds(GL::ScaledCellHeight - formHeight, GL::ScaledCellWidth / 2 - formWidth / 2, formWidth, formHeight);
}
