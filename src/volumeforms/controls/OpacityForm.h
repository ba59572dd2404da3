#pragma once
// The main controls panel, "Controls": docked at the bottom centre of the
// screen while a body area is shown. How strongly the template and the
// scans show on each half of the axial view, the 2D template's stretch and
// rotation, the 3D view's distance, roll and opacities, the view switches
// with their right-click menus, and the row of toggles that opens the scene
// tool forms one at a time.
//
// The panel owns one value, the rotation its slider shows. Everything else
// lives in the live draw settings: the controls are bound to their fields
// and re-bound every frame, so they follow presets, resets and loaded
// documents; the rotation slider deliberately does not.
//
// Threads: the per-frame update runs on the main thread; the slider, toggle
// and menu handlers on the mouse input thread. The handlers write the
// settings through CurrentSettings.Update and never touch the camera map,
// which is the main thread's: whether the camera "MainView" exists reaches
// them through an atomic the update sets. Tool forms are hidden directly
// and shown through the render task "OpacityForm::EnsureOnlyOne".
#include <array>
#include <atomic>
#include <memory>
#include <vector>

#include <boost/signals2/connection.hpp>

#include "gui/frames/MinimalForm.h"
#include "gui/root/ControlSlot.h"

class CheckBox;
class CheckBoxGroup;
class Label;
class PictureToggleButton;
class Slider;
class VerticalLayout;

class OpacityForm : public MinimalForm {
public:
    // The five lower-row labels are this much wider than the widest.
    static constexpr int LowerLabelPadding = 8;
    static constexpr float RotationMinimum = -180.0f;
    static constexpr float RotationMaximum = 180.0f;

    // Builds the controls, menus, tool toggles and layout, then places the
    // form at the bottom centre of the GUI; the top, left and height given
    // are replaced. Main thread.
    OpacityForm(String name, int top, int left, int width, int height);
    ~OpacityForm() override;

    // Per frame, main thread: hides the form without a body area; else the
    // tool toggles' sync, the bindings and enabled states, the title, then
    // MinimalForm's update with the edge-resize flags cleared after it.
    void OnUpdate() override;

    // Hides all six tool forms and, when the given one was hidden, posts its
    // showing. Mouse input thread (any thread).
    void EnsureOnlyOne(const std::shared_ptr<Control>& form);

    // The title for the current click and hover positions: "Controls", and
    // with ShowCoordinates on the positions after it.
    static String MakeTitle(bool showCoordinates);

    float GetRotation() const { return rotation_.load(); }
    bool SeesMainView() const { return mainViewExists_.load(); }

    // The controls, in creation order, for those who inspect them.
    std::shared_ptr<Slider> leftSlider;
    std::shared_ptr<Label> leftSliderLabel;
    std::shared_ptr<Slider> leftScanSlider;
    std::shared_ptr<Slider> rightSlider;
    std::shared_ptr<Label> rightSliderLabel;
    std::shared_ptr<Slider> rightScanSlider;
    std::shared_ptr<Label> rotationLabel;
    std::shared_ptr<Slider> rotationSlider;
    std::shared_ptr<Label> horizontalSliderLabel;
    std::shared_ptr<Slider> horizontalSlider;
    std::shared_ptr<Label> linkedLabel;
    std::shared_ptr<CheckBox> linked;
    std::shared_ptr<Label> verticalSliderLabel;
    std::shared_ptr<Slider> verticalSlider;
    std::shared_ptr<Label> centerDistanceLabel;
    std::shared_ptr<Slider> centerDistanceSlider;
    std::shared_ptr<Label> labelRoll;
    std::shared_ptr<Slider> sliderRoll;
    std::shared_ptr<Label> opacity3DBezierLabel;
    std::shared_ptr<Slider> opacity3DBezier;
    std::shared_ptr<Label> opacity3DScanLabel;
    std::shared_ptr<Slider> opacity3DScan;
    std::shared_ptr<PictureToggleButton> buttonUseMouseWheel;
    std::shared_ptr<PictureToggleButton> buttonAOI;
    std::shared_ptr<PictureToggleButton> buttonWireframe;
    std::shared_ptr<PictureToggleButton> button2D;
    std::shared_ptr<PictureToggleButton> button3D;
    std::shared_ptr<PictureToggleButton> buttonDraw;
    std::shared_ptr<PictureToggleButton> buttonDrill;
    std::shared_ptr<PictureToggleButton> buttonProximity;
    std::shared_ptr<PictureToggleButton> buttonDeform;
    std::shared_ptr<PictureToggleButton> buttonSmudge;
    std::shared_ptr<PictureToggleButton> buttonProne;

    // The root of the contents and the tool toggles' radio group.
    std::shared_ptr<VerticalLayout> rootLayout;
    std::shared_ptr<CheckBoxGroup> toolFormToggles;

private:
    // One tool toggle and the slot of the form it opens.
    struct ToolToggle {
        std::shared_ptr<PictureToggleButton> OpacityForm::*toggle;
        ControlSlot* form;
    };
    // The toggles in the group's order: draw, QUV, drill, proximity,
    // deform, smudge.
    static const std::array<ToolToggle, 6> ToolToggles;

    void MakeControls(int formWidth);
    void MakeMenus();
    void ConnectControls();
    void MakeToolToggles();
    void LayOut();
    void PlaceAtBottomCentre();

    // Update steps 2 to 5.
    void SyncToolToggles();
    void BindSettings();
    void UpdateEnabledStates();

    // The handlers of the tool toggles.
    void OnDrawToggled(bool on);
    void OnAreaOfInterestToggled(bool on);
    void OnScrollingToolToggled(ControlSlot& form, bool on);

    std::atomic<float> rotation_{0.0f};
    std::atomic<bool> mainViewExists_{false};
    std::vector<boost::signals2::scoped_connection> connections_;
};
