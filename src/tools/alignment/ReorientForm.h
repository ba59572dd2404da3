#pragma once
// The reorientation choice the alignment form opens: whether the body area
// or the images give the dominant orientation. Either choice rewrites the
// body area's view transform through the scene controller; Cancel only
// hides the form.
//
// Threads: the buttons' slot runs on the mouse input thread.
#include <array>
#include <memory>

#include <boost/signals2/connection.hpp>

#include "gui/frames/Form.h"
#include "gui/root/ControlSlot.h"

class Button;
class Label;
class PictureButton;

class ReorientForm : public Form {
public:
    // Close box, title "Reorientation Selection", hidden.
    ReorientForm(String name, int top, int left, int width, int height);
    ~ReorientForm() override;

    // Hides the form; then "ButtonBodyArea" reorients to the body area,
    // "ButtonImages" to the images, "ButtonCancel" nothing more.
    void OnButton(const std::shared_ptr<Button>& clicked);

    std::shared_ptr<Label> labelDescription;
    std::shared_ptr<PictureButton> buttonBodyArea;
    std::shared_ptr<PictureButton> buttonImages;
    std::shared_ptr<PictureButton> buttonCancel;

private:
    std::array<boost::signals2::scoped_connection, 3> connections_;
};

// The program's reorientation form, set by the alignment form's constructor
// when the document exists.
extern SharedSlot<ReorientForm> TheReorientForm;
