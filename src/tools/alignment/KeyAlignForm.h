#pragma once
// The alignment workspace ("Quad View"): a form over the whole window with
// three key-point alignment views (axial, sagittal, coronal) and a 3D view
// in a quad, and a column of controls: the five mode toggles (bound to the
// live mode flags, at most one on after a click), zoom, reset, the
// reorientation choice and close. It lies over every ordinary form and
// under the standard forms (WorkspaceZOrder).
//
// Threads: the buttons' and toggles' slots run on the mouse input thread;
// OnUpdate and OnDrawOverlay on the main thread. The flags are read and
// written through the live record.
#include <memory>
#include <vector>

#include <boost/signals2/connection.hpp>

#include "gui/frames/MinimalForm.h"

class BodyArea3DView;
class CheckBox;
class KeyAlignView;
class Label;
class PictureButton;
class PictureToggleButton;

class KeyAlignForm : public MinimalForm {
public:
    // The zoom buttons' factor.
    static constexpr double ZoomFactor = 1.1;

    // The given geometry gives way to the frame's: 10 in from each side of
    // the GUI. Made hidden; makes the reorientation form when the document
    // exists.
    KeyAlignForm(String name, int top, int left, int width, int height);
    ~KeyAlignForm() override;

    // The toggles bound to their flags again; the base form's update is not
    // run (the form never docks or slides).
    void OnUpdate() override;
    // "Between Velkora Slices" at the axial view's corner while the click's
    // slice has no scan image.
    void OnDrawOverlay() override;
    // Every key is handled; Escape presses the close box when there is one.
    bool OnKey(int key) override;
    // The align and pan modes off, the reference structures hidden.
    void Hide() override;
    // The keyboard focus, the volume form hidden, the align and pan modes
    // off, then shown.
    void Show(bool bringToFront) override;
    // Through Show and Hide, so the game pad's toggle clears the modes and
    // hides the volume form as every other way of opening the form does.
    void ToggleVisible(bool bringToFront) override;

    void OnReset();
    void OnZoomIn();
    void OnZoomOut();
    void OnReorient();
    // The given toggle checked, the other four unchecked, silently; none
    // unchecks all five.
    void OnModeToggle(const std::shared_ptr<CheckBox>& toggle);
    void OnAnatomyModeChanged();
    void OnImagesModeChanged();

    std::shared_ptr<Label> labelControls;
    std::shared_ptr<PictureToggleButton> buttonPanMode;  // "Translate"
    std::shared_ptr<PictureToggleButton> buttonRotateMode;
    std::shared_ptr<PictureButton> buttonZoomIn;
    std::shared_ptr<PictureButton> buttonZoomOut;
    std::shared_ptr<Label> labelAlignments;
    std::shared_ptr<PictureToggleButton> alignModeButton;
    std::shared_ptr<PictureToggleButton> buttonAlignTextureMode;
    std::shared_ptr<PictureButton> buttonReorient;
    std::shared_ptr<Label> labelReset;
    std::shared_ptr<PictureButton> buttonReset;
    std::shared_ptr<Label> labelTrack;
    std::shared_ptr<PictureToggleButton> buttonTrack;  // also named "ButtonPanMode"
    std::shared_ptr<PictureButton> buttonClose;

    std::shared_ptr<KeyAlignView> keyAxialAlign;
    std::shared_ptr<BodyArea3DView> key3DAlign;
    std::shared_ptr<KeyAlignView> keySagittalAlign;
    std::shared_ptr<KeyAlignView> keyCoronalAlign;

private:
    void MakeControls();
    void Connect();
    void LayOut();
    void BindToggles();
    // Multiplies the view scale by f, keeping the click on its template
    // point, and divides the 3D camera's distance by f.
    void Zoom(double f);

    std::vector<boost::signals2::scoped_connection> connections_;
};
