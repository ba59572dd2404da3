#include "tools/smudge/SmudgeForm.h"

#include <algorithm>
#include <functional>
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
#include "gui/forms/MessageBoxForm.h"
#include "gui/layouts/ListLayouts.h"
#include "gui/layouts/SharedSpacers.h"
#include "gui/layouts/SingleChildLayouts.h"
#include "gui/widgets/BoundField.h"
#include "gui/widgets/EmplacedControls.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/PictureButtons.h"
#include "gui/widgets/Slider.h"
#include "gui/widgets/ToggleButtons.h"
#include "tools/deform/DeformField.h"
#include "tools/deform/DisplacementGrid.h"
#include "tools/pointer/ToolFormButtons.h"
#include "tools/smudge/SmudgeKernels.h"
#include "volume/data/BasicVolumeTexture.h"
#include "volume/elements/Element.h"
#include "volume/set/VolumeTexture.h"

namespace {

constexpr const char* PerformSmudgeTask = "SmudgeForm::PerformSmudge";
constexpr const char* PerformClearTask = "SmudgeForm::PerformClear";
constexpr const char* StampTask = "SmudgeForm::DoPerformStamp";
constexpr const char* ShowTask = "SmudgeForm::Show";

std::shared_ptr<VolumeTexture> GridSet() {
    const std::shared_ptr<DataSynk> synk = TheDataSynk.Get();
    return synk ? synk->GetAuxiliaryVolumeTexture() : nullptr;
}

// A task that runs the method on the form while it still lives: the queues
// may outlast it.
template <typename Method>
std::function<void()> OnForm(const std::weak_ptr<Control>& weak, Method method) {
    return [weak, method] {
        if (const std::shared_ptr<Control> alive = weak.lock()) method(static_cast<SmudgeForm&>(*alive));
    };
}

}  // namespace

String SmudgeForm::Description() {
    return String(
               "Smudge Tool is used to make fine-grained modifications to the registration of the template to the "
               "image.  The tool works by selecting severity (Amplitude) and strength (Infiltration) measures and "
               "then dragging the mouse to push the template in the desired direction.  Deformation depends on how "
               "fast the mouse is dragged and the setting of the sliders. It is important to note that in order for "
               "the mouse or other tools to work with the Smudge Tool, one must press ") +
           "\"Imprint\"" + " first.  " + "\n" +
           "*The Smudge Tool and Deform Tool are not compatible and must be used independently!!!*";
}

SmudgeForm::SmudgeForm(String formName, int topValue, int leftValue, int widthValue, int heightValue)
    : Form(std::move(formName), topValue, leftValue, widthValue, heightValue, true) {
    MakeControls();
    LayOut();
    SetTitle("Smudge Tool");
    smudgeProgram_ = MakeComputeShader(smudge::SmudgeSource, "Smudge");
    clearProgram_ = MakeComputeShader(smudge::ClearSource, "Smuge Clear");
    if (!smudgeProgram_->IsLinked() || !clearProgram_->IsLinked()) {
        Log("SmudgeForm: the smudge programs did not build");
        smudgeProgram_.reset();
        clearProgram_.reset();
    }
    Hide();
}

SmudgeForm::~SmudgeForm() {
    for (boost::signals2::scoped_connection& connection : connections_) connection.disconnect();
}

