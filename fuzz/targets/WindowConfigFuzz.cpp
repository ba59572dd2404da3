// config.cfg, through the placement of the window and the viewport sizes
// that the GUI scale it holds feeds.
#include <vector>

#include "foundation/files/File.h"
#include "gl/view/Viewport.h"
#include "gl/window/WindowConfig.h"
#include "gl/window/WindowState.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/window/Displays.h"
#include "support/FuzzSupport.h"

namespace {

// Writes each input as config.cfg in a scratch folder and places the window from it, first
// windowed and then full screen, on two made-up displays side by side. Prepare must run before the
// first placement, as it sets the folder, the displays and the message box answer. The GL globals
// outlive a call, so they are reset before each placement.
platform::DisplayInfo Display(int left, int width, int height, bool primary) {
    platform::DisplayInfo info;
    info.monitor = {left, 0, left + width, height};
    info.workArea = {left, 0, left + width, height - 40};
    info.primary = primary;
    return info;
}

bool Prepare() {
    String folder(fuzzsupport::ScratchFolder());
    for (char& c : folder)
        if (c == '/') c = '\\';
    WorkingDirectory = folder;
    platform::SetDisplaysForTesting(std::vector{Display(0, 1920, 1080, true), Display(1920, 1366, 768, false)});
    platform::SetMessageBoxAutoAnswer(platform::MessageBoxResult::Yes);
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A static local is initialised once, so the setup runs with the first input only.
    static const bool prepared = Prepare();
    (void)prepared;
    fuzzsupport::WriteScratchFile("config.cfg", fuzzsupport::Text(data, size));
    for (bool fullScreen : {false, true}) {
        GL::FullScreen = fullScreen;
        // Zero is outside the range checked below, so a placement that leaves the scale unset is
        // caught.
        GL::GuiScalePercent = 0;
        GL::MonitorIndex = 0;
        std::int32_t x = 0, y = 0, width = 0, height = 0;
        GL::PlaceWindowOnMonitors(x, y, width, height);
        if (GL::GuiScalePercent < 1 || GL::GuiScalePercent > 500)
            fuzzsupport::Broken("a placed window's GUI scale is between 1 and 500");
        GL::ResizeWindow(width, height);
    }
    return 0;
}
