#include "gl/window/WindowState.h"

namespace GL {

std::int32_t WindowX = 0;
std::int32_t WindowY = 0;
std::int32_t WindowWidth = 0;
std::int32_t WindowHeight = 0;
// 0 until the configuration is read; the placement turns anything below 1
// into 100.
std::int32_t GuiScalePercent = 0;
std::int32_t MonitorIndex = 0;
bool FullScreen = true;
std::atomic<std::int32_t> StereoMode = 0;
// Aligned for the whole-value atomic access of its writers and readers.
alignas(std::atomic_ref<float>::required_alignment) float EyeSeparation = 0.0f;

float EyeSeparationNow() { return std::atomic_ref<float>(EyeSeparation).load(); }

alignas(std::atomic_ref<bool>::required_alignment) bool SwapEyes = false;
bool SwapEyesNow() { return std::atomic_ref<bool>(SwapEyes).load(); }
std::atomic<bool> ScreenshotRequested{false};
std::atomic<std::int32_t> ScreenshotCounter{0};

}  // namespace GL