void SmudgeForm::MakeControls() {
    enableDisplacement = MakeToolToggle("EnableDisplacement", ToggleOffPicture, ToggleOnPicture, "On/Off", nullptr);
    enableDisplacement->Check(false);
    buttonReset = MakeToolButton("ButtonReset", ResetPicture, "Reset", "Clear the current Deform Location.");
    previousPositionLabel = EmplaceLabel("PreviousPositionLabel", 0, 0, 150, "", Label::AlignLeft);
    currentPositionLabel = EmplaceLabel("CurrentPositionLabel", 0, 0, 150, "", Label::AlignLeft);
    toggleView = MakeToolToggle("ToggleView", PreviewPicture, PreviewPicture, "Preview",
                                "Toggle visibility of the deformation.");
    buttonStamp = MakeToolButton("ButtonStamp", ImprintPicture, "Imprint",
                                 "Imprints the deformation onto the Template, allowing for interaction.");
    labelAmplitude = EmplaceLabel("LabelAmplitude", 0, 0, 150, "Mass Effect: ", Label::AlignRight);
    amplitude = std::make_shared<Slider>("Amplitude", 0, 0, 100, 16, true);
    amplitude->SetTooltip("This controls how much mass effect the displacement exhibits.");
    amplitude->Bind(AtomicField(amplitudeValue_), 0.0f, 0.0f, AmplitudeMaximum);
    labelSlopeEdge = EmplaceLabel("LabelSlopeEdge", 0, 0, 150, "Infiltration: ", Label::AlignRight);
    infiltration = std::make_shared<Slider>("Infiltration", 0, 0, 100, 16, true);
    infiltration->SetTooltip("This controls how much infiltration the displacement exhibits.");
    infiltration->Bind(AtomicField(infiltrationValue_), 0.0f, 0.0f, InfiltrationMaximum);
    labelDescription = EmplaceLabel("LabelDescription", 0, 0, 100, Description(), Label::AlignLeft);

    // The form owns its controls; the connections end with the form.
    connections_.emplace_back(buttonReset->click.connect([this](std::shared_ptr<Button>) { OnReset(); }));
    connections_.emplace_back(buttonStamp->click.connect([this](std::shared_ptr<Button>) { OnImprint(); }));
    connections_.emplace_back(
        toggleView->changed.connect([this](std::shared_ptr<CheckBox>, bool) { OnPreviewToggled(); }));
}

void SmudgeForm::LayOut() {
    const auto row = [](std::initializer_list<std::shared_ptr<Control>> controls) {
        const auto layout = std::make_shared<HorizontalLayout>();
        for (const std::shared_ptr<Control>& control : controls) layout->AddChild(control);
        return layout;
    };
    const auto positions = std::make_shared<VerticalLayout>();
    positions->AddChild(previousPositionLabel);
    positions->AddChild(currentPositionLabel);
    const auto tools = row({enableDisplacement, DefaultSpacer, buttonReset, DefaultSpacer});
    tools->AddChild(positions);
    for (const std::shared_ptr<Control>& control :
         std::initializer_list<std::shared_ptr<Control>>{DefaultSpacer, toggleView, DefaultSpacer, buttonStamp})
        tools->AddChild(control);
    const auto column = std::make_shared<VerticalLayout>();
    column->AddChild(tools);
    column->AddChild(DefaultSpacer);
    column->AddChild(row({labelAmplitude, DefaultSpacer, std::make_shared<StretchHorizontalLayout>(amplitude)}));
    column->AddChild(DefaultSpacer);
    column->AddChild(row({labelSlopeEdge, DefaultSpacer, std::make_shared<StretchHorizontalLayout>(infiltration)}));
    column->AddChild(DefaultSpacer);
    column->AddChild(std::make_shared<StretchFullLayout>(labelDescription));
    content = column;
    // No shared pointer owns the form yet; the layout only hands its
    // controls to it, so a non-owning one serves.
    content->AddToParent(ControlPtr(ControlPtr(), this));
    SetBounds(top, left, width, height);
}

std::shared_ptr<BasicVolumeTexture> SmudgeForm::GetGrid() const { return grid_.Get(); }

glm::dvec4 SmudgeForm::GetCurrentPosition() const {
    std::lock_guard hold(positionsLock_);
    return currentPosition_;
}

glm::dvec4 SmudgeForm::GetPreviousPosition() const {
    std::lock_guard hold(positionsLock_);
    return previousPosition_;
}

void SmudgeForm::OnUpdate() {
    Form::OnUpdate();
    EnsureGrid();
}

