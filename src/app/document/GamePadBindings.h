#pragma once
// What the game pad's buttons, triggers and sticks do to the scene: the
// sticks turn and pan the 3D and 2D views, the triggers move the confocal
// band through the volume, the pad and shoulder buttons step scan slices
// and presentation presets, and the face buttons switch the views and two
// volume options. Runs on the pad's polling thread: every change of the
// draw settings is one update of the live record, so a frame never sees
// half of a pair.
#include <atomic>
#include <functional>

#include "platform/input/Controller.h"

// What a button can reach besides the draw settings, gathered by the
// document for each report; an empty action is a part that is not there.
struct GamePadReach {
    // A scene controller holding a volume set: without one, buttons and
    // triggers do nothing.
    bool sceneReady = false;
    // The length of the volume set's largest size, in single precision.
    float sceneSize = 0.0f;
    std::function<void()> nextScanSlice;
    std::function<void()> previousScanSlice;
    std::function<void()> resetView;
    std::function<void()> toggleKeyAlignForm;
    std::function<void()> previousPreset;
    std::function<void()> nextPreset;
    bool windowingFormExists = false;
};

class GamePadBindings {
public:
    // A button (1 pressed, 0 released) or a trigger (0..1).
    void OnButton(Controller::ControllerButton code, double value, const GamePadReach& reach);
    // A stick's position after its dead zone.
    void OnStick(Controller::ControllerButton code, double x, double y);

    bool LeftStick2D() const { return leftStick2D_; }
    bool RightStick2D() const { return rightStick2D_; }

private:
    // The thumb buttons flip these; they keep their values for the run.
    std::atomic<bool> leftStick2D_{false};
    std::atomic<bool> rightStick2D_{false};
};
