/*
 * Turns a picked centre and two strengths from the draw settings into a displacement field in the
 * grid. Picks, slider moves and changed settings all end in RequestDeform, which queues a single
 * PerformDeform; that pass reads the settings afresh, clears the grid and dispatches the field
 * kernel over it. The settings are the only shared input, so handlers write there and pass no
 * values along. Grid, programs, imprint and change flag come from GridToolForm.
 */
#include "tools/deform/DisplacementForm.h"

#include <utility>

#include <GL/glew.h>

#include "anatomy/scene/BodyArea.h"
#include "anatomy/scene/DataSynk.h"
#include "foundation/logging/Log.h"
#include "foundation/text/VectorText.h"
#include "foundation/threads/RenderTaskQueue.h"
#include "gl/compute/ComputeProgram.h"
#include "gl/shaders/glComputeShader.h"
#include "gl/view/LiveDrawSettings.h"
#include "gui/controls/TreeState.h"
#include "gui/forms/MessageBoxForm.h"
#include "gui/widgets/BoundField.h"
#include "gui/widgets/EmplacedControls.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/Slider.h"
#include "gui/widgets/ToggleButtons.h"
#include "tools/deform/DeformField.h"
#include "tools/pointer/ToolFormButtons.h"
#include "volume/data/BasicVolumeTexture.h"

namespace {

// The fields are filled by position in the order Names declares them, and all are plain character
// pointers, so two swapped entries would still compile. Names keeps the pointers without copying,
// which is why literals and constants with static lifetime are used.
GridToolForm::Names DeformNames() {
    return {"DisplacementForm",     "Deform",          "Local Deform Tool",  DisplacementForm::GridName,
            DisplacementForm::InfoCaption, deform::DeformSource, "Deform", deform::ClearSource,
            "Deform Clear",         "DisplacementForm: the deform programs did not build"};
}

struct DeformValues {
    float massEffect;
    float infiltration;
    glm::dvec4 centre;
};

// All three values are copied out in one Read call, so the caller holds no reference into the
// settings.
DeformValues ReadValues() {
    return CurrentSettings.Read([](const CurrentDrawSettings& s) {
        return DeformValues{s.DisplacementAmplitude, s.DisplacementSlopeEdge, s.DisplacementLocation};
    });
}

// Exact, with an unordered comparison (a NaN) counted as a difference.
bool Differs(double a, double b) { return !(a == b); }

}  // namespace

String DisplacementForm::Description() {
    return Describe("Deform Tool is used to make local growth simulation of the template to attempt to visually match "
                    "deformations in an image.  The tool works by selecting the center of a lesion and then "
                    "adjusting the severity (Mass-Effect) and strength (Infiltration) measures.  It is important to "
                    "note that in order for the mouse or other tools to work with the Deform Tool, one must press ",
                    "*The Deform Tool and Smudge Tool are not compatible and must be used independently!!!*");
}

// The base constructor has already made the unbound sliders and both programs. The position label
// must exist before LayOutGrid, which places it in the tool row.
DisplacementForm::DisplacementForm(String formName, int topValue, int leftValue, int widthValue, int heightValue)
    : GridToolForm(std::move(formName), topValue, leftValue, widthValue, heightValue, DeformNames(),
                   {0, Label::AlignLeft, ToolLineHeight()}, Description()) {
    selectPositionLabel = EmplaceLabel("SelectPositionLabel", 0, 0, 150, "", Label::AlignLeft);
    amplitude->Bind(LiveField<&CurrentDrawSettings::DisplacementAmplitude>(CurrentSettings), 0.0f, 0.0f,
                    deform::MassEffectMaximum);
    infiltration->Bind(LiveField<&CurrentDrawSettings::DisplacementSlopeEdge>(CurrentSettings), 0.0f, 0.0f,
                       deform::InfiltrationMaximum);
    Keep(amplitude->valueChanged.connect([this](std::shared_ptr<Slider>, float) { RequestDeform(); }));
    Keep(infiltration->valueChanged.connect([this](std::shared_ptr<Slider>, float) { RequestDeform(); }));
    LayOutGrid(selectPositionLabel);
    Hide();
}

// The shift by 20 turns bytes into MiB, so the bound reads 512. The text is logged first and so is
// kept even when there is no message box.
void DisplacementForm::GridRefused(std::size_t mebibytes) {
    const String text = "The template is too large for a deform grid (" + std::to_string(mebibytes) +
                        " MiB, at most " + std::to_string(deform::MaximumGridBytes >> 20) + " MiB).";
    Log("DisplacementForm: " + text);
    if (const std::shared_ptr<MessageBoxForm> box = TheMessageBoxForm) box->ShowMessage(TooLargeCaption, text);
}

