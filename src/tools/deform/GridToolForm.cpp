/*
 * Runs the life of a displacement grid around the tools' own passes. Construction makes controls
 * and programs, and each update makes sure the grid exists. A pass goes through DispatchOverGrid,
 * which marks the fence, and then MarkChanged, which sets the changed flag. Imprint consumes that
 * flag on the OpenGL worker, waits on the fence and moves the meshes by the grid.
 */
#include "tools/deform/GridToolForm.h"

#include <utility>

#include <GL/glew.h>

#include "anatomy/reference/ElementManager.h"
#include "anatomy/scene/BodyArea.h"
#include "anatomy/scene/DataSynk.h"
#include "foundation/logging/Log.h"
#include "foundation/text/VectorText.h"
#include "foundation/threads/RenderTaskQueue.h"
#include "foundation/threads/TaskQueue.h"
#include "gl/compute/ComputeProgram.h"
#include "gl/compute/DispatchCompute.h"
#include "gl/shaders/glComputeShader.h"
#include "gl/window/ThreadContract.h"
#include "gui/controls/TreeState.h"
#include "gui/forms/MessageBoxForm.h"
#include "gui/layouts/ListLayouts.h"
#include "gui/layouts/SharedSpacers.h"
#include "gui/layouts/SingleChildLayouts.h"
#include "gui/widgets/EmplacedControls.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/PictureButtons.h"
#include "gui/widgets/Slider.h"
#include "gui/widgets/ToggleButtons.h"
#include "tools/deform/DeformField.h"
#include "tools/deform/DisplacementGrid.h"
#include "tools/pointer/ToolFormButtons.h"
#include "volume/data/BasicVolumeTexture.h"
#include "volume/elements/Element.h"
#include "volume/set/VolumeTexture.h"

namespace {

std::shared_ptr<VolumeTexture> ToolVolumes() {
    const std::shared_ptr<DataSynk> synk = TheDataSynk.Get();
    return synk ? synk->GetAuxiliaryVolumeTexture() : nullptr;
}

}  // namespace

// Controls and programs are made here, but the layout is left to the derived constructor, since
// its row includes position labels that do not exist yet.
GridToolForm::GridToolForm(String formName, int topValue, int leftValue, int widthValue, int heightValue,
                           const Names& names, const SliderRows& rows, const String& description)
    : BrushToolForm(std::move(formName), topValue, leftValue, widthValue, heightValue),
      names_(names),
      grid_(names.grid) {
    MakeControls(rows, description);
    SetTitle(names.title);
    MakePrograms();
}

// The opening has to end in a space, because the quoted button name follows it directly.
String GridToolForm::Describe(const char* opening, const char* warning) {
    return String(opening) + "\"Imprint\"" + " first.  " + "\n" + warning;
}

// Gives for example DisplacementForm::PerformClear. PostOrReplace replaces a waiting task by name,
// so the class prefix keeps one tool from displacing the other's task.
String GridToolForm::TaskName(const char* method) const { return String(names_.form) + "::" + method; }

void GridToolForm::MakeControls(const SliderRows& rows, const String& description) {
    enableDisplacement = MakeToolToggle("EnableDisplacement", ToggleOffPicture, ToggleOnPicture, "On/Off", nullptr);
    enableDisplacement->Check(false);
    buttonReset = MakeToolButton("ButtonReset", ResetPicture, "Reset", "Clear the current Deform Location.");
    toggleView = MakeToolToggle("ToggleView", PreviewPicture, PreviewPicture, "Preview",
                                "Toggle visibility of the deformation.");
    buttonStamp = MakeToolButton("ButtonStamp", ImprintPicture, "Imprint",
                                 "Imprints the deformation onto the Template, allowing for interaction.");
    labelAmplitude = EmplaceLabel("LabelAmplitude", 0, 0, rows.labelWidth, "Mass Effect: ", rows.labelAlignment);
    amplitude = std::make_shared<Slider>("Amplitude", 0, 0, 100, rows.sliderHeight, true);
    amplitude->SetTooltip("This controls how much mass effect the displacement exhibits.");
    labelSlopeEdge = EmplaceLabel("LabelSlopeEdge", 0, 0, rows.labelWidth, "Infiltration: ", rows.labelAlignment);
    infiltration = std::make_shared<Slider>("Infiltration", 0, 0, 100, rows.sliderHeight, true);
    infiltration->SetTooltip("This controls how much infiltration the displacement exhibits.");
    labelDescription = EmplaceLabel("LabelDescription", 0, 0, 100, description, Label::AlignLeft);

    // OnReset is pure virtual in this class; the connection only stores the call, which reaches
    // the tool's override on a click.
    Keep(buttonReset->click.connect([this](std::shared_ptr<Button>) { OnReset(); }));
    Keep(buttonStamp->click.connect([this](std::shared_ptr<Button>) { OnImprint(); }));
    Keep(toggleView->changed.connect([this](std::shared_ptr<CheckBox>, bool) { OnPreviewToggled(); }));
}

