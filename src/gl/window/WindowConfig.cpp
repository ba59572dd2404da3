#include "gl/window/WindowConfig.h"

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <limits>
#include <locale>
#include <sstream>
#include <string>

#include "foundation/process/Debugger.h"
#include "foundation/files/File.h"
#include "foundation/files/FileReplacement.h"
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
    const char* name;
    std::int32_t* target;
    std::int32_t least;
    std::int32_t most;
};

// The line of `text` that the offset lies on, counted from 1.
int LineAt(const std::string& text, std::streamoff offset) {
    const std::size_t end = offset < 0 ? text.size() : std::min(text.size(), std::size_t(offset));
    return 1 + int(std::count(text.begin(), text.begin() + std::ptrdiff_t(end), '\n'));
}

// Reads white-space separated integers in order into the targets, stopping
// at the first that is missing or not a number: an unread value keeps what
// it had, and so does one outside its range. Answers why the file was not
// read whole: empty when it was, and when it ends after width and height,
// as a file may.
String ReadIntegers(const std::vector<std::uint8_t>& bytes, std::initializer_list<ConfigValue> values) {
    const std::string text(bytes.begin(), bytes.end());
    std::istringstream stream(text);
    stream.imbue(std::locale::classic());
    String reason;
    int read = 0;
    for (const ConfigValue& value : values) {
        stream >> std::ws;
        const std::streamoff at = stream.tellg();
        std::int32_t number = 0;
        if (!(stream >> number)) {
            if (at >= 0 && std::size_t(at) < text.size()) {
                std::size_t end = text.find_first_of(" \t\r\n\f\v", std::size_t(at));
                if (end == std::string::npos) end = text.size();
                return "line " + String(LineAt(text, at)) + ": the " + String(value.name) + " \"" +
                       String(text.substr(std::size_t(at), std::min<std::size_t>(end - std::size_t(at), 32))) +
                       "\" is no number";
            }
            return read < 2 ? "it ends after " + String(read) + " of its values" : String();
        }
        ++read;
        if (number >= value.least && number <= value.most)
            *value.target = number;
        else if (reason.empty())
            reason = "line " + String(LineAt(text, at)) + ": the " + String(value.name) + " " + String(int(number)) +
                     " is outside " + String(int(value.least)) + " to " + String(int(value.most));
    }
    return reason;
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
    const String flaw = ReadIntegers(bytes, {{"width", &width, 0, LargestWindowSide},
                                             {"height", &height, 0, LargestWindowSide},
                                             {"GUI scale", &GuiScalePercent, std::numeric_limits<std::int32_t>::min(), Any},
                                             {"monitor index", &MonitorIndex, 0, Any}});
    if (!flaw.empty() && !bytes.empty())
        Log("Unable to read " + (fromOldPlace ? OldConfigPath() : ConfigPath()) + " fully (" + flaw +
            "), keeping the file");
    // Whatever the old place gave, also nothing at all, becomes the file in
    // the working directory: from then on that one is read.
    if (fromOldPlace) WriteWindowConfig(width, height, GuiScalePercent, MonitorIndex);
}

void WriteWindowConfig(std::int32_t width, std::int32_t height, std::int32_t scale,
                       std::int32_t monitor) {
    String text;
    for (std::int32_t value : {width, height, scale, monitor}) text += String(int(value)) + "\r\n";
    // Replaced whole or not at all; a failure is not reported, as the header says.
    static_cast<void>(
        ReplaceFile(ConfigPath(), [&text](const String& temporary) { return WriteFileText(temporary, text); }));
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