void SmudgeForm::EnsureGrid() {
    const std::shared_ptr<DataSynk> synk = TheDataSynk.Get();
    const std::shared_ptr<BodyArea> area = synk ? synk->GetBodyArea() : nullptr;
    const std::shared_ptr<VolumeTexture> grids = synk ? synk->GetAuxiliaryVolumeTexture() : nullptr;
    if (!area || !synk->GetVolumeTexture() || !grids || !smudgeProgram_) return;
    grid_.Ensure(*grids, TruncatePoint(area->GetGrid().extent), [](std::size_t mebibytes) {
        Log("SmudgeForm: the template is too large for a smudge grid (" + std::to_string(mebibytes) + " MiB)");
    });
}

void SmudgeForm::ShowOrHideGrid() {
    if (const std::shared_ptr<VolumeTexture> grids = GridSet()) grid_.ShowOrHide(*grids, toggleView->IsChecked());
}

void SmudgeForm::ShowGrid() {
    EnsureGrid();
    if (const std::shared_ptr<VolumeTexture> grids = GridSet()) {
        grids->HideFrom(0);
        ShowOrHideGrid();
    }
    if (const std::shared_ptr<BodyArea> area = CurrentBodyArea()) area->SetLinkedObject(GetGrid());
}

void SmudgeForm::Show(bool bringToFront) {
    // The grid's textures need the render context: from the panel's toggle
    // (the mouse input thread) the grid part runs at the next frame.
    if (GL::IsMainThread())
        ShowGrid();
    else
        RenderTaskQueue::PostOrReplace(OnForm(weak_from_this(), [](SmudgeForm& f) { f.ShowGrid(); }), ShowTask);
    if (TheDataSynk.Get()) Form::Show(bringToFront);
}

void SmudgeForm::OnSceneMouseEvent(MouseEventArgs& e, const glm::dvec4& point) {
    if (e.consumed || IsHidden() || !enableDisplacement->IsChecked()) return;
    if (!e.leftButton && !e.leftChanged) return;
    const bool press = e.leftButton && e.leftChanged;
    glm::dvec4 previous, current;
    bool starts = false;
    {
        std::lock_guard hold(positionsLock_);
        // A drag whose press never reached this tool (the 3D view hands
        // presses to no tool) starts at its first event instead.
        starts = press || (e.dragStart && !pressed_);
        if (!starts && e.dx == 0.0 && e.dy == 0.0) {
            // A release where the pointer stood still (the usual one) moves
            // nothing but still ends the drag, or the next drag's first
            // event would be taken for its continuation.
            if (!e.leftButton) pressed_ = false;
            return;
        }
        if (const std::shared_ptr<BodyArea> area = CurrentBodyArea()) {
            // The picked world point in template voxels: for the 2D views
            // that is the event's own position, for the 3D view (whose event
            // carries the pointer's window position) the only right one.
            const glm::dvec4 at(glm::dvec3(area->WorldToTemplate(point)), 1.0);
            // A new drag does not smudge along the jump from where the last
            // one ended.
            previousPosition_ = starts ? at : currentPosition_;
            currentPosition_ = at;
        }
        pressed_ = e.leftButton;
        previous = previousPosition_;
        current = currentPosition_;
    }
    previousPositionLabel->SetText(FormatXYZ(CoordinateTemplate, TruncatePoint(glm::dvec3(previous))));
    currentPositionLabel->SetText(FormatXYZ(CoordinateTemplate, TruncatePoint(glm::dvec3(current))));
    Log("Smudge: " + Vec4ToString(current));
    // One pass per step, carrying its own step: passes queued within one
    // frame each add their own.
    if (!starts && GetLockedDocument() && GetGrid())
        RenderTaskQueue::Post(OnForm(weak_from_this(),
                                     [current, step = current - previous](SmudgeForm& f) {
                                         f.PerformSmudge(current, step);
                                     }),
                              PerformSmudgeTask);
    e.consumed = true;
}

void SmudgeForm::Dispatch(unsigned program, const BasicVolumeTexture& grid, const std::function<void()>& run) {
    glUniform1i(glGetUniformLocation(program, "OutputTexture"), 0);
    glBindImageTexture(0, grid.GetTextureId(), 0, GL_TRUE, 0, GL_READ_WRITE, GL_RGBA16F);
    run();
    glUseProgram(0);
    glBindImageTexture(0, 0, 0, GL_FALSE, 0, GL_READ_WRITE, GL_RGBA16F);
    // The next pass, the volume drawing and the imprint on the OpenGL
    // worker read what this wrote.
    fence_.Mark();
}

