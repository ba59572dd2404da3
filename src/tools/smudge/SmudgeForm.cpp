/*
 * Turns left drags in the scene into passes that add to a displacement grid. The pointer handler
 * converts each picked point to template coordinates, keeps the latest two under a lock and queues
 * a task that holds the end point and the step by value. On the main thread the task reads the
 * sliders, so a setting changed while it waited applies to it, and runs the kernel over the boxes
 * the step can change. Reset and clear bring the two stored points together.
 */
#include "tools/smudge/SmudgeForm.h"

#include <algorithm>
#include <utility>

#include <GL/glew.h>

#include "anatomy/scene/BodyArea.h"
#include "anatomy/scene/DataSynk.h"
#include "foundation/logging/Log.h"
#include "foundation/text/VectorText.h"
#include "foundation/threads/RenderTaskQueue.h"
#include "gl/shaders/glComputeShader.h"
#include "gui/controls/TreeState.h"
#include "gui/layouts/ListLayouts.h"
#include "gui/widgets/BoundField.h"
#include "gui/widgets/EmplacedControls.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/Slider.h"
#include "gui/widgets/ToggleButtons.h"
#include "tools/smudge/SmudgeKernels.h"
#include "volume/data/BasicVolumeTexture.h"

namespace {

GridToolForm::Names SmudgeNames() {
    return {"SmudgeForm", "Smudge", "Smudge Tool", SmudgeForm::GridName, SmudgeForm::InfoCaption,
            smudge::SmudgeSource, "Smudge", smudge::ClearSource, "Smuge Clear",
            "SmudgeForm: the smudge programs did not build"};
}

}  // namespace

String SmudgeForm::Description() {
    return Describe("Smudge Tool is used to make fine-grained modifications to the registration of the template to "
                    "the image.  The tool works by selecting severity (Amplitude) and strength (Infiltration) "
                    "measures and then dragging the mouse to push the template in the desired direction.  "
                    "Deformation depends on how fast the mouse is dragged and the setting of the sliders. It is "
                    "important to note that in order for the mouse or other tools to work with the Smudge Tool, one "
                    "must press ",
                    "*The Smudge Tool and Deform Tool are not compatible and must be used independently!!!*");
}

SmudgeForm::SmudgeForm(String formName, int topValue, int leftValue, int widthValue, int heightValue)
    : GridToolForm(std::move(formName), topValue, leftValue, widthValue, heightValue, SmudgeNames(),
                   {150, Label::AlignRight, 16}, Description()) {
    previousPositionLabel = EmplaceLabel("PreviousPositionLabel", 0, 0, 150, "", Label::AlignLeft);
    currentPositionLabel = EmplaceLabel("CurrentPositionLabel", 0, 0, 150, "", Label::AlignLeft);
    amplitude->Bind(AtomicField(amplitudeValue_), 0.0f, 0.0f, AmplitudeMaximum);
    infiltration->Bind(AtomicField(infiltrationValue_), 0.0f, 0.0f, InfiltrationMaximum);
    const auto positions = std::make_shared<VerticalLayout>();
    positions->AddChild(previousPositionLabel);
    positions->AddChild(currentPositionLabel);
    LayOutGrid(positions);
    Hide();
}

void SmudgeForm::GridRefused(std::size_t mebibytes) {
    Log("SmudgeForm: the template is too large for a smudge grid (" + std::to_string(mebibytes) + " MiB)");
}

glm::dvec4 SmudgeForm::GetCurrentPosition() const {
    std::lock_guard hold(positionsLock_);
    return currentPosition_;
}

glm::dvec4 SmudgeForm::GetPreviousPosition() const {
    std::lock_guard hold(positionsLock_);
    return previousPosition_;
}