void GridToolForm::LayOutGrid(const std::shared_ptr<Control>& positions) {
    const auto column = std::make_shared<VerticalLayout>();
    column->AddChild(Row({enableDisplacement, DefaultSpacer, buttonReset, DefaultSpacer, positions, DefaultSpacer,
                          toggleView, DefaultSpacer, buttonStamp}));
    column->AddChild(DefaultSpacer);
    column->AddChild(Row({labelAmplitude, DefaultSpacer, std::make_shared<StretchHorizontalLayout>(amplitude)}));
    column->AddChild(DefaultSpacer);
    column->AddChild(Row({labelSlopeEdge, DefaultSpacer, std::make_shared<StretchHorizontalLayout>(infiltration)}));
    column->AddChild(DefaultSpacer);
    column->AddChild(std::make_shared<StretchFullLayout>(labelDescription));
    SetColumn(column);
}

// Both programs are kept or neither. Later code tests the pointers, so after a failed build
// EnsureGrid makes no grid and ClearGrid answers false, while the form itself still works.
void GridToolForm::MakePrograms() {
    passProgram_ = MakeComputeShader(names_.passSource, names_.passLabel);
    clearProgram_ = MakeComputeShader(names_.clearSource, names_.clearLabel);
    if (!passProgram_->IsLinked() || !clearProgram_->IsLinked()) {
        Log(names_.buildFailure);
        passProgram_.reset();
        clearProgram_.reset();
    }
}

void GridToolForm::OnUpdate() {
    Form::OnUpdate();
    EnsureGrid();
}

void GridToolForm::EnsureGrid() {
    const std::shared_ptr<DataSynk> synk = TheDataSynk.Get();
    const std::shared_ptr<BodyArea> area = synk ? synk->GetBodyArea() : nullptr;
    const std::shared_ptr<VolumeTexture> tools = synk ? synk->GetAuxiliaryVolumeTexture() : nullptr;
    // Any missing piece just postpones the grid, since the next update tries again. The synk needs
    // no test of its own here: a null one leaves the area null, and that is checked first.
    if (!area || !synk->GetVolumeTexture() || !tools || !passProgram_) return;
    grid_.Ensure(*tools, TruncatePoint(area->GetGrid().extent),
                 [this](std::size_t mebibytes) { GridRefused(mebibytes); });
}

void GridToolForm::ShowOrHideGrid() {
    if (const std::shared_ptr<VolumeTexture> tools = ToolVolumes()) grid_.ShowOrHide(*tools, toggleView->IsChecked());
}

// The order matters: the grid must exist before it can be shown, and hiding the whole set after
// showing it would hide the grid too. The link to the body area is made last, with whatever the
// slot then holds.
void GridToolForm::ShowGrid() {
    EnsureGrid();
    if (const std::shared_ptr<VolumeTexture> tools = ToolVolumes()) {
        tools->HideFrom(0);
        ShowOrHideGrid();
    }
    if (const std::shared_ptr<BodyArea> area = CurrentBodyArea()) area->SetLinkedObject(GetGrid());
}

void GridToolForm::Show(bool bringToFront) {
    // The grid's textures need the render context: from the panel's toggle
    // (the mouse input thread) the grid part runs at the next frame.
    if (GL::IsMainThread())
        ShowGrid();
    else
        RenderTaskQueue::PostOrReplace(OnThisTool<GridToolForm>([](GridToolForm& f) { f.ShowGrid(); }),
                                       TaskName("Show"));
    // The form itself is shown at once on the calling thread, even when the grid part is still
    // queued.
    if (TheDataSynk.Get()) Form::Show(bringToFront);
}

void GridToolForm::OnPreviewToggled() {
    Log(String("Showing ") + names_.tool + " Start");
    ShowOrHideGrid();
    Log(String("Showing ") + names_.tool + " End");
}

