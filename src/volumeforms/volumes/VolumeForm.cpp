// The volume list form's controls, layout and wiring. The per-frame update,
// the list and the handlers live in VolumeFormActions.cpp.
#include "volumeforms/volumes/VolumeForm.h"

#include "anatomy/views/BodyArea2DView.h"
#include "anatomy/views/BodyArea3DView.h"
#include "anatomy/views/PlaneMatrices.h"
#include "gl/view/Viewport.h"
#include "gui/controls/ZOrderBands.h"
#include "gui/groups/ControlGroup.h"
#include "gui/layouts/CellLayouts.h"
#include "gui/layouts/ListLayouts.h"
#include "gui/layouts/SharedSpacers.h"
#include "gui/layouts/SingleChildLayouts.h"
#include "gui/scrolling/ScrollingControl.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/PictureButtons.h"
#include "gui/widgets/ToggleButtons.h"
#include "volume/set/VolumeTexture.h"
#include "volumeforms/shared/FormRows.h"
#include "volumeforms/transfer/WindowHistogram.h"

namespace {

using ControlPtr = Control::ControlPtr;

// The form leaves the tool bar above it and this much of the GUI around it.
constexpr int PlacedTop = 128;
constexpr int PlacedLeft = 10;
// Taken once from the width and once from the height. With PlacedLeft at 10 this leaves 10 units
// free on the right and 20 at the bottom.
constexpr int PlacedMargin = 20;

// The cast is unchecked, so it holds only as long as SpacedRow builds a HorizontalLayout.
std::shared_ptr<HorizontalLayout> Row(std::initializer_list<ControlPtr> cells, const ControlPtr& gap) {
    return std::static_pointer_cast<HorizontalLayout>(SpacedRow(cells, gap));
}

}  // namespace

// The order of the steps matters. The controls must exist before the rows that hold them,
// BuildLeftColumn makes the buttonRow that LayOut places, and Relayout needs both the content and
// the final bounds. Connect comes last, so the initial Check calls in MakeControls reach none of
// the form's handlers.
VolumeForm::VolumeForm(String formName, int topValue, int leftValue, int widthValue, int heightValue)
    : MinimalForm(std::move(formName), topValue, leftValue, widthValue, heightValue) {
    MakeControls(widthValue, heightValue);
    // Stands only until OnUpdate finds a scan set and writes its own title.
    SetTitle("Image Sets");
    BuildLeftColumn();
    LayOut();
    // For a GUI cell of 1920 by 1080 this gives 1900 by 932 at (10, 128), ending at 1910 and 1060.
    SetBounds(PlacedTop, PlacedLeft, GL::ScaledCellWidth - PlacedMargin,
              GL::ScaledCellHeight - PlacedTop - PlacedMargin);
    Relayout();
    Connect();
    zOrder = WorkspaceZOrder;
    movableX = false;
    movableY = false;
    resizableLeft = false;
    resizableRight = false;
    resizableTop = false;
    resizableBottom = false;
    allowDetach = false;
    minimizeBox->hidden = true;
}

// connections_ is the last member declared and so the first destroyed: the handlers, which capture
// a plain this, are disconnected before the form lets go of its controls.
VolumeForm::~VolumeForm() = default;

