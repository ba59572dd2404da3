#pragma once
// The small form a long task shows while it runs: one progress bar with its
// message under the title "Loading, Please Wait...". Each new form is placed
// one line height further down and right than the one before, from -10 to
// +10 line heights and then from -10 again, so forms of tasks running side by
// side do not cover each other; and each gets a higher z-order than every
// earlier one, so a newer progress form stays in front of older ones and of
// every form of z-order 0.
//
// Threads: forms may be made on any thread; workers advance the bar through
// its ProgressIndicator; Show, SetMessage and ResetProgress take DrawLock
// (through Form::Show and Relayout) and the child-list lock, never together.
#include <memory>

#include "gui/frames/Form.h"
#include "gui/widgets/ProgressBarControl.h"

class ProgressBarForm : public Form {
public:
    // 300 wide, two lines and 50 high, at (top, left) moved by the cascade.
    ProgressBarForm(String name, int topValue, int leftValue);
    ~ProgressBarForm() override;

    // Makes the form the front-most child of the document root, adding it
    // when it is not one yet, then shows it as a Form does.
    void Show(bool bringToFront) override;

    // The bar's message; the form widens to it.
    void SetMessage(const String& message);
    // Back to the sliding block (total and count 0), and to the front.
    void ResetProgress();

    // The bar "Progress".
    std::shared_ptr<ProgressBarControl> bar;
};

std::shared_ptr<ProgressBarForm> MakeProgressBarForm(String name, int topValue, int leftValue);
