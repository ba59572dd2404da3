#include "tools/deform/DisplacementForm.h"

#include <cmath>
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
#include "gl/view/LiveDrawSettings.h"
#include "gl/window/ThreadContract.h"
#include "gui/controls/TreeState.h"
#include "gui/fonts/StartupFonts.h"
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
#include "volume/data/BasicVolumeTexture.h"
#include "volume/elements/Element.h"
#include "volume/set/VolumeTexture.h"
#include "tools/pointer/ToolFormButtons.h"

namespace {

constexpr const char* PerformDeformTask = "DisplacementForm::PerformDeform";
constexpr const char* PerformClearTask = "DisplacementForm::PerformClear";
constexpr const char* StampTask = "DisplacementForm::DoPerformStamp";
constexpr const char* ShowTask = "DisplacementForm::Show";

std::shared_ptr<VolumeTexture> ToolVolumes() {
    const std::shared_ptr<DataSynk> synk = TheDataSynk.Get();
    return synk ? synk->GetAuxiliaryVolumeTexture() : nullptr;
}

glm::ivec3 TemplateSize(const BodyArea& area) { return glm::ivec3(area.GetGrid().extent); }

struct DeformValues {
    float massEffect;
    float infiltration;
    glm::dvec4 centre;
};

DeformValues ReadValues() {
    return CurrentSettings.Read([](const CurrentDrawSettings& s) {
        return DeformValues{s.DisplacementAmplitude, s.DisplacementSlopeEdge, s.DisplacementLocation};
    });
}

// A task that runs the method on the form while it still lives: the queues
// may outlast it.
template <typename Method>
std::function<void()> OnForm(const std::weak_ptr<Control>& weak, Method method) {
    return [weak, method] {
        if (const std::shared_ptr<Control> alive = weak.lock()) method(static_cast<DisplacementForm&>(*alive));
    };
}

// Exact, with an unordered comparison (a NaN) counted as a difference.
bool Differs(double a, double b) { return !(a == b); }

}  // namespace

String DisplacementForm::Description() {
    return String(
               "Deform Tool is used to make local growth simulation of the template to attempt to visually match "
               "deformations in an image.  The tool works by selecting the center of a lesion and then adjusting "
               "the severity (Mass-Effect) and strength (Infiltration) measures.  It is important to note that in "
               "order for the mouse or other tools to work with the Deform Tool, one must press ") +
           "\"Imprint\"" + " first.  " + "\n" +
           "*The Deform Tool and Smudge Tool are not compatible and must be used independently!!!*";
}

DisplacementForm::DisplacementForm(String formName, int topValue, int leftValue, int widthValue, int heightValue)
    : Form(std::move(formName), topValue, leftValue, widthValue, heightValue, true) {
    MakeControls();
    LayOut();
    SetTitle("Local Deform Tool");
    deformProgram_ = MakeComputeShader(deform::DeformSource, "Deform");
    clearProgram_ = MakeComputeShader(deform::ClearSource, "Deform Clear");
    if (!deformProgram_->IsLinked() || !clearProgram_->IsLinked()) {
        Log("DisplacementForm: the deform programs did not build");
        deformProgram_.reset();
        clearProgram_.reset();
    }
    Hide();
}

DisplacementForm::~DisplacementForm() {
    for (boost::signals2::scoped_connection& connection : connections_) connection.disconnect();
}

void DisplacementForm::MakeControls() {
    enableDisplacement = MakeToolToggle("EnableDisplacement", PickOffPicture, PickOnPicture, "On/Off", nullptr);
    enableDisplacement->Check(false);
    buttonReset = MakeToolButton("ButtonReset", ResetPicture, "Reset", "Clear the current Deform Location.");
    selectPositionLabel = EmplaceLabel("SelectPositionLabel", 0, 0, 150, "", Label::AlignLeft);
    toggleView = MakeToolToggle("ToggleView", PreviewPicture, PreviewPicture, "Preview",
                            "Toggle visibility of the deformation.");
    buttonStamp = MakeToolButton("ButtonStamp", ImprintPicture, "Imprint",
                             "Imprints the deformation onto the Template, allowing for interaction.");
    labelAmplitude = EmplaceLabel("LabelAmplitude", 0, 0, 0, "Mass Effect: ", Label::AlignLeft);
    labelSlopeEdge = EmplaceLabel("LabelSlopeEdge", 0, 0, 0, "Infiltration: ", Label::AlignLeft);
    amplitude = std::make_shared<Slider>("Amplitude", 0, 0, 100, ToolLineHeight(), true);
    amplitude->SetTooltip("This controls how much mass effect the displacement exhibits.");
    amplitude->Bind(LiveField<&CurrentDrawSettings::DisplacementAmplitude>(CurrentSettings), 0.0f, 0.0f,
                    deform::MassEffectMaximum);
    infiltration = std::make_shared<Slider>("Infiltration", 0, 0, 100, ToolLineHeight(), true);
    infiltration->SetTooltip("This controls how much infiltration the displacement exhibits.");
    infiltration->Bind(LiveField<&CurrentDrawSettings::DisplacementSlopeEdge>(CurrentSettings), 0.0f, 0.0f,
                       deform::InfiltrationMaximum);
    labelDescription = EmplaceLabel("LabelDescription", 0, 0, 100, Description(), Label::AlignLeft);

    // The form owns its controls; the connections end with the form.
    connections_.emplace_back(buttonReset->click.connect([this](std::shared_ptr<Button>) { OnReset(); }));
    connections_.emplace_back(buttonStamp->click.connect([this](std::shared_ptr<Button>) { OnImprint(); }));
    connections_.emplace_back(
        toggleView->changed.connect([this](std::shared_ptr<CheckBox>, bool) { OnPreviewToggle(); }));
    connections_.emplace_back(
        amplitude->valueChanged.connect([this](std::shared_ptr<Slider>, float) { RequestDeform(); }));
    connections_.emplace_back(
        infiltration->valueChanged.connect([this](std::shared_ptr<Slider>, float) { RequestDeform(); }));
}

