#pragma once
// A question with several answers: the caption on the left and a column of
// buttons on the right, one per answer, the first at the top. A click on a
// button calls the callback with that answer's text, every time; the form
// neither hides nor removes itself, the callback decides. Made centred in
// the GUI and hidden, like every form.
//
// Threads: the buttons' clicks, and so the callback, run on the mouse input
// thread.
#include <functional>
#include <vector>

#include "gui/frames/Form.h"

class PromptForm : public Form {
public:
    using Callback = std::function<void(String)>;

    // The fourth text is accepted for the callers' sake and not shown.
    PromptForm(String name, Callback callback, String caption, String unused, std::vector<String> answers);

    // Calls the callback with the answer; nothing without a callback.
    void InvokeCallback(const String& answer);

private:
    Callback callback_;
};
