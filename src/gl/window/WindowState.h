#pragma once
// Process-wide facts about the main window that window creation, window
// configuration and the viewport code share. Written on the main thread
// during start-up and by the resize handling; read everywhere.
#include <atomic>
#include <cstdint>

namespace GL {

// Window position in virtual-screen pixels.
extern std::int32_t WindowX;
extern std::int32_t WindowY;
// The configured window size until the window exists; afterwards the client
// size of the last resize.
extern std::int32_t WindowWidth;
extern std::int32_t WindowHeight;
// GUI scale in percent: at 150 the 2D GUI gets one and a half times as many
// units across a cell, so it looks smaller.
extern std::int32_t GuiScalePercent;
// Index into GL::Monitors of the monitor the window opens on.
extern std::int32_t MonitorIndex;
// Borderless full-screen window; "--windowed" clears it.
extern bool FullScreen;
// 0 none, 1 passive stereo (two side-by-side viewport cells). Atomic: the
// mouse input thread reads it to fold pointer positions into one cell.
extern std::atomic<std::int32_t> StereoMode;
// Passive stereo's eye offset. Bound in place to the tool bar's widget,
// which writes it whole through an atomic reference while the main loop and
// the body area's pass order read it: read it the same way
// (EyeSeparationNow).
extern float EyeSeparation;
float EyeSeparationNow();
// Passive stereo's eye order: set, the eyes trade places. Bound in place to
// the tool bar's toggle, written and read whole the same way (SwapEyesNow).
extern bool SwapEyes;
bool SwapEyesNow();
// Set by Print Screen and the tool bar's Snapshot (mouse input thread); the
// frame loop takes a screenshot after the next frame and clears it.
extern std::atomic<bool> ScreenshotRequested;
// Raised by one by every screenshot taken; 0 at start. The tool bar logs it
// and the caption shows it.
extern std::atomic<std::int32_t> ScreenshotCounter;

}  // namespace GL
