/*
 * Builds a hidden form with two slice views beside a column of step and toggle buttons, and keeps
 * it in step with the scene by polling. The constructor makes the controls first and then lays
 * them out, since the layout takes the finished pointers. From then on OnUpdate pulls in the slice
 * number, the highlighted name and the workspace's visibility. The other direction runs through
 * signals: the toggle's slots show or hide the workspace held in ActiveKeyAlignForm, and the next
 * OnUpdate reads the outcome back into the toggle.
 */
#include "tools/alignment/KeyForm.h"

#include <string>
#include <utility>

#include "anatomy/scene/BodyArea.h"
#include "anatomy/scene/DataSynk.h"
#include "anatomy/views/PlaneMatrices.h"
#include "gl/window/WindowState.h"
#include "gui/layouts/ListLayouts.h"
#include "gui/layouts/SharedSpacers.h"
#include "gui/layouts/SingleChildLayouts.h"
#include "gui/widgets/CheckBox.h"
#include "gui/widgets/DropDownBox.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/PictureButtons.h"
#include "gui/widgets/ToggleButtons.h"
#include "tools/alignment/AlignmentPictures.h"
#include "tools/alignment/KeyAlignView.h"
#include "tools/pointer/SliceStepButtons.h"
#include "volume/elements/HighlightText.h"
#include "volumeforms/shared/VolumeFormSlots.h"

KeyForm::KeyForm(String formName, int topValue, int leftValue, int widthValue, int heightValue)
    : MinimalForm(std::move(formName), topValue, leftValue, widthValue, heightValue) {
    MakeControls();
    LayOut();
    // The right, top and bottom flags hold until the first OnUpdate, which derives them from the
    // movable flags; the left one is not touched again here.
    resizableLeft = resizableRight = resizableTop = resizableBottom = false;
    SetAutoHideEdge(GL::FullScreen ? EdgeRight : EdgeNone, false);
    SetTitle("Key");
    SetHidden(true);
}

KeyForm::~KeyForm() {
    // The slots capture a bare this, so they are cut before the controls and the base form are
    // taken down.
    for (boost::signals2::scoped_connection& connection : connections_) connection.disconnect();
}

void KeyForm::MakeControls() {
    upSlice = MakeAlignmentButton("UpSlice", UpSlicePicture, "Up", "Move up the body one slice.");
    downSlice = MakeAlignmentButton("DownSlice", DownSlicePicture, "Down", "Move down the body one slice.");
    enableAlignButton =
        MakeAlignmentToggle("EnableAlignButton", QuadViewPicture, "QuadView", "Open the alignment tool.");
    // The label gets the width the two step buttons leave, so both must exist by now: a form 400
    // wide with buttons of 60 gives a label of 280.
    labelText = std::make_shared<Label>("LabelText", 0, 0, int(width) - upSlice->GetWidth() - downSlice->GetWidth(),
                                        String(), Label::AlignLeft);
    labelText->elide = true;
    labelText->SetTooltip("The name of the currently highlighted structure.");
    keySagittal =
        std::make_shared<KeyAlignView>("KeySagittal", SagittalPlaneMatrix, SagittalPlaneFlipped, SagittalNormalNegated);
    keyCoronal = std::make_shared<KeyAlignView>("KeyCoronal", CoronalPlaneMatrix, CoronalPlaneFlipped, false);

    labelMainView = std::make_shared<Label>("LabelMainView", 0, 0, 0, "Main View: ", Label::AlignLeft);
    labelMainView->SetTooltip("The orientation of the current 2D view.");
    dropDownMainView = std::make_shared<DropDownBox>("DropDownMainView", 0, 0, 250);
    dropDownMainView->SetTooltip("Changes the orientation of the current 2D view.");
    // The entries go in before selectionChanged is connected, so filling the box cannot call
    // OnMainViewChanged.
    for (const char* orientation : {"Axial", "Sagittal", "Coronal"}) dropDownMainView->AddText(orientation);

    // The form owns the toggle and the box; the connections end with the form.
    connections_.emplace_back(
        dropDownMainView->selectionChanged.connect([this](std::shared_ptr<DropDownBox>, String) { OnMainViewChanged(); }));
    dropDownMainView->SelectFirst(true);
    connections_.emplace_back(
        enableAlignButton->checked.connect([this](std::shared_ptr<CheckBox>, bool) { OnQuadViewChecked(); }));
    connections_.emplace_back(
        enableAlignButton->unchecked.connect([this](std::shared_ptr<CheckBox>, bool) { OnQuadViewUnchecked(); }));
}

