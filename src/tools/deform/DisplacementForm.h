#pragma once
// The local deform tool: a displacement field around a picked centre, shaped
// by two strengths ("Mass Effect" and "Infiltration"), computed on the GPU
// into the "Deform Grid" volume of the tool volume set, shown as a volume on
// "Preview" and imprinted on the anatomical structures' meshes by "Imprint".
// The strengths and the centre live in the draw settings
// (DisplacementAmplitude, DisplacementSlopeEdge, DisplacementLocation), so a
// presentation setting restores a deformation: every frame while shown, a
// change of them asks for a new pass.
//
// Threads: picks, slider changes and clicks on the mouse input thread, where
// they write the settings and post tasks; OnUpdate, Show's GPU part and the
// passes ("DisplacementForm::PerformDeform", "...::PerformClear") on the main
// thread from the render task queue; the imprint
// ("DisplacementForm::DoPerformStamp") on the OpenGL worker, which reads the
// field the main context wrote: every pass ends with a barrier and a finish.
// The grid pointer is guarded by its own lock; the changed flag is atomic.
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include <boost/signals2/connection.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "gl/window/MouseEventArgs.h"
#include "gui/frames/Form.h"
#include "tools/deform/DisplacementGridSlot.h"
#include "tools/deform/GridWritesFence.h"

class BasicVolumeTexture;
class Label;
class PictureButton;
class PictureToggleButton;
class Slider;
class glComputeShader;

class DisplacementForm : public Form {
public:
    static constexpr int PickOffPicture = 195;
    static constexpr int PickOnPicture = 194;
    static constexpr int ResetPicture = 172;
    static constexpr int PreviewPicture = 193;
    static constexpr int ImprintPicture = 198;
    static constexpr const char* GridName = "Deform Grid";
    static constexpr const char* InfoCaption = "Deform Tool Info";
    static constexpr const char* InfoText =
        "Cannot imprint unless changes have been made.  Perform some smudging before trying to imprint.";
    static constexpr const char* TooLargeCaption = "Deform Tool";
    // The description, in its pieces.
    static String Description();

    // Hidden; the two programs are made here, so a render context must be
    // current.
    DisplacementForm(String name, int top, int left, int width, int height);
    ~DisplacementForm() override;

    // The scene-pointer handler: a left press, drag or release on the shown
    // form with the pick toggle on sets the centre to the template point of
    // the picked world point, shows the point, logs it and asks for a pass.
    void OnPickLocation(MouseEventArgs& e, const glm::dvec4& point);
    // Posts one pass (a waiting one is replaced: each reads the current
    // values when it runs) when the document and the grid exist.
    void RequestDeform();
    // Makes the grid, and asks for a pass when the values changed.
    void OnUpdate() override;
    // Makes the grid when the body area has none of its size (or the tool
    // set lost it); main thread.
    void EnsureDeformVolume();
    // The passes, on the main thread.
    void PerformDeform();
    void PerformClear(bool resetMeshes);
    void OnReset();
    void OnPreviewToggle();
    // Hides the other tool volumes, shows the grid per "Preview" and links
    // it to the body area. Off the main thread the GPU part is posted.
    void Show(bool bringToFront) override;
    void OnImprint();
    // On the OpenGL worker.
    void DoPerformStamp();

    std::shared_ptr<BasicVolumeTexture> GetDeformVolume() const;
    bool HasChanges() const { return changed_; }

    std::shared_ptr<PictureToggleButton> enableDisplacement;
    std::shared_ptr<PictureButton> buttonReset;
    std::shared_ptr<Label> selectPositionLabel;
    std::shared_ptr<PictureToggleButton> toggleView;
    std::shared_ptr<PictureButton> buttonStamp;
    std::shared_ptr<Label> labelAmplitude;
    std::shared_ptr<Label> labelSlopeEdge;
    std::shared_ptr<Slider> amplitude;
    std::shared_ptr<Slider> infiltration;
    std::shared_ptr<Label> labelDescription;

private:
    void MakeControls();
    void LayOut();
    // The main-thread part of Show.
    void ShowGrid();
    void ShowOrHideGrid();
    // Binds the grid as image unit 0 and dispatches the bound program over it.
    void Dispatch(unsigned program, const BasicVolumeTexture& grid);

    std::shared_ptr<glComputeShader> deformProgram_;
    std::shared_ptr<glComputeShader> clearProgram_;
    deform::DisplacementGridSlot grid_{GridName};
    GridWritesFence fence_;
    std::atomic<bool> changed_{false};
    // Main thread (OnUpdate).
    float lastMassEffect_ = 0.0f;
    float lastInfiltration_ = 0.0f;
    glm::dvec4 lastCentre_{0.0, 0.0, 0.0, 1.0};
    std::vector<boost::signals2::scoped_connection> connections_;
};
