#pragma once
// The drill probe: a rod of a chosen radius between an origin and a
// destination, each picked with a click in the scene (ScenePointerClick.h).
// The form draws the probe as the body area's drill region (a sphere per
// set end, a capsule once both are set), shows its length in the title, and
// on "Report" hands the structures the probe passes through to the
// structure report (ReportHook.h).
//
// An end counts as set by the text of its position label, not by its
// stored point: "New" empties the texts and keeps the points.
//
// Threads: picks, toggles, the slider and the buttons on the mouse input
// thread, where the drawing calls run too (the body area guards its own
// state); OnUpdate on the main thread; the report's check on the OpenGL
// worker, where its result arrives.
#include <memory>
#include <mutex>
#include <vector>

#include <boost/signals2/connection.hpp>
#include <glm/vec4.hpp>

#include "gui/frames/Form.h"
#include "volume/elements/OverlapInfo.h"

class Label;
class PictureButton;
class PictureToggleButton;
class Slider;
struct MouseEventArgs;

class DrillForm : public Form {
public:
    static constexpr int ToggleOffPicture = 165;
    static constexpr int ToggleOnPicture = 166;
    static constexpr int NewPicture = 175;
    static constexpr int ReportPicture = 169;
    static constexpr Color OriginColor{0, 0, 255, 255};
    static constexpr Color DestinationColor{255, 0, 0, 255};
    static constexpr const char* ProgressFormName = "DrillObjectOverlapForm";
    static constexpr const char* CheckingMessage = "Checking Drill Tool Intersections...";
    static constexpr const char* OriginStep = "Please select a location for the origin of the probe.";
    static constexpr const char* DestinationStep = "Please select a location for the destination of the probe.";
    static constexpr const char* ReportStep = "Please click Report to pull up the intersections.";

    // Hidden, with a close box; both toggles off.
    DrillForm(String name, int top, int left, int width, int height);
    ~DrillForm() override;

    // The scene's click handlers, under the click rule with "OriginButton"
    // and "DestinationButton" as their toggles.
    void OnPickOrigin(MouseEventArgs& e, const glm::dvec4& point);
    void OnPickDestination(MouseEventArgs& e, const glm::dvec4& point);
    // Logs and stores the end, shows it, and redraws when the ends differ.
    void SetOrigin(const glm::dvec4& point);
    void SetDestination(const glm::dvec4& point);
    // Brings the drill region and the length in the title up to date.
    void UpdateDrillTool();

    // At most one toggle on; the instructions name the next step.
    void OnOriginToggle();
    void OnDestinationToggle();
    // "New": both ends unset, and the region cleared.
    void OnResetButton();
    // "Report": a message without both ends, else the check on the worker.
    void OnDrillButton();
    // The check, on the OpenGL worker; dropped while one runs.
    void CheckDrillIntersections();
    // The check's answer: the report for the structures, hidden for none.
    void OnDrillIntersections(const std::vector<OverlapInfo>& results);

    // The radius label, while a body area exists.
    void OnUpdate() override;

    glm::dvec4 GetOrigin() const;
    glm::dvec4 GetDestination() const;

    // Bound to the radius slider, in millimetres.
    float radius = 5.0f;

    std::shared_ptr<Label> instructionsLabel;
    std::shared_ptr<Label> originLabel;
    std::shared_ptr<Label> originPositionLabel;
    std::shared_ptr<PictureToggleButton> originButton;
    std::shared_ptr<Label> destinationLabel;
    std::shared_ptr<Label> destinationPositionLabel;
    std::shared_ptr<PictureToggleButton> destinationButton;
    std::shared_ptr<Label> radiusLabel;
    std::shared_ptr<Slider> radiusSlider;
    std::shared_ptr<PictureButton> resetButton;
    std::shared_ptr<PictureButton> drillButton;

private:
    void MakeControls();
    void LayOut();
    void SetInstructions(const char* text);
    // Stores the end under the point lock and shows it in its label.
    void SetEnd(glm::dvec4 DrillForm::*end, Label& label, const glm::dvec4& point);

    // The picks write the ends on the mouse thread; the worker's report
    // reads nothing of them, but tests and the render thread may.
    mutable std::mutex pointLock_;
    glm::dvec4 origin_{0.0};
    glm::dvec4 destination_{0.0};
    std::vector<boost::signals2::scoped_connection> connections_;
};
