/*
 * Lets the user place a picture in the body as a billboard: choose its plane, tilt it, mirror it
 * and blend it. viewAlign holds the element being edited; the handlers ask it for that element and
 * do nothing when there is none. A change of placement is a read, an edit and a write back, after
 * which the view is given the element again. ImportImage makes an element from a file and ends in
 * OpenForElement, which brings the toggles into line with the stored placement and shows the form.
 * While open, the form forces mouse scrolling on, and Hide restores the earlier setting.
 */
#include "tools/billboards/BillboardAlignForm.h"

#include <GL/glew.h>

#include <cmath>
#include <utility>

#include "anatomy/scene/BodyArea.h"
#include "anatomy/scene/DataSynk.h"
#include "anatomy/views/PlaneMatrices.h"
#include "foundation/logging/Log.h"
#include "foundation/paths/Paths.h"
#include "gl/textures/TextureManager.h"
#include "gl/view/LiveDrawSettings.h"
#include "gui/layouts/ListLayouts.h"
#include "gui/layouts/SharedSpacers.h"
#include "gui/layouts/SingleChildLayouts.h"
#include "gui/widgets/BoundField.h"
#include "gui/widgets/CheckBox.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/PictureButtons.h"
#include "gui/widgets/Slider.h"
#include "gui/widgets/ToggleButtons.h"
#include "tools/alignment/AlignmentPictures.h"
#include "tools/billboards/BillboardAlignView.h"
#include "tools/pointer/ToolFormButtons.h"
#include "volume/elements/Element.h"
#include "volume/elements/ElementGroup.h"

namespace {

constexpr int SagittalPicture = 143;
constexpr int CoronalPicture = 144;
constexpr int AxialPicture = 145;
constexpr int FlipVerticalPicture = 167;
constexpr int FlipHorizontalPicture = ReorientPicture;
constexpr int EscapeKey = 256 + 27;
constexpr int LabelWidth = 75;
constexpr int SliderWidth = 400;
constexpr int SliderHeight = 16;

// These flags choose what a drag in the slice views edits. Show and Hide both clear them, so no
// alignment mode carries over into this form or out of it.
void SwitchAlignmentModesOff() {
    CurrentSettings.Update([](CurrentDrawSettings& s) {
        s.AlignMode = false;
        s.AlignTextureMode = false;
        s.PanMode = false;
    });
}

std::shared_ptr<Label> MakeRowLabel(const char* name, const char* text) {
    return std::make_shared<Label>(name, 0, 0, LabelWidth, text, Label::AlignLeft);
}

std::shared_ptr<Slider> MakeRowSlider(const char* name) {
    return std::make_shared<Slider>(name, 0, 0, SliderWidth, SliderHeight, true);
}

bool IsChecked(const std::shared_ptr<PictureToggleButton>& toggle) { return toggle->IsChecked(); }

}  // namespace

BillboardAlignForm::BillboardAlignForm(String formName, int topValue, int leftValue, int widthValue, int heightValue)
    : Form(std::move(formName), topValue, leftValue, widthValue, heightValue, true) {
    // The order matters: Connect and LayOut dereference the controls made here, and the sliders
    // are bound before their signals are connected, so binding cannot reach the handlers.
    MakeControls();
    Connect();
    LayOut();
    resizableLeft = true;
    resizableRight = true;
    resizableBottom = true;
    SetHidden(true);
}

BillboardAlignForm::~BillboardAlignForm() {
    // The slots capture a bare this, so they are cut before the controls they use are released.
    for (boost::signals2::scoped_connection& connection : connections_) connection.disconnect();
}

