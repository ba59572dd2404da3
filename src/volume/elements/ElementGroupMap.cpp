#include "volume/elements/ElementGroupMap.h"

namespace elementgroups {

std::mutex& GroupMapLock() {
    static std::mutex lock;
    return lock;
}

GroupMap& GroupMapLocked() {
    static GroupMap groups;
    return groups;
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
