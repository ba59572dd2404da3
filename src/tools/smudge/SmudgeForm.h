#pragma once
// The smudge tool ("Smudge Tool"): while its on/off toggle is on, every left
// drag step in the scene pushes the "Smudge Grid" displacement field (one
// RGBA16F voxel per template unit, in the scene's grid set) along the drag,
// strongest at the pointer and fading with distance; the two sliders set
// the strength and the reach. "Preview" shows the grid as a volume, "Reset"
// clears it and gives the structures their own meshes back, "Imprint" moves
// the structures' working meshes by it.
//
// Threads: pointer events and the widget handlers on the mouse input
// thread, where they move the positions (under positionsLock_) and post
// tasks; each pass carries the step of its own event, so a frame that runs
// several applies each once and the grid does not depend on the frame
// rate. A drag starts at its press: the press only places the pointer. The
// constructor, OnUpdate, the grid part of Show and the passes
// ("SmudgeForm::PerformSmudge", "SmudgeForm::PerformClear") on the main
// thread; the imprint ("SmudgeForm::DoPerformStamp") on the OpenGL worker,
// which waits on the fence of the last pass before it reads the grid. The
// grid pointer has its own lock; the changes flag and the slider values are
// atomics.
#include <atomic>
#include <functional>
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

class SmudgeForm : public Form {
public:
    static constexpr int ToggleOffPicture = 195;
    static constexpr int ToggleOnPicture = 194;
    static constexpr int ResetPicture = 172;
    static constexpr int PreviewPicture = 193;
    static constexpr int ImprintPicture = 198;
    static constexpr float AmplitudeMaximum = 1.0f;
    static constexpr float InfiltrationMaximum = 0.03125f;
    static constexpr const char* GridName = "Smudge Grid";
    static constexpr const char* InfoCaption = "Smudge Tool Info";
    static constexpr const char* InfoText =
        "Cannot imprint unless changes have been made.  Perform some smudging before trying to imprint.";
    static String Description();

    // Hidden; the two programs are made here, so a render context must be
    // current.
    SmudgeForm(String name, int top, int left, int width, int height);
    ~SmudgeForm() override;

    void OnUpdate() override;
    // Off the main thread the grid part is posted to the next frame.
    void Show(bool bringToFront) override;
    // Main thread.
    void EnsureGrid();
    // The scene pointer slot: `point` is the picked world point.
    void OnSceneMouseEvent(MouseEventArgs& e, const glm::dvec4& point);
    void OnReset();
    void OnPreviewToggled();
    void OnImprint();
    // The passes, on the main thread: one drag step of `step` (template
    // units) ending at `position`.
    void PerformSmudge(const glm::dvec4& position, const glm::dvec4& step);
    void PerformClear(bool resetMeshes);
    // On the OpenGL worker.
    void DoPerformStamp();

    std::shared_ptr<BasicVolumeTexture> GetGrid() const;
    bool HasChanges() const { return changes_; }
    glm::dvec4 GetCurrentPosition() const;
    glm::dvec4 GetPreviousPosition() const;

    std::shared_ptr<PictureToggleButton> enableDisplacement;
    std::shared_ptr<PictureButton> buttonReset;
    std::shared_ptr<Label> previousPositionLabel;
    std::shared_ptr<Label> currentPositionLabel;
    std::shared_ptr<PictureToggleButton> toggleView;
    std::shared_ptr<PictureButton> buttonStamp;
    std::shared_ptr<Label> labelAmplitude;
    std::shared_ptr<Slider> amplitude;
    std::shared_ptr<Label> labelSlopeEdge;
    std::shared_ptr<Slider> infiltration;
    std::shared_ptr<Label> labelDescription;

private:
    void MakeControls();
    void LayOut();
    void ShowGrid();
    void ShowOrHideGrid();
    // Binds the grid as image unit 0, has run launch the program in use over
    // it, then marks the fence.
    void Dispatch(unsigned program, const BasicVolumeTexture& grid, const std::function<void()>& run);

    std::shared_ptr<glComputeShader> smudgeProgram_;
    std::shared_ptr<glComputeShader> clearProgram_;
    std::atomic<float> amplitudeValue_{0.0f};
    std::atomic<float> infiltrationValue_{0.0f};
    mutable std::mutex positionsLock_;
    glm::dvec4 currentPosition_{0.0, 0.0, 0.0, 1.0};
    glm::dvec4 previousPosition_{0.0, 0.0, 0.0, 1.0};
    // This drag's press was seen: its first drag event steps from there.
    bool pressed_ = false;
    deform::DisplacementGridSlot grid_{GridName};
    std::atomic<bool> changes_{false};
    GridWritesFence fence_;
    std::vector<boost::signals2::scoped_connection> connections_;
};