void BillboardAlignForm::MakeControls() {
    labelTilt = MakeRowLabel("LabelTilt", "Tilt:");
    sliderTilt = MakeRowSlider("SliderTilt");
    // The slider works on tilt_ itself, within -45 to 45, so OnPlaneToggle can bring it back to
    // the middle by writing 0 to the field.
    sliderTilt->Bind(AtomicField(tilt_), 0.0f, -45.0f, 45.0f);
    labelStrength = MakeRowLabel("LabelStrength", "Strength:");
    sliderStrength = MakeRowSlider("SliderStrength");
    sliderStrength->Bind(AtomicField(strength_), 0.0f, 0.0f, 1.0f);
    labelOpacity = MakeRowLabel("LabelOpacity", "Opacity:");
    sliderOpacity = MakeRowSlider("SliderOpacity");
    sliderOpacity->Bind(AtomicField(opacity_), 1.0f, 0.0f, 1.0f);

    labelControls = std::make_shared<Label>("LabelControls", 0, 0, ToolLineHeight() * 4, "Align Controls",
                                            Label::AlignLeft);
    toggleSagittal = MakeToolToggle("ToggleSagittal", SagittalPicture, SagittalPicture, "Sagittal",
                                    "Aligns the image with the Sagittal plane.");
    toggleCoronal = MakeToolToggle("ToggleCoronal", CoronalPicture, CoronalPicture, "Coronal",
                                   "Aligns the image with the Coronal plane.");
    toggleAxial =
        MakeToolToggle("ToggleAxial", AxialPicture, AxialPicture, "Axial", "Aligns the image with the Axial plane.");
    toggleFlipVertical = MakeToolToggle("ToggleFlipVertical", FlipVerticalPicture, FlipVerticalPicture, "Flip",
                                        "Flips the image vertically.");
    toggleFlipHorizontal = MakeToolToggle("ToggleFlipHorizontal", FlipHorizontalPicture, FlipHorizontalPicture,
                                          "Flip H", "Flip the image horizontally.");
    buttonReset = MakeToolButton("ButtonReset", ResetPicture, "Reset", "Resets the image to the original position.");
    viewAlign = std::make_shared<BillboardAlignView>("ViewAlign", AxialPlaneMatrix, false, false);
}

void BillboardAlignForm::Connect() {
    // The form owns every control; the connections end with it.
    for (const std::shared_ptr<PictureToggleButton>& toggle : {toggleSagittal, toggleCoronal, toggleAxial})
        connections_.emplace_back(
            toggle->changed.connect([this](std::shared_ptr<CheckBox> sender, bool) { OnPlaneToggle(sender); }));
    for (const std::shared_ptr<PictureToggleButton>& toggle : {toggleFlipVertical, toggleFlipHorizontal})
        connections_.emplace_back(toggle->changed.connect([this](std::shared_ptr<CheckBox>, bool) { OnFlipToggle(); }));
    connections_.emplace_back(
        sliderTilt->valueChanged.connect([this](std::shared_ptr<Slider>, float value) { OnTiltChanged(value); }));
    for (const std::shared_ptr<Slider>& slider : {sliderStrength, sliderOpacity})
        connections_.emplace_back(slider->valueChanged.connect([this](std::shared_ptr<Slider>, float) { OnBlendChanged(); }));
    connections_.emplace_back(buttonReset->click.connect([this](std::shared_ptr<Button>) { OnReset(); }));
}

void BillboardAlignForm::LayOut() {
    const auto layout = std::make_shared<VerticalLayout>();
    // Each row keeps its label at a fixed width and lets the slider take the rest, so the three
    // sliders start at the same place.
    const auto sliderRow = [&](const std::shared_ptr<Label>& label, const std::shared_ptr<Slider>& slider) {
        const auto row = std::make_shared<HorizontalLayout>();
        row->AddChild(std::make_shared<FixedSizeLayout>(label));
        row->AddChild(DefaultSpacer);
        row->AddChild(std::make_shared<StretchHorizontalLayout>(slider));
        layout->AddChild(row);
        layout->AddChild(DefaultSpacer);
    };
    sliderRow(labelTilt, sliderTilt);
    sliderRow(labelStrength, sliderStrength);
    sliderRow(labelOpacity, sliderOpacity);

    const auto column = std::make_shared<VerticalLayout>();
    for (const std::shared_ptr<Control>& control :
         {std::shared_ptr<Control>(labelControls), GetTinySpacer(), std::shared_ptr<Control>(toggleSagittal),
          DefaultSpacer, std::shared_ptr<Control>(toggleCoronal), DefaultSpacer,
          std::shared_ptr<Control>(toggleAxial), QuadSpacer, std::shared_ptr<Control>(toggleFlipVertical),
          DefaultSpacer, std::shared_ptr<Control>(toggleFlipHorizontal), QuadSpacer,
          std::shared_ptr<Control>(buttonReset)})
        column->AddChild(control);
    const auto lower = std::make_shared<HorizontalLayout>();
    lower->AddChild(column);
    lower->AddChild(DefaultSpacer);
    lower->AddChild(std::make_shared<StretchFullLayout>(viewAlign));
    layout->AddChild(std::make_shared<StretchFullLayout>(lower));

    content = layout;
    // No shared pointer owns the form yet; the layout only hands its
    // controls to it, so a non-owning one serves.
    content->AddToParent(ControlPtr(ControlPtr(), this));
    SetBounds(top, left, width, height);
}