// The caller must have made the program current and set its other uniforms, because the uniform
// call here writes to the program in use and the program is released after the run.
void GridToolForm::DispatchOverGrid(unsigned program, const BasicVolumeTexture& grid,
                                    const std::function<void()>& run) {
    glUniform1i(glGetUniformLocation(program, "OutputTexture"), 0);
    glActiveTexture(GL_TEXTURE0);
    // The layered flag binds all slices of the 3D image; without it the kernel would reach only
    // one.
    glBindImageTexture(0, grid.GetTextureId(), 0, GL_TRUE, 0, GL_READ_WRITE, GL_RGBA16F);
    run();
    glUseProgram(0);
    glBindImageTexture(0, 0, 0, GL_FALSE, 0, GL_READ_WRITE, GL_RGBA16F);
    // Marked after the dispatch, so that waiting on the fence covers the writes just issued.
    fence_.Mark();
}

// A grid of 181 x 217 x 181 gives 23 x 28 x 46 groups, which cover 184 x 224 x 184 voxels.
void GridToolForm::LaunchOverWholeGrid(const BasicVolumeTexture& grid) {
    const glm::uvec3 groups = deform::GroupCounts(grid.dimensions);
    DispatchCompute(groups.x, groups.y, groups.z);
}

// Checks everything before touching OpenGL state, so a false answer means nothing was bound or
// dispatched. It neither waits for the writes nor marks the change; PerformClear does both.
bool GridToolForm::ClearGrid() {
    const std::shared_ptr<BasicVolumeTexture> grid = GetGrid();
    if (!grid || !clearProgram_ || !grid->GetTextureId()) return false;
    const GLuint program = clearProgram_->GetProgram();
    glUseProgram(program);
    DispatchOverGrid(program, *grid, [&] { LaunchOverWholeGrid(*grid); });
    return true;
}

void GridToolForm::ResetWorkingMeshes() {
    if (const std::shared_ptr<BodyArea> area = CurrentBodyArea())
        for (const auto& [parentUid, members] : area->GetAnatomicalStructures().GetElements()) {
            (void)parentUid;
            for (Element* member : members) Element::ResetWorkingObject(member);
        }
}

// The flag is set on the main thread and taken on the worker, hence atomic. Clearing passes set it
// too, so an emptied grid can also be imprinted.
void GridToolForm::MarkChanged() {
    changed_ = true;
    ElementManager::ClearGroupMaps();
}

// PerformClear is virtual, so the tool's own version runs, with true to restore the meshes as
// well.
void GridToolForm::PostClear() {
    if (GetLockedDocument())
        RenderTaskQueue::Post(OnThisTool<GridToolForm>([](GridToolForm& f) { f.PerformClear(true); }),
                              TaskName("PerformClear"));
}

void GridToolForm::OnImprint() {
    PostGLTask(TaskName("DoPerformStamp"), OnThisTool<GridToolForm>([](GridToolForm& f) { f.DoPerformStamp(); }));
}

// Takes the changed flag, blocks the controls that would alter the field, moves the meshes and
// then restores the controls.
void GridToolForm::DoPerformStamp() {
    const std::shared_ptr<BodyArea> area = CurrentBodyArea();
    if (!area) return;
    // Reading and lowering the flag in one step means a second imprint without a pass in between
    // gets the message, while a pass that finishes during this imprint raises the flag again for
    // the next one.
    if (!changed_.exchange(false)) {
        if (const std::shared_ptr<MessageBoxForm> box = TheMessageBoxForm) box->ShowMessage(names_.infoCaption, InfoText);
        return;
    }
    // The toggle's state is remembered because unchecking it, which stops picks from moving the
    // centre, would otherwise leave the tool off afterwards.
    const bool wasChecked = enableDisplacement->IsChecked();
    enableDisplacement->Uncheck();
    enableDisplacement->Disable();
    buttonReset->Disable();
    if (const std::shared_ptr<BasicVolumeTexture> grid = GetGrid(); grid && grid->GetTextureId()) {
        // The passes ran on the main context; this one sees their writes
        // only once their commands completed.
        fence_.Wait();
        // The size is given in template units; with the grid's spacing of 1, 181 voxels span 181
        // units.
        area->GetAnatomicalStructures().ApplyDisplacement(grid->GetTextureId(),
                                                          glm::dvec3(grid->dimensions) * grid->spacing);
    }
    // The meshes have moved, so group maps built from their earlier shape are dropped.
    ElementManager::ClearGroupMaps();
    if (wasChecked) enableDisplacement->Check(false);
    enableDisplacement->Enable();
    buttonReset->Enable();
}
