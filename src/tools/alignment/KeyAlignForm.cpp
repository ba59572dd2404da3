/*
 * Turns clicks on a column of buttons into edits of the shared draw settings, the body area and
 * the volume set, beside three slice views and a 3D view. The mode toggles are bound to flags in
 * CurrentSettings and the slice views read those flags for themselves, so the form does not hand a
 * mode to a view. A change of an align mode also shows or hides the reference structures. The
 * constructor makes the controls, connects them and lays them out in that order, because the later
 * steps dereference what the first one makes.
 */
#include "tools/alignment/KeyAlignForm.h"

#include <utility>

#include "anatomy/scene/BodyArea.h"
#include "anatomy/scene/DataSynk.h"
#include "anatomy/views/BodyArea3DView.h"
#include "anatomy/views/PlaneMatrices.h"
#include "gl/view/LiveDrawSettings.h"
#include "gl/view/Viewport.h"
#include "gui/controls/DrawOrigin.h"
#include "gui/controls/GuiColors.h"
#include "gui/controls/TreeState.h"
#include "gui/controls/ZOrderBands.h"
#include "gui/fonts/StartupFonts.h"
#include "gui/layouts/CellLayouts.h"
#include "gui/layouts/ListLayouts.h"
#include "gui/layouts/SharedSpacers.h"
#include "gui/layouts/SingleChildLayouts.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/PictureButtons.h"
#include "gui/widgets/ToggleButtons.h"
#include "platform/input/VirtualKeys.h"
#include "tools/alignment/AlignmentPictures.h"
#include "tools/alignment/KeyAlignView.h"
#include "tools/alignment/ReorientForm.h"
#include "volume/elements/Element.h"
#include "volume/set/VolumeTexture.h"
#include "volumeforms/shared/VolumeFormSlots.h"

namespace {

// Null when there is no DataSynk or it has no body area, so callers test the result before using
// it.
std::shared_ptr<BodyArea> SceneBodyArea() {
    const std::shared_ptr<DataSynk> synk = TheDataSynk.Get();
    return synk ? synk->GetBodyArea() : nullptr;
}

// Writes the three flags in one Update. RotateMode and RecenterMode are not touched, so they keep
// their values through Show and Hide.
void SetModes(bool align, bool alignTexture, bool pan) {
    CurrentSettings.Update([&](CurrentDrawSettings& s) {
        s.AlignMode = align;
        s.AlignTextureMode = alignTexture;
        s.PanMode = pan;
    });
}

void ShowBothSides(Element* element, bool visible) {
    Element::SetVisible(element, {visible, visible, true});
}

// The reference structures' root on both sides, and the body area's origin
// crosshair, shown or hidden together.
void ShowReferenceStructures(bool visible, bool create) {
    // With create false a missing root is not made just to change its visibility.
    ShowBothSides(create ? Element::FindOrCreate(BodyArea::AnatomyRootUid) : Element::Find(BodyArea::AnatomyRootUid),
                  visible);
    if (const std::shared_ptr<BodyArea> area = SceneBodyArea()) ShowBothSides(area->GetOriginCrosshair(), visible);
}

// The labels take the buttons' width, so the column has one width from top to bottom.
std::shared_ptr<Label> MakeColumnLabel(const char* name, const char* text) {
    return std::make_shared<Label>(name, 0, 0, AlignmentControlWidth(), text, Label::AlignLeft);
}

}  // namespace

KeyAlignForm::KeyAlignForm(String formName, int topValue, int leftValue, int widthValue, int heightValue)
    : MinimalForm(std::move(formName), topValue, leftValue, widthValue, heightValue) {
    // The reorientation form becomes a child of the document, so it is made only when there is
    // one. Otherwise TheReorientForm is not set here, and OnReorient does nothing if it is empty.
    if (GetLockedDocument()) {
        const int guiHeight = GL::ScaledCellHeight;
        auto reorient = std::make_shared<ReorientForm>("ReorientForm", guiHeight / 2, 600, 400, 75);
        TheReorientForm.Set(reorient);
        if (const std::shared_ptr<Control> document = GetLockedDocument()) document->AddChild(reorient);
    }
    MakeControls();
    Connect();
    LayOut();
    zOrder = WorkspaceZOrder;
    minimizeBox->SetHidden(true);
    allowDetach = false;
    // SetHidden rather than Hide, which would also clear the shared mode flags and hide the
    // anatomy root while the form is still being built.
    SetHidden(true);
}