void BillboardAlignForm::ImportImage(const String& path) {
    Element* const element = Element::CreateCustom(GetFileNamePart(path));
    // The picture is registered under its path; the element's document is
    // found by the picture's texels, so the texture comes first.
    if (!path.empty()) {
        const int loaded = TextureManager::Instance().LoadFile(path);
        // A picture that is already registered counts as success, so the same file can be imported
        // again. A failed load is logged and the import still goes on.
        if (loaded != TextureResult::Done && loaded != TextureResult::AlreadyExists)
            Log("BillboardAlignForm::ImportImage: no picture in " + path);
    }
    // The result decides about placement further down: an element whose document was loaded is not
    // given the default one.
    const bool documentLoaded = Element::SetBillboardImage(element, path);
    // Without an image the import ends here: the element is not made visible, not added to the
    // body area's tools, and the form does not open.
    if (element->GetBillboard().image.empty()) return;
    Element::SetVisible(element, {true, true, true});

    if (const std::shared_ptr<BodyArea> area = CurrentBodyArea()) {
        ElementGroup::AddElement(&area->GetBodyAreaTools(), element, true);
        if (!documentLoaded) {
            BillboardPlacement placement;
            // A file that is no readable picture has width 0: it stays a
            // billboard, but there is nothing to scale it by.
            if (PlacementScaleForWidth(element->GetBillboardImageSize().x, placement.scale)) {
                // The picture starts at the world origin, expressed in template coordinates. The
                // fourth component is 1 so that it is transformed as a point and translations
                // count.
                placement.offset = glm::dvec3(area->WorldToTemplate(glm::dvec4(0.0, 0.0, 0.0, 1.0)));
                placement.orientation = AxialPlaneMatrix;
                ApplyPlacement(element, placement);
            } else {
                Log("BillboardAlignForm::ImportImage: " + path + " has no width; not placed");
            }
        }
    }
    // The picture and the document were made on this thread's context; the
    // main context draws them next.
    glFlush();
    // Comes last because it reads the placement back from the element, so the default one must
    // already be applied.
    OpenForElement(element);
}

void BillboardAlignForm::OpenForElement(Element* element) {
    if (!viewAlign) return;
    // The view gets the element first, because OnPlaneToggle below fetches it from there. With a
    // null element that method returns early, and the form still opens.
    viewAlign->SetElement(element);
    BillboardPlacement placement;
    if (element) {
        placement = ReadPlacement(element);
        // The sliders win here: the element takes the strength and opacity they currently hold.
        Element::SetBillboardBlend(element, strength_, opacity_);
    }
    // The matrices are compared for exact equality with the plane constants that OnPlaneToggle
    // writes. An orientation that equals none of them leaves the plane toggles as they were.
    if (placement.orientation == SagittalPlaneMatrix)
        OnPlaneToggle(toggleSagittal);
    else if (placement.orientation == CoronalPlaneMatrix)
        OnPlaneToggle(toggleCoronal);
    else if (placement.orientation == AxialPlaneMatrix)
        OnPlaneToggle(toggleAxial);
    // Mirroring is stored as the sign of the scale: a scale of -0.5 in x checks the horizontal
    // toggle. The copy read above still serves, since OnPlaneToggle does not change the scale.
    // Setting the boxes silently keeps OnFlipToggle from running.
    SetCheckBoxSilently(toggleFlipHorizontal, placement.scale.x < 0);
    SetCheckBoxSilently(toggleFlipVertical, placement.scale.y < 0);
    // Calls the base version on purpose to make the form visible: this class's own Show takes
    // focus and sets modes but does not call Form's.
    Form::Show(true);
    HoldMouseScroll();
}

// Makes the three toggles act as one choice. Clicking Sagittal applies that plane, then unchecks
// Coronal and Axial. Clicking the plane that is already chosen would switch it off, so it is
// checked again and one plane stays selected.
void BillboardAlignForm::OnPlaneToggle(const std::shared_ptr<CheckBox>& toggle) {
    Element* const element = viewAlign->GetElement();
    if (!element) return;
    BillboardPlacement placement = ReadPlacement(element);
    // A newly chosen plane starts without tilt; the slider's field and the placement are cleared
    // together so that they agree.
    tilt_ = 0.0f;
    placement.tilt = 0.0;
    // Writes the plane to the element and turns the view to it, so the picture is seen face on in
    // the plane it lies in.
    const auto apply = [&](const glm::dmat4& plane, bool flipped, bool negatedNormal) {
        placement.orientation = plane;
        ApplyPlacement(element, placement);
        viewAlign->SetPlane(plane, flipped, negatedNormal);
    };
    if (toggle == toggleSagittal) {
        SetCheckBoxSilently(toggleSagittal, true);
        apply(SagittalPlaneMatrix, SagittalPlaneFlipped, SagittalNormalNegated);
    } else {
        toggleSagittal->Uncheck();
    }
    if (toggle == toggleCoronal) {
        SetCheckBoxSilently(toggleCoronal, true);
        apply(CoronalPlaneMatrix, CoronalPlaneFlipped, false);
    } else {
        toggleCoronal->Uncheck();
    }
    // Axial is also the fallback: it is chosen when it was clicked, or when neither of the other
    // two ends up checked.
    if (toggle != toggleAxial && (IsChecked(toggleSagittal) || IsChecked(toggleCoronal))) {
        toggleAxial->Uncheck();
    } else {
        SetCheckBoxSilently(toggleAxial, true);
        apply(AxialPlaneMatrix, AxialPlaneFlipped, false);
    }
    viewAlign->SetElement(element);
}

