#pragma once
// The billboard tool: makes billboards from picture files and places them by
// hand through its view ("ViewAlign"), three sliders (tilt, and the
// strength and opacity the picture is drawn with), the plane toggles, which
// act as one radio group falling back to axial, the flips, which set the
// signs of the scale, and "Reset". Every change goes to the view's element,
// whose placement saves its billboard document; the blend is saved with the
// next placement change.
//
// While the form is open the mouse wheel steps slices in the other 2D views
// (EnableMouseScroll); closing gives back the setting the user had before.
//
// Threads: ImportImage on the OpenGL worker (it needs the shared context to
// load the picture); the controls' handlers on the mouse input thread;
// OpenForElement from the structure menu's thread. The slider values are
// atomics.
#include <atomic>
#include <memory>
#include <vector>

#include <boost/signals2/connection.hpp>

#include "gui/frames/Form.h"

class BillboardAlignView;
class CheckBox;
class Element;
class Label;
class PictureToggleButton;
class Slider;

class BillboardAlignForm : public Form {
public:
    // Hidden, with a close box, movable and resizable at its left, right and
    // bottom edges.
    BillboardAlignForm(String name, int top, int left, int width, int height);
    ~BillboardAlignForm() override;

    // A new custom element named after the file ("\pic.png") becomes a
    // billboard of the picture, shown, put in the body area's "Body Area
    // Tools"; a picture without a stored document is placed 250 template
    // units wide, axial, at the template point of the world origin. Then the
    // form opens on it. An empty path opens nothing. OpenGL worker.
    void ImportImage(const String& path);
    // The view takes the element (none detaches it), the element the form's
    // blend, the toggles its plane and flips; the form is shown in front.
    void OpenForElement(Element* element);

    // Escape (256 + 27) presses the close box; every key counts as handled.
    bool OnKey(int key) override;
    // Takes the keyboard focus, switches the key-point alignment's align,
    // align-images and pan modes off and the mouse-wheel slice stepping on.
    // It does not make the form visible: OpenForElement does.
    void Show(bool bringToFront) override;
    // The same three modes off, the wheel setting given back, then hidden.
    void Hide() override;

    void OnPlaneToggle(const std::shared_ptr<CheckBox>& toggle);
    void OnFlipToggle();
    void OnTiltChanged(float value);
    void OnBlendChanged();
    void OnReset();

    float GetTilt() const { return tilt_; }

    std::shared_ptr<Label> labelTilt;
    std::shared_ptr<Slider> sliderTilt;
    std::shared_ptr<Label> labelStrength;
    std::shared_ptr<Slider> sliderStrength;
    std::shared_ptr<Label> labelOpacity;
    std::shared_ptr<Slider> sliderOpacity;
    std::shared_ptr<Label> labelControls;
    std::shared_ptr<PictureToggleButton> toggleSagittal;
    std::shared_ptr<PictureToggleButton> toggleCoronal;
    std::shared_ptr<PictureToggleButton> toggleAxial;
    std::shared_ptr<PictureToggleButton> toggleFlipVertical;
    std::shared_ptr<PictureToggleButton> toggleFlipHorizontal;
    std::shared_ptr<PictureButton> buttonReset;
    std::shared_ptr<BillboardAlignView> viewAlign;

private:
    void MakeControls();
    void Connect();
    void LayOut();
    // Forces the wheel's slice stepping on, keeping what it was first.
    void HoldMouseScroll();
    // Gives back what HoldMouseScroll kept; nothing when it holds nothing.
    void ReleaseMouseScroll();

    std::atomic<float> tilt_{0.0f};
    std::atomic<float> strength_{0.0f};
    std::atomic<float> opacity_{1.0f};
    // The wheel setting the user had when the form forced it on, and whether
    // the form holds it forced now.
    std::atomic<bool> savedMouseScroll_{false};
    std::atomic<bool> holdsMouseScroll_{false};
    std::vector<boost::signals2::scoped_connection> connections_;
};
