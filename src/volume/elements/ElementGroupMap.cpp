#include "volume/elements/ElementGroupMap.h"

namespace elementgroups {

// Neither is ever destroyed: a group that lives in another process-wide
// object (the scene controller's body area) unregisters itself when that
// object goes at exit, which may be after every function-local static made
// later than it.
std::mutex& GroupMapLock() {
    static std::mutex* const lock = new std::mutex();
    return *lock;
}

GroupMap& GroupMapLocked() {
    static GroupMap* const groups = new GroupMap();
    return *groups;
}

void Register(const String& name, ElementGroup* group) {
    std::lock_guard guard(GroupMapLock());
    GroupMapLocked()[name] = group;
}

void Unregister(const String& name) {
    std::lock_guard guard(GroupMapLock());
    GroupMapLocked().erase(name);
}

GroupMap Copy() {
    std::lock_guard guard(GroupMapLock());
    return GroupMapLocked();
}

}  // namespace elementgroups
