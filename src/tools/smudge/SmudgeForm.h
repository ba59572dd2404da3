#pragma once
// The smudge tool ("Smudge Tool"): while its on/off toggle is on, every left
// drag step in the scene pushes the "Smudge Grid" displacement field (one
// RGBA16F voxel per template unit, in the scene's grid set) along the drag,
// strongest at the pointer and fading with distance; the two sliders set
// the strength and the reach. "Preview", "Reset" and "Imprint" are the grid
// tools' (GridToolForm); "Reset" here also forgets where the drag stood.
//
// Threads: pointer events and the widget handlers on the mouse input
// thread, where they move the positions (under positionsLock_) and post
// tasks; each pass carries the step of its own event, so a frame that runs
// several applies each once and the grid does not depend on the frame
// rate. A drag starts at its press: the press only places the pointer. The
// constructor and the passes ("SmudgeForm::PerformSmudge",
// "SmudgeForm::PerformClear") on the main thread. The slider values are
// atomics.
#include <atomic>
#include <memory>
#include <mutex>

#include <glm/vec4.hpp>

#include "gl/window/MouseEventArgs.h"
#include "tools/deform/GridToolForm.h"

class Label;

class SmudgeForm : public GridToolForm {
public:
    static constexpr float AmplitudeMaximum = 1.0f;
    static constexpr float InfiltrationMaximum = 0.03125f;
    static constexpr const char* GridName = "Smudge Grid";
    static constexpr const char* InfoCaption = "Smudge Tool Info";
    static String Description();

    // Hidden; the two programs are made here, so a render context must be
    // current.
    SmudgeForm(String name, int top, int left, int width, int height);

    // The scene pointer slot: `point` is the picked world point.
    void OnSceneMouseEvent(MouseEventArgs& e, const glm::dvec4& point);
    void OnReset() override;
    // The passes, on the main thread: one drag step of `step` (template
    // units) ending at `position`.
    void PerformSmudge(const glm::dvec4& position, const glm::dvec4& step);
    void PerformClear(bool resetMeshes) override;

    glm::dvec4 GetCurrentPosition() const;
    glm::dvec4 GetPreviousPosition() const;

    std::shared_ptr<Label> previousPositionLabel;
    std::shared_ptr<Label> currentPositionLabel;

protected:
    void GridRefused(std::size_t mebibytes) override;

private:
    // The next step starts where the last one ended.
    void ForgetStep();

    std::atomic<float> amplitudeValue_{0.0f};
    std::atomic<float> infiltrationValue_{0.0f};
    mutable std::mutex positionsLock_;
    glm::dvec4 currentPosition_{0.0, 0.0, 0.0, 1.0};
    glm::dvec4 previousPosition_{0.0, 0.0, 0.0, 1.0};
    // This drag's press was seen: its first drag event steps from there.
    bool pressed_ = false;
};