// The slots capture a bare this, so the connections are ended here, before any control or other
// member of the form is destroyed.
KeyAlignForm::~KeyAlignForm() {
    for (boost::signals2::scoped_connection& connection : connections_) connection.disconnect();
}

void KeyAlignForm::MakeControls() {
    key3DAlign = MakeBodyArea3DView("Key3DAlign", 0, 0, 256, 256, "BodyArea");
    keyAxialAlign = std::make_shared<KeyAlignView>("KeyAxialAlign", AxialPlaneMatrix, AxialPlaneFlipped, false);
    keySagittalAlign = std::make_shared<KeyAlignView>("KeySagittalAlign", SagittalPlaneMatrix, SagittalPlaneFlipped,
                                                      SagittalNormalNegated);
    keyCoronalAlign =
        std::make_shared<KeyAlignView>("KeyCoronalAlign", CoronalPlaneMatrix, CoronalPlaneFlipped, false);

    labelControls = MakeColumnLabel("LabelControls", "View Controls");
    buttonPanMode = MakeAlignmentToggle("ButtonPanMode", TranslatePicture, "Translate",
                                        "Toggles the ability to pan the views to center them.");
    buttonRotateMode = MakeAlignmentToggle("ButtonRotateMode", RotatePicture, "Rotate",
                                           "Toggles the ability to rotate the views to orient them.");
    buttonZoomIn = MakeAlignmentButton("ButtonZoomIn", ZoomInPicture, "Zoom In", "Zoom in the views.");
    buttonZoomOut = MakeAlignmentButton("ButtonZoomOut", ZoomOutPicture, "Zoom Out", "Zoom out the views.");
    labelAlignments = MakeColumnLabel("LabelAlignments", "Align");
    alignModeButton = MakeAlignmentToggle("AlignModeButton", AnatomyPicture, "Anatomy",
                                          "Toggles the ability to align or just view the alignment.");
    buttonAlignTextureMode = MakeAlignmentToggle("ButtonAlignTextureMode", ImagesPicture, "Images",
                                                 "Toggles the ability to align or just view the alignment of the scan.");
    buttonReorient = MakeAlignmentButton("ButtonReorient", ReorientPicture, "Reorient",
                                         "Chooses a primary orientation for the images.  (Use the Body Area or Images.)");
    labelReset = MakeColumnLabel("LabelReset", "Reset Alignment");
    buttonReset = MakeAlignmentButton("ButtonReset", ResetPicture, "Reset",
                                      "Reset the current alignment to the original configuration.");
    labelTrack = MakeColumnLabel("LabelTrack", "Track Position");
    buttonTrack = MakeAlignmentToggle("ButtonPanMode", TrackPicture, "Track",
                                      "Toggles re-centering the view whenever a new coordinate is chosen.");
    buttonClose = MakeAlignmentButton("ButtonClose", ClosePicture, "Close", "Close the Quad View.");
    BindToggles();
}

// Runs once while the controls are made and again on each OnUpdate, so it has to stay repeatable.
// Each toggle is tied to a different flag; a new mode needs a flag here and a place in the toggle
// lists of Connect and OnModeToggle.
void KeyAlignForm::BindToggles() {
    alignModeButton->Bind(LiveField<&CurrentDrawSettings::AlignMode>(CurrentSettings), false);
    buttonAlignTextureMode->Bind(LiveField<&CurrentDrawSettings::AlignTextureMode>(CurrentSettings), false);
    buttonPanMode->Bind(LiveField<&CurrentDrawSettings::PanMode>(CurrentSettings), false);
    buttonRotateMode->Bind(LiveField<&CurrentDrawSettings::RotateMode>(CurrentSettings), false);
    buttonTrack->Bind(LiveField<&CurrentDrawSettings::RecenterMode>(CurrentSettings), false);
}