void BillboardAlignForm::OnFlipToggle() {
    Element* const element = viewAlign->GetElement();
    if (!element) return;
    BillboardPlacement placement = ReadPlacement(element);
    // The size comes from the absolute value and the sign from the toggle, so the result does not
    // depend on earlier flips: -0.5 becomes 0.5 with the toggle off and stays -0.5 with it on,
    // however often this runs.
    placement.scale.x = std::abs(placement.scale.x) * (IsChecked(toggleFlipHorizontal) ? -1.0 : 1.0);
    placement.scale.y = std::abs(placement.scale.y) * (IsChecked(toggleFlipVertical) ? -1.0 : 1.0);
    ApplyPlacement(element, placement);
    viewAlign->SetElement(element);
}

void BillboardAlignForm::OnTiltChanged(float value) {
    Element* const element = viewAlign->GetElement();
    if (!element) return;
    // The placement is read afresh, so the tilt is replaced while plane, offset and scale stay as
    // they are.
    BillboardPlacement placement = ReadPlacement(element);
    placement.tilt = double(value);
    ApplyPlacement(element, placement);
    viewAlign->SetElement(element);
}

void BillboardAlignForm::OnBlendChanged() {
    // One slot serves both sliders, so it reads the two bound fields and ignores the value the
    // signal carries.
    if (Element* const element = viewAlign->GetElement()) Element::SetBillboardBlend(element, strength_, opacity_);
}

void BillboardAlignForm::OnReset() {
    Element* const element = viewAlign->GetElement();
    const std::shared_ptr<BodyArea> area = CurrentBodyArea();
    if (!element || !area) return;
    BillboardPlacement placement;
    // A picture of width 0 gives no scale; the method leaves before anything is written, so the
    // element keeps its placement.
    if (!PlacementScaleForWidth(element->GetBillboardImageSize().x, placement.scale)) {
        Log("BillboardAlignForm::OnReset: the picture has no width; not reset");
        return;
    }
    // The picture goes to half the grid's extent: an extent of 200, 200, 400 gives 100, 100, 200.
    // An import starts at the world origin instead.
    placement.offset = area->GetGrid().extent / 2.0;
    placement.orientation = AxialPlaneMatrix;
    ApplyPlacement(element, placement);
    // Opening again brings the plane and flip toggles into line with the placement just written.
    OpenForElement(element);
}

bool BillboardAlignForm::OnKey(int key) {
    // Escape goes through the close box, so it takes the same path as a click there. The method
    // returns true for other keys too.
    if (key == EscapeKey && closeBox) closeBox->PerformClick();
    return true;
}

// Ignores its argument and does not make the form visible itself; OpenForElement does that through
// Form::Show.
void BillboardAlignForm::Show(bool) {
    Focus();
    SwitchAlignmentModesOff();
    HoldMouseScroll();
}

void BillboardAlignForm::Hide() {
    SwitchAlignmentModesOff();
    // Does nothing when no hold is in force, so a second Hide leaves the user's scroll setting
    // alone.
    ReleaseMouseScroll();
    Control::Hide();
}

void BillboardAlignForm::HoldMouseScroll() {
    // The setting is read before it is forced on below. With the user's setting off, the first
    // open saves off and a second open saves nothing, so closing still restores off.
    const bool current = CurrentSettings.Read([](const CurrentDrawSettings& s) { return s.EnableMouseScroll; });
    // Only the first hold keeps the user's setting: a second open while the
    // form holds it would keep the forced value instead.
    if (!holdsMouseScroll_.exchange(true)) savedMouseScroll_ = current;
    CurrentSettings.Update([](CurrentDrawSettings& s) { s.EnableMouseScroll = true; });
}

void BillboardAlignForm::ReleaseMouseScroll() {
    // The exchange lets one release through per hold; without it a later Hide would write an old
    // saved value over a setting the user has changed since.
    if (!holdsMouseScroll_.exchange(false)) return;
    const bool saved = savedMouseScroll_;
    CurrentSettings.Update([saved](CurrentDrawSettings& s) { s.EnableMouseScroll = saved; });
}
