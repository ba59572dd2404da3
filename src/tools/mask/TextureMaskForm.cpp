/*
 * Runs a mask editing session on one volume, from SetVolume, which shows the form, to OnFinish,
 * which saves and hides it. Pointer events move the brush marker, and clicks and drags become
 * brush points that are posted one by one to the render queue. There PerformMask turns each point
 * into a sample and launches the matching compute program. Events and tasks share the atomic
 * settings, the body area's marker, which also carries the brush shape, and the volume pointer
 * behind volumeLock_.
 */
#include "tools/mask/TextureMaskForm.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <utility>

#include <GL/glew.h>

#include "anatomy/scene/BodyArea.h"
#include "anatomy/scene/DataSynk.h"
#include "foundation/logging/Log.h"
#include "foundation/text/VectorText.h"
#include "foundation/threads/RenderTaskQueue.h"
#include "gl/shaders/glComputeShader.h"
#include "gl/view/MaskSettings.h"
#include "gui/colour/ColorForm.h"
#include "gui/controls/TreeState.h"
#include "gui/forms/MessageBoxForm.h"
#include "gui/layouts/CellLayouts.h"
#include "gui/layouts/ListLayouts.h"
#include "gui/layouts/SharedSpacers.h"
#include "gui/layouts/SingleChildLayouts.h"
#include "gui/widgets/BoundField.h"
#include "gui/widgets/ColorSwatches.h"
#include "gui/widgets/DropDownBox.h"
#include "gui/widgets/EmplacedControls.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/PictureButtons.h"
#include "gui/widgets/Slider.h"
#include "gui/widgets/ToggleButtons.h"
#include "tools/pointer/ToolFormButtons.h"
#include "volume/data/BasicVolumeTexture.h"
#include "volume/elements/Element.h"
#include "volume/elements/ElementGroup.h"
#include "volume/set/VolumeTexture.h"

namespace {

constexpr const char* SphereItem = "Sphere";
constexpr const char* CubeItem = "Cube";
constexpr int LabelWidth = 150;
constexpr const Color AddColour{0, 255, 0, 255};
constexpr const Color SubtractColour{255, 0, 0, 255};

// Texture name 0 is OpenGL's "no texture", so a volume whose mask has not been created counts as
// having none.
bool HasMaskTexture(const std::shared_ptr<BasicVolumeTexture>& volume) {
    return volume && volume->GetMaskTextureId() != 0;
}

}  // namespace

// Compiles the programs here, so the form has to be constructed on a thread with a current OpenGL
// context.
TextureMaskForm::TextureMaskForm(String formName, int topValue, int leftValue, int widthValue, int heightValue)
    : BrushToolForm(std::move(formName), topValue, leftValue, widthValue, heightValue) {
    MakeControls();
    LayOut();
    SetTitle("Volume Mask Tool");
    for (const mask::Shape shape : {mask::Shape::Sphere, mask::Shape::Cube})
        for (const mask::Mode mode : {mask::Mode::Add, mask::Mode::Subtract}) {
            std::shared_ptr<glComputeShader> program = mask::MakeMaskerProgram(shape, mode);
            // A program that failed to link is kept as null. PerformMask skips that shape and
            // mode, while the other combinations go on working.
            if (!program->IsLinked()) {
                Log(String("TextureMaskForm: ") + mask::ProgramLabel(shape, mode) + " did not build");
                program.reset();
            }
            programs_[int(shape)][int(mode)] = std::move(program);
        }
    Hide();
}

