/*
 * Defines the switches with the values they hold until something writes them; both hands start on
 * tool 0.
 */
#include "vr/input/VRSwitches.h"

std::atomic<bool> RenderEyes{true};
std::atomic<bool> PreviewInWindow{false};
std::atomic<bool> ControllersEnabled{true};
std::atomic<bool> ShowControllerAvatars{true};
std::atomic<bool> ShowPointers{false};
std::atomic<bool> GazeTracking{false};
std::atomic<bool> TrackerTracking{false};
std::atomic<bool> CameraTracking{false};
std::atomic<bool> ShowControllerOverlays{true};
// Stored as 4294967295, which IsValidDeviceIndex refuses like any index from 64 up.
std::atomic<std::uint32_t> TrackerDeviceIndex{std::uint32_t(-1)};
std::atomic<std::uint32_t> CameraDeviceIndex{std::uint32_t(-1)};
std::atomic<std::int32_t> LeftHandTool{0};
std::atomic<std::int32_t> RightHandTool{0};
