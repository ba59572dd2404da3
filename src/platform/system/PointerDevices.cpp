/*
 * Asks the X server for the pointer's button map and its touch screens over one connection, opened
 * and closed within a single call. Each helper has an empty answer of its own, so a server without
 * the input extension still yields the buttons.
 */
#include "platform/system/PointerDevices.h"

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

#include <algorithm>

namespace platform {

namespace {

std::vector<std::uint8_t> ButtonMapping(Display* display) {
    unsigned char mapping[256] = {};
    const int buttons = XGetPointerMapping(display, mapping, int(sizeof mapping));
    // The count is of the pointer's buttons, not of the entries copied, so it is held to the
    // array: 3 yields three entries, 0 an empty vector.
    return std::vector<std::uint8_t>(mapping, mapping + std::clamp(buttons, 0, int(sizeof mapping)));
}

// A touch screen announces how many touches it follows at once in its
// touch class; touch pads (dependent touch) move the pointer instead.
int MaxTouches(Display* display) {
    int opcode = 0, event = 0, error = 0;
    if (!XQueryExtension(display, "XInputExtension", &opcode, &event, &error)) return 0;
    int major = 2, minor = 2;
    // Touch classes exist from XInput 2.2 on, so a server answering 2.1 counts as one without
    // touch.
    if (XIQueryVersion(display, &major, &minor) != Success || major < 2 || (major == 2 && minor < 2))
        return 0;
    int count = 0;
    XIDeviceInfo* devices = XIQueryDevice(display, XIAllDevices, &count);
    int most = 0;
    for (int d = 0; devices && d < count; ++d) {
        for (int c = 0; c < devices[d].num_classes; ++c) {
            const XIAnyClassInfo* info = devices[d].classes[c];
            if (info->type != XITouchClass) continue;
            const auto* touch = reinterpret_cast<const XITouchClassInfo*>(info);
            if (touch->mode == XIDirectTouch) most = std::max(most, touch->num_touches);
        }
    }
    if (devices) XIFreeDeviceInfo(devices);
    return most;
}

}  // namespace

PointerFacts ReadPointerFacts() {
    PointerFacts facts;
    Display* display = XOpenDisplay(nullptr);
    if (!display) return facts;
    facts.buttonMapping = ButtonMapping(display);
    facts.maxTouches = MaxTouches(display);
    XCloseDisplay(display);
    return facts;
}

}  // namespace platform
