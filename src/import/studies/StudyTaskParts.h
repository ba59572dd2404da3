#pragma once
// What the study row's two long tasks share: the message box (or the log
// without one), the progress form they show, placed at the middle of the
// GUI screen's height and a little left of its middle, and its messages,
// which the log keeps too.
#include <memory>

#include "foundation/text/String.h"

class ProgressBarForm;

namespace studytask {

void Tell(const String& caption, const String& message);

// The form "name", not yet attached or shown.
std::shared_ptr<ProgressBarForm> MakeProgressForm(const String& name);

// Sets the form's message and logs it.
void Say(ProgressBarForm& form, const String& message);

}  // namespace studytask