void DisplacementForm::LayOut() {
    const auto row = [](std::initializer_list<std::shared_ptr<Control>> controls) {
        const auto layout = std::make_shared<HorizontalLayout>();
        for (const std::shared_ptr<Control>& control : controls) layout->AddChild(control);
        return layout;
    };
    const auto column = std::make_shared<VerticalLayout>();
    column->AddChild(row({enableDisplacement, DefaultSpacer, buttonReset, DefaultSpacer, selectPositionLabel,
                          DefaultSpacer, toggleView, DefaultSpacer, buttonStamp}));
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

std::shared_ptr<BasicVolumeTexture> DisplacementForm::GetDeformVolume() const { return grid_.Get(); }

void DisplacementForm::OnPickLocation(MouseEventArgs& e, const glm::dvec4& point) {
    if (e.consumed || IsHidden() || !enableDisplacement->IsChecked()) return;
    // No test of the event's type: a left press, every left drag and the
    // release all move the centre.
    if (!e.leftButton && !e.leftChanged) return;
    if (const std::shared_ptr<BodyArea> area = CurrentBodyArea()) {
        // The picked world point in template voxels: for the 2D views that is
        // the event's own position, for the 3D view (whose event carries the
        // pointer's window position) the only right one.
        glm::dvec4 centre = area->WorldToTemplate(point);
        centre.w = 1.0;
        CurrentSettings.Update([centre](CurrentDrawSettings& s) { s.DisplacementLocation = centre; });
    }
    selectPositionLabel->SetText(PointText(glm::dvec3(point)));
    Log("Deform: " + Vec4ToString(ReadValues().centre));
    RequestDeform();
    e.consumed = true;
}

void DisplacementForm::RequestDeform() {
    if (!GetLockedDocument() || !GetDeformVolume()) return;
    // A drag posts one per event; the values are read when the pass runs,
    // so the waiting pass stands for all of them.
    RenderTaskQueue::PostOrReplace(OnForm(weak_from_this(), [](DisplacementForm& f) { f.PerformDeform(); }),
                                   PerformDeformTask);
}

void DisplacementForm::OnUpdate() {
    Form::OnUpdate();
    EnsureDeformVolume();
    const DeformValues now = ReadValues();
    bool differs = Differs(now.massEffect, lastMassEffect_) || Differs(now.infiltration, lastInfiltration_);
    for (int i = 0; i < 4; ++i) differs = differs || Differs(now.centre[i], lastCentre_[i]);
    if (!differs) return;
    RequestDeform();
    lastMassEffect_ = now.massEffect;
    lastInfiltration_ = now.infiltration;
    lastCentre_ = now.centre;
}

void DisplacementForm::EnsureDeformVolume() {
    const std::shared_ptr<DataSynk> synk = TheDataSynk.Get();
    const std::shared_ptr<BodyArea> area = synk ? synk->GetBodyArea() : nullptr;
    const std::shared_ptr<VolumeTexture> tools = synk ? synk->GetAuxiliaryVolumeTexture() : nullptr;
    if (!area || !synk->GetVolumeTexture() || !tools || !deformProgram_) return;
    grid_.Ensure(*tools, TemplateSize(*area), [](std::size_t mebibytes) {
        const String text = "The template is too large for a deform grid (" + std::to_string(mebibytes) +
                            " MiB, at most " + std::to_string(deform::MaximumGridBytes >> 20) + " MiB).";
        Log("DisplacementForm: " + text);
        if (const std::shared_ptr<MessageBoxForm> box = TheMessageBoxForm) box->ShowMessage(TooLargeCaption, text);
    });
}

void DisplacementForm::Dispatch(unsigned program, const BasicVolumeTexture& grid) {
    glUniform1i(glGetUniformLocation(program, "OutputTexture"), 0);
    glActiveTexture(GL_TEXTURE0);
    glBindImageTexture(0, grid.GetTextureId(), 0, GL_TRUE, 0, GL_READ_WRITE, GL_RGBA16F);
    const glm::uvec3 groups = deform::GroupCounts(grid.dimensions);
    DispatchCompute(groups.x, groups.y, groups.z);
    // The next pass, the volume drawing and the imprint on the OpenGL
    // worker read what this wrote.
    fence_.Mark();
}

void DisplacementForm::PerformClear(bool resetMeshes) {
    if (const std::shared_ptr<BasicVolumeTexture> grid = GetDeformVolume(); grid && clearProgram_ && grid->GetTextureId()) {
        glUseProgram(clearProgram_->GetProgram());
        Dispatch(clearProgram_->GetProgram(), *grid);
        glUseProgram(0);
        // The imprint on the OpenGL worker reads the field from the other
        // context.
        glFinish();
    }
    if (resetMeshes)
        if (const std::shared_ptr<BodyArea> area = CurrentBodyArea())
            for (const auto& [parentUid, members] : area->GetAnatomicalStructures().GetElements()) {
                (void)parentUid;
                for (Element* member : members) Element::ResetWorkingObject(member);
            }
    changed_ = true;
    ElementManager::ClearGroupMaps();
}

void DisplacementForm::PerformDeform() {
    const DeformValues values = ReadValues();
    // From the live values rather than the sliders' positions: a hidden
    // slider does not follow a preset applied meanwhile.
    const deform::Strengths strengths = deform::StrengthsFor(values.massEffect, values.infiltration);
    PerformClear(false);
    if (!strengths.Acts()) return;
    const std::shared_ptr<BasicVolumeTexture> grid = GetDeformVolume();
    if (!grid || !deformProgram_ || !grid->GetTextureId()) return;
    const GLuint program = deformProgram_->GetProgram();
    glUseProgram(program);
    glUniform1f(glGetUniformLocation(program, "Wavelength"), strengths.wavelength);
    glUniform1f(glGetUniformLocation(program, "Amplitude"), strengths.amplitude);
    SetUniformVec3D(glGetUniformLocation(program, "VolumeSize"), grid->dimensions.x, grid->dimensions.y,
                    grid->dimensions.z);
    SetUniformVec3D(glGetUniformLocation(program, "CurrentPosition"), values.centre.x, values.centre.y,
                    values.centre.z);
    Dispatch(program, *grid);
    glUseProgram(0);
    glFinish();
    changed_ = true;
    ElementManager::ClearGroupMaps();
}

void DisplacementForm::OnReset() {
    if (const std::shared_ptr<BodyArea> area = CurrentBodyArea()) area->ClearDeformLocation();
    amplitude->SetPosition(0.0f, false);
    infiltration->SetPosition(0.0f, false);
    if (GetLockedDocument()) RenderTaskQueue::Post(OnForm(weak_from_this(), [](DisplacementForm& f) { f.PerformClear(true); }),
                              PerformClearTask);
}

void DisplacementForm::ShowOrHideGrid() {
    if (const std::shared_ptr<VolumeTexture> tools = ToolVolumes()) grid_.ShowOrHide(*tools, toggleView->IsChecked());
}

void DisplacementForm::OnPreviewToggle() {
    Log("Showing Deform Start");
    ShowOrHideGrid();
    Log("Showing Deform End");
}

void DisplacementForm::ShowGrid() {
    EnsureDeformVolume();
    if (const std::shared_ptr<VolumeTexture> tools = ToolVolumes()) {
        tools->HideFrom(0);
        ShowOrHideGrid();
    }
    if (const std::shared_ptr<BodyArea> area = CurrentBodyArea()) area->SetLinkedObject(GetDeformVolume());
}

void DisplacementForm::Show(bool bringToFront) {
    // The grid's textures need the render context: from the panel's toggle
    // (the mouse input thread) the grid part runs at the next frame.
    if (GL::IsMainThread())
        ShowGrid();
    else
        RenderTaskQueue::PostOrReplace(OnForm(weak_from_this(), [](DisplacementForm& f) { f.ShowGrid(); }), ShowTask);
    if (TheDataSynk.Get()) Form::Show(bringToFront);
}

void DisplacementForm::OnImprint() {
    PostGLTask(StampTask, OnForm(weak_from_this(), [](DisplacementForm& f) { f.DoPerformStamp(); }));
}

void DisplacementForm::DoPerformStamp() {
    const std::shared_ptr<BodyArea> area = CurrentBodyArea();
    if (!area) return;
    if (!changed_.exchange(false)) {
        if (const std::shared_ptr<MessageBoxForm> box = TheMessageBoxForm) box->ShowMessage(InfoCaption, InfoText);
        return;
    }
    const bool wasChecked = enableDisplacement->IsChecked();
    enableDisplacement->Uncheck();
    enableDisplacement->Disable();
    buttonReset->Disable();
    if (const std::shared_ptr<BasicVolumeTexture> grid = GetDeformVolume(); grid && grid->GetTextureId()) {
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
