/*
 * Runs a computation behind a flag that admits one caller at a time.
 */
#include "tools/pointer/ToolCheck.h"

#include <memory>

#include "gl/view/Viewport.h"
#include "gui/controls/ControlLifetime.h"
#include "gui/controls/TreeState.h"
#include "gui/progress/ProgressBarForm.h"

void RunToolCheck(std::atomic<bool>& running, const char* progressFormName, const char* message,
                  const std::function<void(ProgressIndicator& progress)>& compute) {
    // exchange sets the flag and returns its old value in one step, so of two threads arriving
    // together just one goes on.
    if (running.exchange(true)) return;
    {
        const int w = GL::ScaledCellWidth, h = GL::ScaledCellHeight;
        const std::shared_ptr<ProgressBarForm> progress = MakeProgressBarForm(progressFormName, h / 2, w / 2 - w / 8);
        const ControlLifetime attached(GetLockedDocument(), progress);
        progress->Show(true);
        progress->SetMessage(message);
        compute(*progress->bar);
    }
    running = false;
}