void KeyAlignForm::Connect() {
    // The form owns every control; the connections end with it.
    const auto click = [this](const std::shared_ptr<PictureButton>& button, void (KeyAlignForm::*slot)()) {
        connections_.emplace_back(button->click.connect([this, slot](std::shared_ptr<Button>) { (this->*slot)(); }));
    };
    click(buttonZoomIn, &KeyAlignForm::OnZoomIn);
    click(buttonZoomOut, &KeyAlignForm::OnZoomOut);
    connections_.emplace_back(
        alignModeButton->changed.connect([this](std::shared_ptr<CheckBox>, bool) { OnAnatomyModeChanged(); }));
    connections_.emplace_back(
        buttonAlignTextureMode->changed.connect([this](std::shared_ptr<CheckBox>, bool) { OnImagesModeChanged(); }));
    click(buttonReorient, &KeyAlignForm::OnReorient);
    // Has to be connected before the slot at the end of this method that unchecks every toggle.
    // Boost.Signals2 calls ungrouped slots in the order they were connected, and OnReset calls
    // ResetRotation, which reads the align flags to choose what to reset.
    click(buttonReset, &KeyAlignForm::OnReset);
    connections_.emplace_back(buttonClose->click.connect([this](std::shared_ptr<Button>) { Hide(); }));
    for (const std::shared_ptr<PictureToggleButton>& toggle :
         {buttonTrack, buttonPanMode, buttonRotateMode, alignModeButton, buttonAlignTextureMode}) {
        // The sender is passed on so that OnModeToggle can tell the toggle that was clicked from
        // the four it has to uncheck.
        connections_.emplace_back(toggle->checked.connect(
            [this](std::shared_ptr<CheckBox> sender, bool) { OnModeToggle(sender); }));
    }
    // After the reset's own slot: the reset switches every mode off.
    connections_.emplace_back(buttonReset->click.connect([this](std::shared_ptr<Button>) { OnModeToggle(nullptr); }));
}

void KeyAlignForm::LayOut() {
    const auto column = std::make_shared<VerticalLayout>();
    const auto add = [&](const std::shared_ptr<Control>& control) { column->AddChild(control); };
    add(labelControls);
    add(TinySpacer);
    add(buttonPanMode);
    add(DefaultSpacer);
    add(buttonRotateMode);
    add(DefaultSpacer);
    add(buttonZoomIn);
    add(DefaultSpacer);
    add(buttonZoomOut);
    add(DoubleSpacer);
    add(labelAlignments);
    add(TinySpacer);
    add(alignModeButton);
    add(DefaultSpacer);
    add(buttonAlignTextureMode);
    add(DefaultSpacer);
    add(buttonReorient);
    add(DoubleSpacer);
    add(labelReset);
    add(TinySpacer);
    add(buttonReset);
    add(DoubleSpacer);
    add(labelTrack);
    add(TinySpacer);
    add(buttonTrack);
    add(DoubleSpacer);
    // The close button is last in the column and sits in a layout that aligns it to the bottom,
    // apart from the groups above.
    add(std::make_shared<AlignLayout>(AlignLayout::Bottom, buttonClose));

    const auto row = std::make_shared<HorizontalLayout>();
    row->AddChild(column);
    row->AddChild(DefaultSpacer);
    row->AddChild(std::make_shared<StretchFullLayout>(
        std::make_shared<QuadLayout>(keyAxialAlign, key3DAlign, keySagittalAlign, keyCoronalAlign, 4)));
    content = row;
    // No shared pointer owns the form yet; the layout only hands its
    // controls to it, so a non-owning one serves.
    content->AddToParent(ControlPtr(ControlPtr(), this));
    const int guiWidth = GL::ScaledCellWidth, guiHeight = GL::ScaledCellHeight;
    // Replaces the geometry passed to the constructor. With a GUI of 1600 by 900 the form becomes
    // 1580 by 880, which leaves 10 free on each side.
    SetBounds(10, 10, guiWidth - 20, guiHeight - 20);
}

void KeyAlignForm::OnUpdate() { BindToggles(); }

void KeyAlignForm::OnDrawOverlay() {
    const OwnDrawingFrame ownFrame;
    const std::shared_ptr<BodyArea> area = SceneBodyArea();
    // The order of the tests matters: the area is checked for null before it is asked about its
    // slice. Without an area or a font nothing is drawn.
    if (!area || !SmallFont || !area->IsSliceEmpty(area->GetCurrentSliceIndex())) return;
    SmallFont->DrawText(DefaultForegroundColor, keyAxialAlign->GetLeft() + 20, keyAxialAlign->GetTop() + 20,
                        "Between Velkora Slices");
}

bool KeyAlignForm::OnKey(int key) {
    // Escape goes through the close box's own click instead of calling Hide. Without a close box
    // the key does nothing but still counts as handled.
    if ((key == platform::VK_ESCAPE || key == platform::VK_ESCAPE + 256) && closeBox) closeBox->PerformClick();
    return true;
}

