#include "app/state/AppState.h"

#include <cstdint>
#include <cstring>


namespace {

int FindByteOrder() {
    const std::uint32_t one = 1;
    unsigned char first = 0;
    std::memcpy(&first, &one, 1);
    return first == 1 ? 0 : 1;
}

}  // namespace

const int ByteOrder = FindByteOrder();
const bool IsBigEndian = ByteOrder == 1;

std::atomic<bool> AppRunning{true};
std::atomic<bool> ScreenshotRequested{false};
float EyeSeparation = 0.0f;
bool SwapEyes = false;
// Aligned for the whole-value atomic access of its writers and readers.
alignas(std::atomic_ref<Color>::required_alignment) Color BackgroundColor{0, 0, 0, 0};

float EyeSeparationNow() { return std::atomic_ref<float>(EyeSeparation).load(); }
bool SwapEyesNow() { return std::atomic_ref<bool>(SwapEyes).load(); }
Color BackgroundColorNow() { return std::atomic_ref<Color>(BackgroundColor).load(); }

String ExecutablePath;
