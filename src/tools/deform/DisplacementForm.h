#pragma once
// The local deform tool: a displacement field around a picked centre, shaped
// by two strengths ("Mass Effect" and "Infiltration"), computed on the GPU
// into the "Deform Grid" volume of the tool volume set, shown as a volume on
// "Preview" and imprinted on the anatomical structures' meshes by "Imprint"
// (the grid tools' shared part, GridToolForm). The strengths and the centre
// live in the draw settings (DisplacementAmplitude, DisplacementSlopeEdge,
// DisplacementLocation), so a presentation setting restores a deformation:
// every frame while shown, a change of them asks for a new pass.
//
// Threads: picks, slider changes and clicks on the mouse input thread, where
// they write the settings and post tasks; OnUpdate and the passes
// ("DisplacementForm::PerformDeform", "...::PerformClear") on the main
// thread from the render task queue; every pass ends with a barrier and a
// finish.
#include <memory>

#include <glm/vec4.hpp>

#include "gl/window/MouseEventArgs.h"
#include "tools/deform/GridToolForm.h"

class BasicVolumeTexture;
class Label;

class DisplacementForm : public GridToolForm {
public:
    static constexpr const char* GridName = "Deform Grid";
    static constexpr const char* InfoCaption = "Deform Tool Info";
    static constexpr const char* TooLargeCaption = "Deform Tool";
    // The description, in its pieces.
    static String Description();

    // Hidden; the two programs are made here, so a render context must be
    // current.
    DisplacementForm(String name, int top, int left, int width, int height);

    // The scene-pointer handler: a left press, drag or release on the shown
    // form with the pick toggle on sets the centre to the template point of
    // the picked world point, shows the point, logs it and asks for a pass.
    void OnPickLocation(MouseEventArgs& e, const glm::dvec4& point);
    // Posts one pass (a waiting one is replaced: each reads the current
    // values when it runs) when the document and the grid exist.
    void RequestDeform();
    // Makes the grid, and asks for a pass when the values changed.
    void OnUpdate() override;
    // The deform tool's names for the shared grid's.
    void EnsureDeformVolume() { EnsureGrid(); }
    std::shared_ptr<BasicVolumeTexture> GetDeformVolume() const { return GetGrid(); }
    void OnPreviewToggle() { OnPreviewToggled(); }
    // The passes, on the main thread.
    void PerformDeform();
    void PerformClear(bool resetMeshes) override;
    void OnReset() override;

    std::shared_ptr<Label> selectPositionLabel;

protected:
    void GridRefused(std::size_t mebibytes) override;

private:
    // Main thread (OnUpdate).
    float lastMassEffect_ = 0.0f;
    float lastInfiltration_ = 0.0f;
    glm::dvec4 lastCentre_{0.0, 0.0, 0.0, 1.0};
};
