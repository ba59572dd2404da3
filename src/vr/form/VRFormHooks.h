#pragma once
// What the VR control form asks of the document above it: "VR Mode" enters
// the mirror presentation (every desktop form hidden, the headset's views
// shown), the Enter key leaves it. The program fills the hooks when it
// makes the form; while they are empty the two do nothing. Any thread: the
// hooks are copied under a lock and called outside it.
#include <functional>

struct VRFormHooks {
    std::function<void()> enterVRMode;
    std::function<void()> leaveVRMode;
};

void SetVRFormHooks(VRFormHooks hooks);
VRFormHooks GetVRFormHooks();
