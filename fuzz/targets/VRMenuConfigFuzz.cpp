// VR menu files: any text is either refused with a reason and no items, or
// read into at most 1,000 items.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "vr/menus/VRMenuConfig.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    VRMenu items{VRMenuItem{}};
    String reason;
    if (!ParseVRMenuConfig(text, items, reason)) {
        if (!items.empty() || reason.empty()) __builtin_trap();
        return 0;
    }
    if (items.size() > kMaxVRMenuItems || !reason.empty()) __builtin_trap();
    return 0;
}