void SmudgeForm::OnSceneMouseEvent(MouseEventArgs& e, const glm::dvec4& point) {
    if (!TakesPointer(e, *enableDisplacement)) return;
    // A release has leftButton off but leftChanged on, so it gets past this test and can end the
    // drag; plain hovering stops here.
    if (!e.leftButton && !e.leftChanged) return;
    const bool press = e.leftButton && e.leftChanged;
    glm::dvec4 previous, current;
    bool starts = false;
    {
        std::lock_guard hold(positionsLock_);
        // A drag whose press never reached this tool (the 3D view hands
        // presses to no tool) starts at its first event instead.
        starts = press || (e.dragStart && !pressed_);
        // A starting event skips this test, since a press can come with no movement and still has
        // to place the pointer.
        if (!starts && e.dx == 0.0 && e.dy == 0.0) {
            // A release where the pointer stood still (the usual one) moves
            // nothing but still ends the drag, or the next drag's first
            // event would be taken for its continuation.
            if (!e.leftButton) pressed_ = false;
            return;
        }
        if (const std::shared_ptr<BodyArea> area = CurrentBodyArea()) {
            const glm::dvec4 at = TemplatePointOf(*area, point);
            // A new drag does not smudge along the jump from where the last
            // one ended.
            previousPosition_ = starts ? at : currentPosition_;
            currentPosition_ = at;
        }
        pressed_ = e.leftButton;
        // The pair is copied under the lock, so that the labels and the queued task use the same
        // step even if another thread calls ForgetStep meanwhile.
        previous = previousPosition_;
        current = currentPosition_;
    }
    previousPositionLabel->SetText(FormatXYZ(CoordinateTemplate, TruncatePoint(glm::dvec3(previous))));
    currentPositionLabel->SetText(FormatXYZ(CoordinateTemplate, TruncatePoint(glm::dvec3(current))));
    Log("Smudge: " + Vec4ToString(current));
    // One pass per step, carrying its own step: passes queued within one
    // frame each add their own.
    if (!starts && GetLockedDocument() && GetGrid())
        RenderTaskQueue::Post(OnThisTool<SmudgeForm>([current, step = current - previous](SmudgeForm& f) {
                                  f.PerformSmudge(current, step);
                              }),
                              TaskName("PerformSmudge"));
    e.consumed = true;
}

void SmudgeForm::PerformSmudge(const glm::dvec4& current, const glm::dvec4& step) {
    // The handles' positions (0 to 1), not the bound values.
    const float amplitudeNow = 0.5f * std::max(0.0f, amplitude->GetPosition());
    // A handle at 1 gives a wavelength of 0.5, sixteen times InfiltrationMaximum, so the bound
    // value cannot simply take its place.
    const float wavelength = 0.5f * std::max(0.0f, infiltration->GetPosition());
    // The kernel divides by the wavelength, and an amplitude of 0 adds nothing, so either slider
    // at its low end skips the pass.
    if (!(amplitudeNow > 0.0f) || !(wavelength > 0.0f)) return;
    const std::shared_ptr<BasicVolumeTexture> grid = GetGrid();
    if (!grid || !PassProgram() || !grid->GetTextureId()) return;
    smudge::Step pass;
    pass.amplitude = amplitudeNow;
    pass.wavelength = wavelength;
    // The kernel divides distances by this size, which makes the wavelength a fraction of the
    // volume: with 200 units along an axis and a wavelength of 0.1, the falloff drops to 1/e at 20
    // units along it.
    pass.volumeSize = glm::vec3(glm::dvec3(grid->dimensions) * grid->spacing);
    pass.currentPosition = glm::vec3(current);
    pass.currentVector = glm::vec3(step);
    const GLuint program = PassProgram()->GetProgram();
    // RunStep sets its uniforms with glUniform calls, which act on the program in use, so this
    // must come first.
    glUseProgram(program);
    DispatchOverGrid(program, *grid, [&] { smudge::RunStep(program, grid->dimensions, pass); });
    MarkChanged();
}

// Leaves pressed_ alone, so a drag under way goes on from the current point.
void SmudgeForm::ForgetStep() {
    std::lock_guard hold(positionsLock_);
    previousPosition_ = currentPosition_;
}

// A clear that fails returns before the positions, the meshes or the change mark are touched.
void SmudgeForm::PerformClear(bool resetMeshes) {
    if (!ClearGrid()) return;
    ForgetStep();
    if (resetMeshes) ResetWorkingMeshes();
    MarkChanged();
}

// The points are joined at once on the calling thread, and again by PerformClear, since drag
// events can arrive before it runs.
void SmudgeForm::OnReset() {
    ForgetStep();
    PostClear();
}