void TextureMaskForm::MakeControls() {
    enableMask = MakeToolToggle("EnableMask", MaskOffPicture, MaskOnPicture, "On/Off", nullptr);
    enableMask->Check(false);
    enableTracker = MakeToolToggle("EnableTracker", TrackerPicture, TrackerPicture, "Track", nullptr);
    enableTracker->Check(false);
    buttonAdd = MakeToolToggle("ButtonAdd", AddPicture, AddPicture, "Add",
                               "Adds areas to the mask by showing more image.");
    // Both mode buttons bind to the one flag subtract_ with opposite second arguments, so the mode
    // lives in a single place, which PaintWand and PerformMask read.
    buttonAdd->Bind(AtomicField(subtract_), true);
    buttonSubtract = MakeToolToggle("ButtonSubtract", SubtractPicture, SubtractPicture, "Subtract",
                                    "Remove areas from the mask be hiding more image.");
    buttonSubtract->Bind(AtomicField(subtract_), false);

    labelShape = EmplaceLabel("LabelShape", 0, 0, LabelWidth, "Brush Shape: ", Label::AlignLeft);
    dropShape = std::make_shared<DropDownBox>("DropShape", 0, 0, 300);
    dropShape->AddItem({SphereItem, SphereItem, "", false});
    dropShape->AddItem({CubeItem, CubeItem, "", false});
    dropShape->SelectValue(SphereItem, false);

    labelSize = EmplaceLabel("LabelSize", 0, 0, LabelWidth, "Brush Size: ", Label::AlignLeft);
    sliderSize = std::make_shared<Slider>("SliderSize", 0, 0, 100, 16, true);
    sliderSize->SetTooltip("This controls the size of the mask erasure.");
    // The slider's lower end of 2 keeps the radius above 0, a value at which PerformMask paints
    // nothing.
    sliderSize->Bind(AtomicField(brushSize_), DefaultBrushSize, 2.0f, 100.0f);

    labelOpacity = EmplaceLabel("LabelOpacity", 0, 0, LabelWidth, "Mask Opacity: ", Label::AlignLeft);
    sliderOpacity = std::make_shared<Slider>("SliderOpacity", 0, 0, 100, 16, true);
    sliderOpacity->SetTooltip("Controls the opacity of the masked areas.");
    // MaskOpacity is shared beyond this form, so the slider starts from its present value instead
    // of a constant.
    sliderOpacity->Bind(AtomicField(MaskOpacity), MaskOpacity.load(), 0.0f, 1.0f);

    labelColor = EmplaceLabel("LabelColor", 0, 0, LabelWidth, "Edge Color: ", Label::AlignLeft);
    labelColor->SetTooltip("Changes the color of the mask lines.");
    const int swatch = labelColor->GetHeight();
    currentColor = EmplaceColorExample("CurrentColor", 0, 0, swatch, swatch, MaskEdgeColor.load());
    currentColor->SetTooltip("Changes the color of any subsequent lines.");

    buttonAuto = MakeToolButton("ButtonAuto", ThresholdPicture, "Threshold",
                                "Initializes the mask from the Scan Threshold currently visible.");
    buttonReset = MakeToolButton("ButtonReset", ResetPicture, "Reset", "Clear the current mask, entirely.");
    buttonFinish = MakeToolButton("ButtonFinish", FinishPicture, "Finish", "Saves the mask and closes the mask tool.");

    // The handlers are connected after the controls have their starting values, so filling the
    // form runs none of them. Each lambda holds a bare this, so the connections must not outlive
    // the form.
    Keep(dropShape->selectionChanged.connect([this](std::shared_ptr<DropDownBox>, String) { OnShapeChanged(); }));
    Keep(buttonAuto->click.connect([this](std::shared_ptr<Button>) { OnThreshold(); }));
    Keep(buttonReset->click.connect([this](std::shared_ptr<Button>) { OnReset(); }));
    Keep(buttonFinish->click.connect([this](std::shared_ptr<Button>) { OnFinish(); }));
    Keep(currentColor->colorChanged.connect([this](std::shared_ptr<ColorExample>, Color) { OnEdgeColor(); }));
}

void TextureMaskForm::LayOut() {
    const auto column = std::make_shared<VerticalLayout>();
    column->AddChild(Row({enableMask, DefaultSpacer, enableTracker, DefaultSpacer, buttonAdd, DefaultSpacer,
                          buttonSubtract}));
    column->AddChild(DefaultSpacer);
    column->AddChild(Row({labelShape, DefaultSpacer, std::make_shared<StretchHorizontalLayout>(dropShape)}));
    column->AddChild(DefaultSpacer);
    column->AddChild(Row({labelSize, DefaultSpacer, std::make_shared<StretchHorizontalLayout>(sliderSize)}));
    column->AddChild(DefaultSpacer);
    column->AddChild(Row({labelOpacity, DefaultSpacer, std::make_shared<StretchHorizontalLayout>(sliderOpacity)}));
    column->AddChild(DefaultSpacer);
    column->AddChild(Row({labelColor, DefaultSpacer, std::make_shared<FixedSizeLayout>(currentColor)}));
    column->AddChild(DefaultSpacer);
    column->AddChild(std::make_shared<RightPriorityLayout>(Row({buttonAuto, DefaultSpacer, buttonReset}),
                                                           std::make_shared<AlignLayout>(AlignLayout::Right,
                                                                                         buttonFinish),
                                                           0));
    SetColumn(column);
}

// Returns an owning pointer, so the volume stays alive while the caller uses it, or null once the
// volume is gone. Callers fetch it once and work with that copy, since SetVolume may replace the
// member meanwhile.
std::shared_ptr<BasicVolumeTexture> TextureMaskForm::GetVolume() const {
    std::lock_guard hold(volumeLock_);
    return volume_.lock();
}

// The enumerators index the array directly, in the same way as the constructor fills it.
const std::shared_ptr<glComputeShader>& TextureMaskForm::Program(mask::Shape shape, mask::Mode mode) const {
    return programs_[int(shape)][int(mode)];
}