// Sizes come from the constructor's arguments, not from the bounds set later. A height of 900
// gives previews of 600 by 600 and a histogram of 600 by 300, as wide as the preview above it.
void VolumeForm::MakeControls(int w, int h) {
    const int v = 2 * h / 3;
    labelProjection = std::make_shared<Label>("LabelProjection", 0, 0, 0, "Preview Projection: ", Label::AlignRight);
    toggleAxial = std::make_shared<ToggleButton>("ToggleAxial", 0, 0, "Axial");
    toggleSagittal = std::make_shared<ToggleButton>("ToggleSagittal", 0, 0, "Sagittal");
    toggleCoronal = std::make_shared<ToggleButton>("ToggleCoronal", 0, 0, "Coronal");
    toggle3D = std::make_shared<ToggleButton>("Toggle3D", 0, 0, "3D");
    // Matches the initial viewIndex_, ViewAxial. The two must agree, because OnUpdate shows the
    // preview by index and does not look at these toggles.
    toggleAxial->Check(false);

    keyAxialQuad = std::make_shared<BodyArea2DView>("KeyAxialQuad", AxialPlaneMatrix, AxialPlaneFlipped, false);
    keySagittalQuad = std::make_shared<BodyArea2DView>("KeySagittalQuad", SagittalPlaneMatrix, SagittalPlaneFlipped,
                                                       SagittalNormalNegated);
    keyCoronalQuad = std::make_shared<BodyArea2DView>("KeyCoronalQuad", CoronalPlaneMatrix, CoronalPlaneFlipped, false);
    key3DQuad = MakeBodyArea3DView("Key3DQuad", 0, 0, 256, 256, "BodyArea");
    // All four start hidden; OnUpdate then unhides the one that viewIndex_ names, once there is a
    // scan set.
    for (const ControlPtr& view : Views()) {
        view->SetBounds(0, 0, v, v);
        view->hidden = true;
    }
    // Agrees with the structures toggle starting at Off: OnUpdate copies the state of
    // toggleStructuresOn into these flags each time it gets as far as the previews.
    keyAxialQuad->primary = false;
    keySagittalQuad->primary = false;
    keyCoronalQuad->primary = false;
    key3DQuad->primary = false;

    labelView = std::make_shared<Label>("LabelView", 0, 0, 200, "Show Scans: ", Label::AlignRight);
    toggleAll = std::make_shared<ToggleButton>("ToggleAll", 0, 0, "Visible");
    toggleSingle = std::make_shared<ToggleButton>("ToggleSingle", 0, 0, "Selected");
    toggleAll->Check(false);
    labelStructures =
        std::make_shared<Label>("LabelStructures", 0, 0, 200, "Interact with Structures: ", Label::AlignRight);
    toggleStructuresOn = std::make_shared<ToggleButton>("ToggleStructures", 0, 0, "On");
    toggleStructuresOff = std::make_shared<ToggleButton>("ToggleStructures", 0, 0, "Off");
    toggleStructuresOff->Check(false);

    histogram = std::make_shared<WindowHistogram>("Histogram", 0, 0, v, h / 3);
    volumes = std::make_shared<VerticalControlGroup>("Volumes", 0, 0, 512, 512, false);
    scrollVolumes = std::make_shared<ScrollingControl>("ScrollVolumes", 0, 0, w / 2, h / 2);
    // The scrolling control keeps this one group as its content. RebuildVolumeList empties and
    // refills the group itself, so the content need not be set again.
    scrollVolumes->SetContent(volumes);
    leftSide = std::make_shared<VerticalControlGroup>("LeftSide", 0, 0, 512, h, true);

    buttonRemoveAllScans = std::make_shared<Button>("ButtonRemoveAllScans", 0, 0, "Remove All Scans");
    buttonRemoveAllObjects = std::make_shared<Button>("ButtonRemoveAllObjects", 0, 0, "Remove All Objects");
    buttonClearAlignments = std::make_shared<Button>("ButtonClearAlignments", 0, 0, "Clear Alignments");
}

// Runs again at every change of view, through BuildLeftColumn. The first three rows are new
// layouts each time, but they hold the same controls, so toggle states and connections survive.
void VolumeForm::BuildControlRows() {
    projectionRow = Row({labelProjection, toggleAxial, toggleSagittal, toggleCoronal, toggle3D}, DefaultSpacer);
    showScansRow = Row({labelView, toggleAll, toggleSingle}, DefaultSpacer);
    structuresRow = Row({labelStructures, toggleStructuresOn, toggleStructuresOff}, DefaultSpacer);
    // The button row sits in the form's own layout, which is built once.
    if (!buttonRow) {
        // With no common gap, the spacers stand among the cells: one DefaultSpacer between the two
        // remove buttons, and two QuadSpacers that set the clear button further apart.
        buttonRow = Row({buttonRemoveAllScans, DefaultSpacer, buttonRemoveAllObjects, QuadSpacer, QuadSpacer,
                         buttonClearAlignments},
                        nullptr);
    }
}