void KeyForm::LayOut() {
    const auto buttons = std::make_shared<VerticalLayout>();
    // The casts give the braced list a single element type; a range-for over mixed pointer types
    // would not compile.
    for (const std::shared_ptr<Control>& control :
         {ControlPtr(upSlice), DefaultSpacer, ControlPtr(downSlice), QuadSpacer, QuadSpacer, ControlPtr(enableAlignButton)})
        buttons->AddChild(control);
    const auto views = std::make_shared<EqualHorizontalLayout>(4);
    views->AddChild(keySagittal);
    views->AddChild(keyCoronal);
    const auto row = std::make_shared<HorizontalLayout>();
    row->AddChild(buttons);
    row->AddChild(DefaultSpacer);
    row->AddChild(views);

    const auto column = std::make_shared<VerticalLayout>();
    column->AddChild(std::make_shared<StretchHorizontalLayout>(labelText));
    column->AddChild(DefaultSpacer);
    column->AddChild(std::make_shared<StretchFullLayout>(row));
    content = column;
    // No shared pointer owns the form yet; the layout only hands its
    // controls to it, so a non-owning one serves.
    content->AddToParent(ControlPtr(ControlPtr(), this));
    SetBounds(top, left, width, height);
}

void KeyForm::OnUpdate() {
    const std::shared_ptr<DataSynk> synk = TheDataSynk.Get();
    String title = "Key";
    // The function is tested before it is called, because calling an empty std::function throws.
    // At slice 42 the title reads "Key - 42"; with no scene or the flag off it stays "Key".
    if (synk && tumorMode && tumorMode()) title += " - " + std::to_string(synk->GetCurrentSlice());
    if (GetText() != title) SetTitle(title);

    // shownLabel_ remembers the text last handed over, so an unchanged name costs no label update.
    // The move comes last because name may be empty after it.
    if (String name = GetHighlightText(); name != shownLabel_) {
        labelText->SetText(name);
        shownLabel_ = std::move(name);
    }

    // Silent, so following the workspace never opens or closes it.
    if (const ControlPtr workspace = ActiveKeyAlignForm.Get())
        SetCheckBoxSilently(enableAlignButton, !workspace->IsHidden());

    MinimalForm::OnUpdate();
    WireSliceButtons();

    // Read after the base update, so a change made there to the movable flags counts in the same
    // frame. Once Dock has cleared both flags these three edges stop resizing; one movable
    // direction is enough to free them.
    const bool movable = movableX || movableY;
    resizableRight = resizableTop = resizableBottom = movable;
}

void KeyForm::WireSliceButtons() { WireSliceStepButtons(*upSlice, *downSlice, connections_); }

void KeyForm::Dock() {
    movableX = movableY = false;
    SetAutoHideEdge(GL::FullScreen ? EdgeRight : EdgeNone, false);
    SetAutoHide(true);
    Relayout();
}

void KeyForm::OnMainViewChanged() {
    // The test also ends any recursion: should SelectFirst raise selectionChanged, the nested call
    // finds a text and does nothing.
    if (dropDownMainView->GetSelectedText().empty()) dropDownMainView->SelectFirst(true);
}

void KeyForm::OnQuadViewChecked() {
    // The local shared pointer keeps the workspace alive for the length of the call.
    if (const ControlPtr workspace = ActiveKeyAlignForm.Get()) workspace->Show(true);
}

void KeyForm::OnQuadViewUnchecked() {
    if (const ControlPtr workspace = ActiveKeyAlignForm.Get()) workspace->Hide();
}
