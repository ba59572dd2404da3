#pragma once
// Where the main window goes and how large it is, decided before the window
// exists: the small text file config.cfg in the working directory (width,
// height, GUI scale in percent and monitor index, one integer per line) and
// the work areas of the attached monitors. Window creation takes the answer;
// nothing here creates a window.
#include <cstdint>
#include <vector>

#include "foundation/text/String.h"
#include "platform/window/Displays.h"

namespace GL {

using MonitorInfo = platform::DisplayInfo;

// Window systems keep window geometry in 16-bit signed numbers: a side
// beyond this is no size any window can have.
inline constexpr std::int32_t LargestWindowSide = 32767;
// The largest GUI scale the configuration form lets a user choose.
inline constexpr std::int32_t LargestGuiScalePercent = 500;

// The attached monitors, the primary one first, as the last placement found
// them.
extern std::vector<MonitorInfo> Monitors;
// The session's user name, set by GL::PrepareUserSaveFolder.
extern String UserName;

// Reads config.cfg into width and height (0 when missing) and updates
// GL::GuiScalePercent and GL::MonitorIndex when the file holds them. A width
// or height outside 0 to 32767 or a negative monitor index is no value a
// window can have and counts as missing. A value that is no number or out
// of range, or a file that ends before the height, is logged with the file
// and the line; the file stays as it is. When
// the working directory has no usable config.cfg, "Viewer\config.cfg" is
// read instead and what it gave (zeros when it is missing too) is written to
// the working directory's config.cfg.
void ReadWindowConfig(std::int32_t& width, std::int32_t& height);

// Replaces config.cfg in the working directory with the four values, each on
// a line ended by CR LF, whole or not at all. A file that cannot be written
// is not reported.
void WriteWindowConfig(std::int32_t width, std::int32_t height, std::int32_t scale,
                       std::int32_t monitor);

// Settles the window's position and size from config.cfg and the monitors
// and logs them ("Program Start (Left=..."). A GUI scale below 1 becomes 100
// and one above 500, the configuration form's largest, becomes 500. In full-screen mode (without
// passive stereo) a size that differs from the monitor's work area is fixed
// after a Yes/No question, or silently to three quarters of the work area
// with a debugger attached. In a remote session the window fills the work
// area at a GUI scale of 100 %. Always true.
bool PlaceWindowOnMonitors(std::int32_t& x, std::int32_t& y, std::int32_t& width,
                           std::int32_t& height);

// The work area of monitor `index` of GL::Monitors (monitor 0 for an index
// outside the list): its left and top, its width cut to a multiple of 4 and
// its height. All 0 when no monitor is known.
void GetMonitorWorkArea(std::int32_t& x, std::int32_t& y, std::int32_t& width,
                        std::int32_t& height, std::int32_t index);

// Adds one monitor to GL::Monitors: the primary monitor at the front, others
// at the back. Returns true: the enumeration always continues.
bool EnumMonitorProc(const MonitorInfo& monitor);

// Logs the session's user name ("Current User: ") and creates the default
// save folder "Viewer\Vumo\SaveFiles" with every missing parent.
void PrepareUserSaveFolder();

}  // namespace GL