// Reads the marker, changes it and writes it back, so that the shape set by OnShapeChanged
// survives. Without a centre the marker stays where it was.
void TextureMaskForm::PaintWand(BodyArea& area, const glm::dvec3* centre) const {
    BodyArea::MaskMarker marker = area.GetMaskMarker();
    marker.color = subtract_.load() ? SubtractColour : AddColour;
    marker.size = brushSize_.load();
    if (centre) marker.centre = *centre;
    area.SetMaskMarker(marker);
}

// Starts a session. The opacity is set again each time because OnFinish leaves it at 0.
void TextureMaskForm::SetVolume(const std::shared_ptr<BasicVolumeTexture>& volume) {
    if (!TheDataSynk.Get()) return;
    {
        // The lock covers just the assignment and is released before the body area is called.
        std::lock_guard hold(volumeLock_);
        volume_ = volume;
    }
    MaskOpacity.store(StartOpacity);
    const std::shared_ptr<BodyArea> area = CurrentBodyArea();
    // The wand is made once and kept for later volumes. If no body area exists yet, a later call
    // makes it.
    if (!wand_ && area) {
        wand_ = Element::CreateCustom(WandName);
        ElementGroup::AddElement(&area->GetBodyAreaTools(), wand_, true);
    }
    if (area) PaintWand(*area);
    Show(true);
}

// Moves the OpenGL work off the pointer event and onto the render queue. The point is captured by
// value, but radius, mode and shape are read when the task runs, so a change made in between
// affects samples already queued.
void TextureMaskForm::PostMask(const glm::dvec4& point) {
    RenderTaskQueue::Post(OnThisTool<TextureMaskForm>([point](TextureMaskForm& f) { f.PerformMask(point); }),
                          PerformMaskTask);
}

// Plain movement updates the marker, the title and, with tracking on, the click position. A left
// drag or release also paints. If the volume or its mask has gone, the form hides itself, as there
// is nothing left to edit.
void TextureMaskForm::OnScenePointer(MouseEventArgs& e, const glm::dvec4& world) {
    if (!TakesPointer(e, *enableMask) || !TheDataSynk.Get() || !GetLockedDocument()) return;
    const std::shared_ptr<BasicVolumeTexture> volume = GetVolume();
    if (!HasMaskTexture(volume)) {
        Hide();
        return;
    }
    const std::shared_ptr<BodyArea> area = CurrentBodyArea();
    if (!area) return;
    // The picked scene point tells where the brush is, for every view alike.
    const glm::dvec4 templatePoint = TemplatePointOf(*area, world);
    const glm::dvec3 point(templatePoint);
    if (enableTracker->IsChecked()) area->SetClickPositionFromTemplate(templatePoint);
    SetTitle("Mask for '" + volume->name + "', Coords: " + PointText(point));
    PaintWand(*area, &point);

    // Events that do not paint return here unconsumed, so other handlers can still use them.
    if (e.type != MouseEventType::LeftRelease && e.type != MouseEventType::LeftDrag) return;
    area->SetClickPositionFromTemplate(templatePoint);
    // The release that ends a drag goes through Click as well: it stamps the end point once more
    // and closes the stroke, so the next drag does not draw a line from the old one.
    const std::vector<glm::dvec4> samples =
        e.type == MouseEventType::LeftRelease ? stroke_.Click(point) : stroke_.Drag(point);
    for (const glm::dvec4& sample : samples) PostMask(sample);
    e.consumed = true;
}

// Checks everything again because the task runs later than the event that posted it, and the
// document, volume or body area may have gone by then.
void TextureMaskForm::PerformMask(const glm::dvec4& point) {
    const std::shared_ptr<BasicVolumeTexture> volume = GetVolume();
    if (!HasMaskTexture(volume)) return;
    const std::shared_ptr<DataSynk> synk = TheDataSynk.Get();
    const std::shared_ptr<BodyArea> area = synk ? synk->GetBodyArea() : nullptr;
    const std::shared_ptr<VolumeTexture> set = synk ? synk->GetVolumeTexture() : nullptr;
    if (!area || !set || !GetLockedDocument()) return;
    Log("Mask: " + Vec4ToString(point));
    const float radius = std::max(0.0f, brushSize_.load());
    // The shape comes from the marker, where 1 is the cube, and not from the drop-down, so the
    // task does not touch a control.
    const mask::Shape shape = area->GetMaskMarker().shape == 1 ? mask::Shape::Cube : mask::Shape::Sphere;
    const mask::Mode mode = subtract_.load() ? mask::Mode::Subtract : mask::Mode::Add;
    const std::shared_ptr<glComputeShader>& program = Program(shape, mode);
    if (!program || !(radius > 0.0f)) return;

    const BodyArea::Grid grid = area->GetGrid();
    const glm::dvec3 spacing(grid.voxelSizeX, grid.voxelSizeY, grid.sliceThickness);
    mask::Sample sample;
    sample.radius = radius;
    sample.voxelSpacing = volume->spacing;
    sample.volumeSize = grid.extent;
    sample.voxelToScene = mask::VoxelToScene(*volume, set.get());
    // The kernel places a voxel at index times spacing, with no half voxel added. Moving the
    // centre back by half a voxel has the same effect as moving each voxel's scene position
    // forward by it. For a grid of 1 x 1 x 3 the shift is 0.5, 0.5, 1.5.
    sample.centre = glm::dvec3(area->GetTemplateMatrix() * point) - spacing / 2.0;
    // The sample has to be complete before this call, since BrushBox derives the box from its
    // radius, centre, spacing and matrix.
    mask::Launch(*program, volume->GetMaskTextureId(), sample, mask::BrushBox(sample, volume->dimensions));
}

