#pragma once
// Process-wide VR switches: they exist whether or not VR mode is on. The VR
// control form writes them (mouse input thread), the gaze-toggle tool flips
// one (VR input thread), and eye rendering, the input thread and the
// controllers read them: all are atomics.
#include <atomic>
#include <cstdint>

// The eyes are rendered (resolved and submitted they always are).
extern std::atomic<bool> RenderEyes;
// The window's "MainView" camera takes the headset's projection and view.
extern std::atomic<bool> PreviewInWindow;
extern std::atomic<bool> ControllersEnabled;
extern std::atomic<bool> ShowControllerAvatars;
extern std::atomic<bool> ShowPointers;
extern std::atomic<bool> GazeTracking;
extern std::atomic<bool> TrackerTracking;
extern std::atomic<bool> CameraTracking;
// The controllers draw their tool lines; a captured scroll bar clears it
// so the lines don't cross the panel being scrolled.
extern std::atomic<bool> ShowControllerOverlays;
// Device indices; -1 (stored unsigned) means none.
extern std::atomic<std::uint32_t> TrackerDeviceIndex;
extern std::atomic<std::uint32_t> CameraDeviceIndex;
// The controller tool chosen per hand, 0 (Pointer) to 8 (Scan Opacity).
extern std::atomic<std::int32_t> LeftHandTool;
extern std::atomic<std::int32_t> RightHandTool;

// A device index names a device only below the runtime's 64 devices.
constexpr bool IsValidDeviceIndex(std::uint32_t index) { return index < 64; }
