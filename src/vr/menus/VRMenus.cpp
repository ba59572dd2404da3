/*
 * Keeps one immutable menu list per role behind a single mutex and searches those lists for the
 * navigation. A device index is mapped to a role and the role to a shared pointer copied under the
 * lock; the search then runs on that snapshot with the lock already released. Loading builds the
 * new list first and holds the lock only to swap pointers. The lookups return items by value, so a
 * result stays valid after its list is replaced.
 */
#include "vr/menus/VRMenus.h"

#include <array>
#include <cstdlib>
#include <mutex>

#include "vr/input/TrackedDevices.h"
#include "vr/menus/BuiltInVRMenu.h"

namespace {

struct MenuStore {
    std::mutex lock;
    std::array<std::shared_ptr<const VRMenu>, 3> lists;
    MenuStore() {
        const auto builtIn = std::make_shared<const VRMenu>(BuiltInVRMenu());
        lists = {builtIn, builtIn, builtIn};
    }
};

MenuStore& Store() {
    static MenuStore store;
    return store;
}

// The enumerators Default, Left and Right give 0, 1 and 2, the indices of the three-element
// arrays; a further role needs larger arrays too.
std::size_t Slot(VRMenuRole role) { return std::size_t(role); }

// Positions and angles of any turn, negative ones included, on 0..359.
std::int32_t OnCircle(std::int64_t degrees) { return std::int32_t(((degrees % 360) + 360) % 360); }

}  // namespace

std::shared_ptr<const VRMenu> GetVRMenuList(VRMenuRole role) {
    MenuStore& store = Store();
    std::lock_guard hold(store.lock);
    return store.lists[Slot(role)];
}

// The replaced list is freed after the lock is let go, so that readers
// never wait for a whole list's destruction.
void SetVRMenuList(VRMenuRole role, VRMenu items) {
    std::shared_ptr<const VRMenu> list = std::make_shared<const VRMenu>(std::move(items));
    MenuStore& store = Store();
    {
        std::lock_guard hold(store.lock);
        store.lists[Slot(role)].swap(list);
    }
}

void ResetVRMenuLists() {
    // Built before the lock is taken; the old lists, swapped into the local array, are destroyed
    // after it is released.
    const auto builtIn = std::make_shared<const VRMenu>(BuiltInVRMenu());
    std::array<std::shared_ptr<const VRMenu>, 3> lists = {builtIn, builtIn, builtIn};
    MenuStore& store = Store();
    {
        std::lock_guard hold(store.lock);
        store.lists.swap(lists);
    }
}

std::shared_ptr<const VRMenu> GetMenuItems(std::uint32_t device) {
    switch (GetControllerRole(device)) {
        case vr::TrackedControllerRole_LeftHand: return GetVRMenuList(VRMenuRole::Left);
        case vr::TrackedControllerRole_RightHand: return GetVRMenuList(VRMenuRole::Right);
        default: return GetVRMenuList(VRMenuRole::Default);
    }
}

VRMenuItem EmptyVRMenuItem() { return VRMenuItem{-1, -1, 0, String(), 0, String(), String()}; }

bool IsSubmenu(const VRMenu& menu, std::int32_t id) {
    for (const VRMenuItem& item : menu)
        if (item.ParentID == id) return true;
    return false;
}

VRMenuItem FindItemByActionID(const VRMenu& menu, std::int32_t id) {
    for (const VRMenuItem& item : menu)
        if (item.ActionID == id) return item;
    return EmptyVRMenuItem();
}

VRMenuItem FindNearestItem(const VRMenu& menu, std::int32_t parent, std::int32_t angle) {
    const std::int32_t a = OnCircle(angle);
    const VRMenuItem* nearest = nullptr;
    // The starting value is also the limit. For angle -5, a is 355: an item at 5 has gap 350 and
    // distance 10 and is taken, while one at 10 has distance 15 and is not.
    std::int32_t nearestDistance = 15;
    for (const VRMenuItem& item : menu) {
        if (item.ParentID != parent) continue;
        const std::int32_t gap = std::abs(OnCircle(item.Position) - a);
        const std::int32_t d = std::min(gap, 360 - gap);
        // Strictly nearer only: on a tie the earlier item stays.
        if (d < nearestDistance) {
            nearest = &item;
            nearestDistance = d;
        }
    }
    return nearest ? *nearest : EmptyVRMenuItem();
}

// The temporary shared pointer lives until the full expression ends, which keeps the list alive
// during the search.
bool IsSubmenu(std::uint32_t device, std::int32_t id) { return IsSubmenu(*GetMenuItems(device), id); }

VRMenuItem FindItemByActionID(std::uint32_t device, std::int32_t id) {
    return FindItemByActionID(*GetMenuItems(device), id);
}

VRMenuItem FindNearestItem(std::uint32_t device, std::int32_t parent, std::int32_t angle) {
    return FindNearestItem(*GetMenuItems(device), parent, angle);
}
