#include "gl/window/WindowConfig.h"

#include <initializer_list>
#include <limits>
#include <locale>
#include <sstream>
#include <string>

#include "foundation/process/Debugger.h"
#include "foundation/files/File.h"
#include "foundation/logging/Log.h"
#include "foundation/paths/Paths.h"
#include "gl/window/RemoteSession.h"
#include "gl/window/WindowState.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/system/UserName.h"

namespace GL {

std::vector<MonitorInfo> Monitors;
String UserName;

namespace {

String ConfigPath() { return WorkingDirectory + "\\config.cfg"; }
String OldConfigPath() { return WorkingDirectory + "\\Viewer\\config.cfg"; }

// One value of the file and the range a window can have; a value outside it
// is taken as not given.
struct ConfigValue {
    std::int32_t* target;
    std::int32_t least;
    std::int32_t most;
};

// Reads white-space separated integers in order into the targets, stopping
// at the first that is missing or not a number: an unread value keeps what
// it had, and so does one outside its range.
void ReadIntegers(const std::vector<std::uint8_t>& bytes, std::initializer_list<ConfigValue> values) {
    std::istringstream stream(std::string(bytes.begin(), bytes.end()));
    stream.imbue(std::locale::classic());
    for (const ConfigValue& value : values) {
        std::int32_t read = 0;
        if (!(stream >> read)) break;
        if (read >= value.least && read <= value.most) *value.target = read;
    }
}

// Fills GL::Monitors afresh: enumerating into a list that still holds an
// earlier placement's monitors would shift every index but the primary's.
void EnumerateMonitors() {
    Monitors.clear();
    for (const MonitorInfo& monitor : platform::EnumerateDisplays())
        if (!EnumMonitorProc(monitor)) break;
}

// Whether a full-screen window whose configured size is not the work area's
// takes the work area: the user is asked, except in a debugging session,
// which takes three quarters of it without asking to keep room beside the
// window for the debugger.
bool AgreeToFitTheWorkArea(std::int32_t& workWidth, std::int32_t& workHeight) {
    if (DebuggerAttached()) {
        workWidth = workWidth * 3 / 4;
        workHeight = workHeight * 3 / 4;
        return true;
    }
    return platform::ShowSystemMessageBox(
               "Window Size Mismatch",
               "The window size indicated in the configuration file does not equal the maximum "
               "screen size available for the application, would you like to fix this?",
               platform::MessageBoxButtons::YesNo) == platform::MessageBoxResult::Yes;
}

}  // namespace

void ReadWindowConfig(std::int32_t& width, std::int32_t& height) {
    width = 0;
    height = 0;
    std::vector<std::uint8_t> bytes = ReadFileBytes(ConfigPath());
    const bool fromOldPlace = bytes.empty();
    if (fromOldPlace) bytes = ReadFileBytes(OldConfigPath());
    constexpr std::int32_t Any = std::numeric_limits<std::int32_t>::max();
    ReadIntegers(bytes, {{&width, 0, LargestWindowSide},
                         {&height, 0, LargestWindowSide},
                         {&GuiScalePercent, std::numeric_limits<std::int32_t>::min(), Any},
                         {&MonitorIndex, 0, Any}});
    // Whatever the old place gave, also nothing at all, becomes the file in
    // the working directory: from then on that one is read.
    if (fromOldPlace) WriteWindowConfig(width, height, GuiScalePercent, MonitorIndex);
}

void WriteWindowConfig(std::int32_t width, std::int32_t height, std::int32_t scale,
                       std::int32_t monitor) {
    String text;
    for (std::int32_t value : {width, height, scale, monitor}) text += String(int(value)) + "\r\n";
    File file;
    if (file.Put(text.data(), text.size()) != BufferSuccess) return;
    (void)file.Save(ConfigPath());  // not reported, as the header says
}

bool PlaceWindowOnMonitors(std::int32_t& x, std::int32_t& y, std::int32_t& width,
                           std::int32_t& height) {
    const int monitorCount = platform::DisplayCount();
    EnumerateMonitors();
    ReadWindowConfig(width, height);
    if (IsRemoteSession()) {
        GuiScalePercent = 100;
        GetMonitorWorkArea(x, y, width, height, MonitorIndex);
    } else {
        if (MonitorIndex >= monitorCount) MonitorIndex = 0;
        if (GuiScalePercent < 1) GuiScalePercent = 100;
        // The viewports scale their sizes by it in single precision, and a
        // scale without bound would overflow them.
        if (GuiScalePercent > LargestGuiScalePercent) GuiScalePercent = LargestGuiScalePercent;
        std::int32_t workWidth = 0, workHeight = 0;
        GetMonitorWorkArea(x, y, workWidth, workHeight, MonitorIndex);
        const bool mismatch = width != workWidth || height != workHeight || width == 0 ||
                              height == 0;
        if (FullScreen && StereoMode == 0 && mismatch &&
            AgreeToFitTheWorkArea(workWidth, workHeight)) {
            width = workWidth;
            height = workHeight;
            WriteWindowConfig(width, height, GuiScalePercent, MonitorIndex);
        }
    }
    Log("Program Start (Left=" + String(int(x)) + ", Top=" + String(int(y)) + ", Width=" +
            String(int(width)) + ", Height=" + String(int(height)) + ", Scale=" +
            String(int(GuiScalePercent)) + ")",
        true);
    return true;
}

void GetMonitorWorkArea(std::int32_t& x, std::int32_t& y, std::int32_t& width,
                        std::int32_t& height, std::int32_t index) {
    if (Monitors.empty()) {
        x = y = width = height = 0;
        return;
    }
    if (index < 0 || std::size_t(index) >= Monitors.size()) index = 0;
    const platform::ScreenRect& area = Monitors[std::size_t(index)].workArea;
    x = area.left;
    y = area.top;
    width = area.Width() / 4 * 4;
    height = area.Height();
}

bool EnumMonitorProc(const MonitorInfo& monitor) {
    if (monitor.primary)
        Monitors.insert(Monitors.begin(), monitor);
    else
        Monitors.push_back(monitor);
    return true;
}

void PrepareUserSaveFolder() {
    UserName = platform::GetSessionUserName();
    Log("Current User: " + UserName.Trim(), true);
    // The trailing separator makes the last level a folder too.
    MakeDirectoryPath(WorkingDirectory + "\\Viewer\\Vumo\\SaveFiles\\");
}

}  // namespace GL
