#pragma once
// The named groups that want to be listed (the body area's structure
// groups, the volumes' groups), by name. Groups register themselves when
// they gain members and leave when they are destroyed; the element manager
// and the forms that list groups read it. It lives beside ElementGroup
// because groups register from the volume code, which cannot reach the
// anatomy scene's element manager.
#include <map>
#include <mutex>

#include "foundation/text/String.h"

class ElementGroup;

namespace elementgroups {

using GroupMap = std::map<String, ElementGroup*>;

// map[name] := group, under the group-map lock.
void Register(const String& name, ElementGroup* group);
// Removes the entry of that name, under the group-map lock.
void Unregister(const String& name);
// A copy taken under the group-map lock. The pointers stay valid only while
// their groups live: a caller that must reach every group safely uses
// ForEach instead.
GroupMap Copy();
// Calls visit on every listed group while holding the group-map lock, so no
// listed group can be destroyed meanwhile (a destructor unregisters first).
// visit must not register or unregister a group.
template <class Visit>
void ForEach(Visit visit);

// The lock behind ForEach; for its template only.
std::mutex& GroupMapLock();
GroupMap& GroupMapLocked();

}  // namespace elementgroups

template <class Visit>
void elementgroups::ForEach(Visit visit) {
    std::lock_guard guard(GroupMapLock());
    for (const auto& [name, group] : GroupMapLocked()) visit(*group);
}