// Fills the mask with 1, the value that adding moves toward, so the whole volume is shown again
// and only subtracting has an effect afterwards. glClearTexImage works on the texture name, so no
// binding is changed.
void TextureMaskForm::PerformClear() {
    const std::shared_ptr<BasicVolumeTexture> volume = GetVolume();
    if (!HasMaskTexture(volume)) return;
    const float shown = 1.0f;
    glClearTexImage(volume->GetMaskTextureId(), 0, GL_RED, GL_FLOAT, &shown);
}

// Writes the same coding that PerformMask reads: 1 for the cube, 0 for the sphere.
void TextureMaskForm::OnShapeChanged() {
    if (const std::shared_ptr<BodyArea> area = CurrentBodyArea()) {
        BodyArea::MaskMarker marker = area->GetMaskMarker();
        marker.shape = dropShape->GetSelectedValue() == CubeItem ? 1 : 0;
        area->SetMaskMarker(marker);
    }
}

// The task owns the volume through its captured pointer, so it works on the volume that was
// current at the click, even if the form is given another before it runs.
void TextureMaskForm::OnThreshold() {
    const std::shared_ptr<BasicVolumeTexture> volume = GetVolume();
    if (!HasMaskTexture(volume) || !GetLockedDocument()) return;
    RenderTaskQueue::Post([volume] { volume->ThresholdBinaryProgram(); }, CalcMaskTask);
}

// The answer can arrive after the form is gone, so the callback holds a weak pointer. The volume
// is looked up when the clear runs, not when the question is asked.
void TextureMaskForm::OnReset() {
    const std::shared_ptr<MessageBoxForm> box = TheMessageBoxForm;
    if (!box) return;
    box->Show("Reset?", "Are you sure you want to clear the current mask?  (Any lost progress cannot be recovered.)",
              MessageBoxForm::ButtonYes | MessageBoxForm::ButtonNo,
              [weak = weak_from_this()](int answer) {
                  if (answer != MessageBoxForm::AnswerYes) return;
                  RenderTaskQueue::Post(OnTool<TextureMaskForm>(weak, [](TextureMaskForm& f) { f.PerformClear(); }),
                                        PerformClearTask);
              });
}

// Ends the session: the marker's size goes to the lowest float and the mask's opacity to 0.
// brushSize_ itself is untouched, so PaintWand restores the user's size when SetVolume opens the
// next session.
void TextureMaskForm::OnFinish() {
    if (const std::shared_ptr<DataSynk> synk = TheDataSynk.Get())
        if (const std::shared_ptr<BodyArea> area = synk->GetBodyArea()) {
            BodyArea::MaskMarker marker = area->GetMaskMarker();
            marker.size = std::numeric_limits<float>::lowest();
            area->SetMaskMarker(marker);
        }
    MaskOpacity.store(0.0f);
    // The captured pointer keeps the volume alive until it has been saved, even if the form lets
    // go of it first.
    if (const std::shared_ptr<BasicVolumeTexture> volume = GetVolume())
        RenderTaskQueue::Post([volume] { volume->SaveMask(); }, SaveMaskTask);
    Hide();
}

// The colour form receives the address of pickedColor_, which is a member because a local would be
// gone once this handler returns. The callback owns the swatch instead of referring to the form,
// so a late pick still has a valid target.
void TextureMaskForm::OnEdgeColor() {
    const std::shared_ptr<ColorForm> colorForm = TheColorForm;
    if (!GetLockedDocument() || !colorForm) return;
    pickedColor_ = MaskEdgeColor.load();
    colorForm->Open(&pickedColor_, [swatch = currentColor](Color picked) {
        MaskEdgeColor.store(picked);
        swatch->color = picked;
    });
}
