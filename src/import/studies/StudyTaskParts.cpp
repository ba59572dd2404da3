/*
 * Reports the study tasks' progress and results; what Say shows is logged as well, while Tell logs
 * only when there is no message box.
 */
#include "import/studies/StudyTaskParts.h"

#include "foundation/logging/Log.h"
#include "gl/view/Viewport.h"
#include "gui/forms/MessageBoxForm.h"
#include "gui/progress/ProgressBarForm.h"

namespace studytask {

void Tell(const String& caption, const String& message) {
    if (const std::shared_ptr<MessageBoxForm> box = TheMessageBoxForm)
        box->ShowMessage(caption, message);
    else
        Log(caption + ": " + message);
}

std::shared_ptr<ProgressBarForm> MakeProgressForm(const String& name) {
    const int w = GL::ScaledCellWidth, h = GL::ScaledCellHeight;
    // With a width of 1600 and a height of 800 this gives top 400 and left 800 - 200 = 600.
    return MakeProgressBarForm(name, h / 2, w / 2 - w / 8);
}

void Say(ProgressBarForm& form, const String& message) {
    Log(message);
    form.SetMessage(message);
}

}  // namespace studytask