// Only adds to leftSide, so a caller that rebuilds must clear it first and store the new
// viewIndex_ before the call, as OnViewToggle does. Of the four previews only the current one
// enters the column, which is why a change of view needs a rebuild and not just a change of the
// hidden flags.
void VolumeForm::BuildLeftColumn() {
    BuildControlRows();
    const ControlPtr items[] = {
        projectionRow,
        DoubleSpacer,
        std::make_shared<FixedSizeLayout>(CurrentView()),
        DoubleSpacer,
        showScansRow,
        TinySpacer,
        structuresRow,
        DoubleSpacer,
        std::make_shared<StretchVerticalLayout>(std::make_shared<FixedWidthLayout>(histogram)),
    };
    // The rows are layouts: each adds its own controls to the column, placed
    // in the column's frame. Added as controls themselves, they would offset
    // their controls a second time by their own position.
    leftSide->AddItems({std::begin(items), std::end(items)});
}

void VolumeForm::LayOut() {
    auto layout = std::make_shared<HorizontalLayout>();
    // The column goes in as one control, so its items can be replaced later without building this
    // layout again.
    layout->AddChild(leftSide);
    layout->AddChild(DoubleSpacer);
    layout->AddChild(
        std::make_shared<BottomPriorityLayout>(scrollVolumes, std::make_shared<AlignLayout>(AlignLayout::Right, buttonRow), 4));
    content = layout;
    // No shared pointer owns the form yet; the layout only hands its
    // controls to it and keeps no pointer to it, so a non-owning one serves.
    content->AddToParent(ControlPtr(ControlPtr(), this));
}

// Must run once only, since a second call would connect each handler twice.
void VolumeForm::Connect() {
    // The form owns these controls and the connections end with it.
    connections_.emplace_back(VolumeTexture::TexturesModifiedSignal().connect([this] { RebuildVolumeList(); }));
    // One handler serves all four toggles and finds the new view index by comparing the sender
    // with them.
    for (const auto& toggle : {toggleAxial, toggleSagittal, toggleCoronal, toggle3D})
        connections_.emplace_back(
            toggle->changed.connect([this](std::shared_ptr<CheckBox> sender, bool) { OnViewToggle(sender); }));
    // This toggle and the next form a pair, as do the two structures toggles: each handler sets
    // the partner to the opposite state through SetCheckBoxSilently, so that the two handlers do
    // not set each other off.
    connections_.emplace_back(toggleAll->changed.connect([this](std::shared_ptr<CheckBox>, bool) { OnShowAllChanged(); }));
    connections_.emplace_back(
        toggleSingle->changed.connect([this](std::shared_ptr<CheckBox>, bool) { OnShowSelectedChanged(); }));
    connections_.emplace_back(
        toggleStructuresOn->changed.connect([this](std::shared_ptr<CheckBox>, bool) { OnStructuresOnChanged(); }));
    connections_.emplace_back(
        toggleStructuresOff->changed.connect([this](std::shared_ptr<CheckBox>, bool) { OnStructuresOffChanged(); }));
    connections_.emplace_back(
        buttonRemoveAllScans->click.connect([this](std::shared_ptr<Button>) { OnRemoveAllScans(); }));
    connections_.emplace_back(
        buttonRemoveAllObjects->click.connect([this](std::shared_ptr<Button>) { OnRemoveAllObjects(); }));
    connections_.emplace_back(
        buttonClearAlignments->click.connect([this](std::shared_ptr<Button>) { OnClearAlignments(); }));
}

// The order must match the View constants, because CurrentView uses the index as a position here.
// A new projection needs its place in both, and in the toggle array of OnViewToggle.
std::vector<std::shared_ptr<Control>> VolumeForm::Views() const {
    return {keyAxialQuad, keySagittalQuad, keyCoronalQuad, key3DQuad};
}

std::shared_ptr<Control> VolumeForm::CurrentView() const {
    const std::vector<ControlPtr> views = Views();
    // Read once, so the range test and the access use the same value. An index outside 0 to 3,
    // such as -1 or 4, falls back to the axial preview.
    const int index = viewIndex_.load();
    return views[std::size_t(index >= 0 && index < int(views.size()) ? index : ViewAxial)];
}
