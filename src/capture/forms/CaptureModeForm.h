#pragma once
// The one form left on screen in capture mode: a "Revert" button that
// returns to the normal screen. Moved by its title bar.
#include <functional>
#include <memory>

#include "gui/frames/Form.h"

class Button;

class CaptureModeForm : public Form {
public:
    // `revert` runs when the button is clicked (the document leaves capture
    // mode); it runs on the mouse input thread.
    CaptureModeForm(String name, int topValue, int leftValue, int widthValue, int heightValue,
                    std::function<void()> revert);
    ~CaptureModeForm() override;

    std::shared_ptr<Button> revertButton;

private:
    std::function<void()> revert_;
};