void SmudgeForm::PerformSmudge(const glm::dvec4& current, const glm::dvec4& step) {
    // The handles' positions (0 to 1), not the bound values.
    const float amplitudeNow = 0.5f * std::max(0.0f, amplitude->GetPosition());
    const float wavelength = 0.5f * std::max(0.0f, infiltration->GetPosition());
    if (!(amplitudeNow > 0.0f) || !(wavelength > 0.0f)) return;
    const std::shared_ptr<BasicVolumeTexture> grid = GetGrid();
    if (!grid || !smudgeProgram_ || !grid->GetTextureId()) return;
    smudge::Step pass;
    pass.amplitude = amplitudeNow;
    pass.wavelength = wavelength;
    pass.volumeSize = glm::vec3(glm::dvec3(grid->dimensions) * grid->spacing);
    pass.currentPosition = glm::vec3(current);
    pass.currentVector = glm::vec3(step);
    const GLuint program = smudgeProgram_->GetProgram();
    glUseProgram(program);
    Dispatch(program, *grid, [&] { smudge::RunStep(program, grid->dimensions, pass); });
    changes_ = true;
    ElementManager::ClearGroupMaps();
}

void SmudgeForm::PerformClear(bool resetMeshes) {
    const std::shared_ptr<BasicVolumeTexture> grid = GetGrid();
    if (!grid || !clearProgram_ || !grid->GetTextureId()) return;
    glUseProgram(clearProgram_->GetProgram());
    Dispatch(clearProgram_->GetProgram(), *grid, [&] {
        const glm::uvec3 groups = deform::GroupCounts(grid->dimensions);
        DispatchCompute(groups.x, groups.y, groups.z);
    });
    {
        std::lock_guard hold(positionsLock_);
        previousPosition_ = currentPosition_;
    }
    if (resetMeshes)
        if (const std::shared_ptr<BodyArea> area = CurrentBodyArea())
            for (const auto& [parentUid, members] : area->GetAnatomicalStructures().GetElements()) {
                (void)parentUid;
                for (Element* member : members) Element::ResetWorkingObject(member);
            }
    changes_ = true;
    ElementManager::ClearGroupMaps();
}

void SmudgeForm::OnReset() {
    {
        std::lock_guard hold(positionsLock_);
        previousPosition_ = currentPosition_;
    }
    if (GetLockedDocument())
        RenderTaskQueue::Post(OnForm(weak_from_this(), [](SmudgeForm& f) { f.PerformClear(true); }), PerformClearTask);
}

void SmudgeForm::OnPreviewToggled() {
    Log("Showing Smudge Start");
    ShowOrHideGrid();
    Log("Showing Smudge End");
}

void SmudgeForm::OnImprint() {
    PostGLTask(StampTask, OnForm(weak_from_this(), [](SmudgeForm& f) { f.DoPerformStamp(); }));
}

void SmudgeForm::DoPerformStamp() {
    const std::shared_ptr<BodyArea> area = CurrentBodyArea();
    if (!area) return;
    if (!changes_.exchange(false)) {
        if (const std::shared_ptr<MessageBoxForm> box = TheMessageBoxForm) box->ShowMessage(InfoCaption, InfoText);
        return;
    }
    const bool wasChecked = enableDisplacement->IsChecked();
    enableDisplacement->Uncheck();
    enableDisplacement->Disable();
    buttonReset->Disable();
    if (const std::shared_ptr<BasicVolumeTexture> grid = GetGrid(); grid && grid->GetTextureId()) {
        // The passes ran on the main context; this one sees their writes
        // only once their commands completed.
        fence_.Wait();
        area->GetAnatomicalStructures().ApplyDisplacement(grid->GetTextureId(),
                                                          glm::dvec3(grid->dimensions) * grid->spacing);
    }
    ElementManager::ClearGroupMaps();
    if (wasChecked) enableDisplacement->Check(false);
    enableDisplacement->Enable();
    buttonReset->Enable();
}