void KeyAlignForm::Show(bool bringToFront) {
    Focus();
    if (const std::shared_ptr<Control> volumeForm = TheVolumeListForm.Get()) volumeForm->Hide();
    // The flags are shared and may have been set elsewhere, so they are cleared before the form
    // appears; otherwise the first drag in a view could already edit an alignment.
    SetModes(false, false, false);
    MinimalForm::Show(bringToFront);
}

void KeyAlignForm::Hide() {
    // The flags live in the shared settings and would outlast the visible form if they were left
    // on.
    SetModes(false, false, false);
    ShowBothSides(Element::Find(BodyArea::AnatomyRootUid), false);
    MinimalForm::Hide();
}

void KeyAlignForm::ToggleVisible(bool bringToFront) {
    if (IsHidden())
        Show(bringToFront);
    else
        Hide();
}

// Compares by pointer, so a null toggle matches none of the five and all are unchecked. The calls
// must stay silent: a checked signal raised from here would lead straight back into this method.
void KeyAlignForm::OnModeToggle(const std::shared_ptr<CheckBox>& toggle) {
    for (const std::shared_ptr<PictureToggleButton>& box :
         {buttonTrack, buttonPanMode, buttonRotateMode, alignModeButton, buttonAlignTextureMode}) {
        if (box == toggle)
            box->Check(false);
        else
            box->Uncheck();
    }
}

// The new state is read from the live flag, not from the signal's argument, so the toggle must
// have written its flag before changed is raised. If Images was on when Anatomy is switched on,
// AlignTextureMode goes off first, then AlignMode reads true and the structures are shown.
void KeyAlignForm::OnAnatomyModeChanged() {
    CurrentSettings.Update([](CurrentDrawSettings& s) { s.AlignTextureMode = false; });
    const bool visible = CurrentSettings.Read([](const CurrentDrawSettings& s) { return s.AlignMode; });
    // Anatomy alignment needs the root to work on, so it is created if it does not exist yet.
    ShowReferenceStructures(visible, true);
}

void KeyAlignForm::OnImagesModeChanged() {
    CurrentSettings.Update([](CurrentDrawSettings& s) { s.AlignMode = false; });
    const bool visible = CurrentSettings.Read([](const CurrentDrawSettings& s) { return s.AlignTextureMode; });
    // The images are aligned against structures that are already there; a missing root is not
    // created for this mode.
    ShowReferenceStructures(visible, false);
}

void KeyAlignForm::Zoom(double f) {
    if (const std::shared_ptr<BodyArea> area = SceneBodyArea()) {
        // The click's template point has to be taken before the scale changes. Setting the click
        // from that point afterwards recomputes its world position under the new scale, so it
        // stays on the same spot of the anatomy.
        const glm::dvec4 onTemplate = area->WorldToTemplate(BodyArea::GetClickPosition());
        area->EditViewTransform([f](BodyArea::UniformTransform& view) { view.scale *= f; });
        area->SetClickPositionFromTemplate(onTemplate);
    }
    // A larger scale goes with a shorter camera distance: with f = 1.1 a view scale of 2 becomes
    // 2.2 and a distance of 550 becomes 500. This runs even when there is no body area.
    CurrentSettings.Update([f](CurrentDrawSettings& s) { s.Translate3D.z /= f; });
}

void KeyAlignForm::OnZoomIn() { Zoom(ZoomFactor); }

// The reciprocal makes one step out undo one step in, apart from rounding: 1 goes to 1.1 and back
// to 1. Subtracting a tenth instead would end at 0.99.
void KeyAlignForm::OnZoomOut() { Zoom(1.0 / ZoomFactor); }

void KeyAlignForm::OnReorient() {
    if (const std::shared_ptr<ReorientForm> reorient = TheReorientForm.Get()) reorient->Show(true);
}

void KeyAlignForm::OnReset() {
    if (const std::shared_ptr<DataSynk> synk = TheDataSynk.Get()) {
        if (const std::shared_ptr<VolumeTexture> volumes = synk->GetVolumeTexture()) volumes->ResetTransform();
        if (const std::shared_ptr<BodyArea> area = synk->GetBodyArea()) area->ResetAlignment();
    }
    // The views share the transforms they edit, so with an align mode on the three calls set the
    // same rotation to identity; with none on they do nothing. The toggles are unchecked only
    // after this method, by the last slot on the reset button.
    for (const std::shared_ptr<KeyAlignView>& view : {keyAxialAlign, keySagittalAlign, keyCoronalAlign})
        view->ResetRotation();
    ShowBothSides(Element::Find(BodyArea::AnatomyRootUid), false);
}
