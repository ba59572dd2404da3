/*
 * Keeps the tree's shared state in function-local statics, so each is ready on its accessor's
 * first call, whichever thread comes first.
 */
#include "info/hierarchy/HierarchyState.h"

std::atomic<std::int32_t>& HoveredHierarchyUid() {
    static std::atomic<std::int32_t> uid{0};
    return uid;
}

std::atomic<bool>& CustomHierarchyUpdating() {
    static std::atomic<bool> updating{false};
    return updating;
}

boost::signals2::signal<void()>& HierarchyChanged() {
    static boost::signals2::signal<void()> signal;
    return signal;
}
