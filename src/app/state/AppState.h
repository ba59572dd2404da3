#pragma once
// The process-wide application state that start-up, the main loop, the
// window procedure, the hot keys and the forms share, made before the
// program starts. One variable per value; the values the window and GUI
// layers need live there and are used here under their names:
//   display mode (0 normal, 1 passive stereo, 2 VR)   GL::StereoMode
//   passive stereo's eye separation                   GL::EyeSeparation, GL::EyeSeparationNow
//   passive stereo's eye order                        GL::SwapEyes, GL::SwapEyesNow
//   screenshot request and counter                    GL::ScreenshotRequested, GL::ScreenshotCounter
//   viewport grid (columns, rows)                     GL::GridColumns, GL::GridRows
//   full screen                                       GL::FullScreen
//   window left, top, width, height                   GL::WindowX, GL::WindowY, GL::WindowWidth, GL::WindowHeight
//   GUI scale in percent, monitor index               GL::GuiScalePercent, GL::MonitorIndex
//   GUI opacity, document copy and its lock           GuiOpacity, GetLockedDocument, DocumentLock
//   caret visibility                                  CaretVisible
// The document pointers are GLDocument's (PrimaryDocument, GetDocument).
#include <atomic>

#include "foundation/text/Color.h"
#include "foundation/text/String.h"

// 0 when the first byte of the integer 1 in memory is 1 (little-endian),
// else 1; IsBigEndian is made from it.
extern const int ByteOrder;
extern const bool IsBigEndian;

// The main loop runs while it is set. Cleared by closing the window, the
// quit answer (mouse input thread), declining the agreement.
extern std::atomic<bool> AppRunning;
// "--disable-PACS": the storage server is not started. Set by the command
// line before the document exists.
extern bool StorageServerDisabled;
// "--disable-archive": the patient browser's "Archive" tab does not list the
// archive folder at start. Set by the command line before the document exists.
extern bool ArchiveDisabled;
// Every frame's clear colour; a colour control writes it whole.
extern Color BackgroundColor;
Color BackgroundColorNow();

// The executable's full path, set first thing at start-up.
extern String ExecutablePath;
