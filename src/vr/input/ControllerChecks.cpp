/*
 * Decides from a device's hand role and that hand's tool switch whether it points, and thins out
 * repeated events with one table of acceptance times shared by all callers under a lock.
 */
#include "vr/input/ControllerChecks.h"

#include <map>
#include <mutex>

#include "foundation/time/Clock.h"
#include "vr/input/TrackedDevices.h"
#include "vr/input/VRSwitches.h"

namespace {

constexpr std::int32_t kPointerTool = 0;

}  // namespace

bool IsPointingController(std::uint32_t device) {
    switch (GetControllerRole(device)) {
    case vr::TrackedControllerRole_LeftHand: return LeftHandTool.load() == kPointerTool;
    case vr::TrackedControllerRole_RightHand: return RightHandTool.load() == kPointerTool;
    default: return false;
    }
}

bool ControllerEventDebounce(const String& key, std::int32_t intervalMs) {
    static std::mutex lock;
    // Entries stay for the run: the keys are a handful of fixed texts per device.
    static std::map<String, std::int32_t> lastAccepted;
    std::lock_guard<std::mutex> guard(lock);
    const std::int32_t now = std::int32_t(MonotonicMilliseconds());
    const auto found = lastAccepted.find(key);
    if (found == lastAccepted.end()) {
        lastAccepted.emplace(key, now);
        return true;
    }
    // With an interval of 200 and an acceptance at 1000, an event at 1200 is refused and one at
    // 1201 accepted.
    if (now - found->second > intervalMs) {
        found->second = now;
        return true;
    }
    return false;
}