void DisplacementForm::OnPickLocation(MouseEventArgs& e, const glm::dvec4& point) {
    // Returning here leaves the event unconsumed, so it stays available to other handlers.
    if (!TakesPointer(e, *enableDisplacement)) return;
    // No test of the event's type: a left press, every left drag and the
    // release all move the centre.
    if (!e.leftButton && !e.leftChanged) return;
    if (const std::shared_ptr<BodyArea> area = CurrentBodyArea()) {
        // The centre is stored in template coordinates because the grid has one voxel per template
        // unit. The label below shows the picked world point instead, while the log reads the
        // stored centre back.
        const glm::dvec4 centre = TemplatePointOf(*area, point);
        CurrentSettings.Update([centre](CurrentDrawSettings& s) { s.DisplacementLocation = centre; });
    }
    selectPositionLabel->SetText(PointText(glm::dvec3(point)));
    Log("Deform: " + Vec4ToString(ReadValues().centre));
    RequestDeform();
    e.consumed = true;
}

void DisplacementForm::RequestDeform() {
    if (!GetLockedDocument() || !GetGrid()) return;
    // A drag posts one per event; the values are read when the pass runs,
    // so the waiting pass stands for all of them.
    RenderTaskQueue::PostOrReplace(OnThisTool<DisplacementForm>([](DisplacementForm& f) { f.PerformDeform(); }),
                                   TaskName("PerformDeform"));
}

// The base update runs first because it makes the grid, and RequestDeform does nothing without
// one. The two floats widen to double exactly, so one comparison serves them and the centre. A NaN
// differs even from itself and asks for a pass on each update; the queue still holds one at most.
void DisplacementForm::OnUpdate() {
    GridToolForm::OnUpdate();
    const DeformValues now = ReadValues();
    bool differs = Differs(now.massEffect, lastMassEffect_) || Differs(now.infiltration, lastInfiltration_);
    for (int i = 0; i < 4; ++i) differs = differs || Differs(now.centre[i], lastCentre_[i]);
    if (!differs) return;
    RequestDeform();
    lastMassEffect_ = now.massEffect;
    lastInfiltration_ = now.infiltration;
    lastCentre_ = now.centre;
}

// The meshes go back to their own shape only on request: Reset passes true, while a new
// deformation passes false and keeps earlier imprints.
void DisplacementForm::PerformClear(bool resetMeshes) {
    // The imprint on the OpenGL worker reads the field from the other
    // context.
    if (ClearGrid()) glFinish();
    if (resetMeshes) ResetWorkingMeshes();
    MarkChanged();
}

void DisplacementForm::PerformDeform() {
    const DeformValues values = ReadValues();
    // From the live values rather than the sliders' positions: a hidden
    // slider does not follow a preset applied meanwhile.
    const deform::Strengths strengths = deform::StrengthsFor(values.massEffect, values.infiltration);
    // Clearing comes before the strength test, so moving either slider to zero removes the
    // previous field. With Mass Effect at 0.5 and Infiltration at 0.015625, both fractions are 0.5
    // and both strengths come out as 0.25.
    PerformClear(false);
    if (!strengths.Acts()) return;
    const std::shared_ptr<BasicVolumeTexture> grid = GetGrid();
    if (!grid || !PassProgram() || !grid->GetTextureId()) return;
    const GLuint program = PassProgram()->GetProgram();
    // The uniform calls below act on the program in use, and DispatchOverGrid releases it
    // afterwards, so they have to stand between the two.
    glUseProgram(program);
    glUniform1f(glGetUniformLocation(program, "Wavelength"), strengths.wavelength);
    glUniform1f(glGetUniformLocation(program, "Amplitude"), strengths.amplitude);
    SetUniformVec3D(glGetUniformLocation(program, "VolumeSize"), grid->dimensions.x, grid->dimensions.y,
                    grid->dimensions.z);
    SetUniformVec3D(glGetUniformLocation(program, "CurrentPosition"), values.centre.x, values.centre.y,
                    values.centre.z);
    DispatchOverGrid(program, *grid, [&] { LaunchOverWholeGrid(*grid); });
    glFinish();
    // PerformClear has already marked a change, but an imprint on the worker may have taken the
    // flag since. Marking again lets another imprint pick up the finished field.
    MarkChanged();
}

void DisplacementForm::OnReset() {
    if (const std::shared_ptr<BodyArea> area = CurrentBodyArea()) area->ClearDeformLocation();
    amplitude->SetPosition(0.0f, false);
    infiltration->SetPosition(0.0f, false);
    PostClear();
}
