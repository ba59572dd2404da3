#pragma once
// The three menu lists the controllers show (the default menu and the left-
// and right-hand menus) and the lookups the navigation and the drawing use.
//
// Threads: the lists are loaded on the VR input thread (each new controller
// and "Reset View" reload them) while the main thread draws menus from
// them. Each list is an immutable vector behind a shared pointer: reading
// copies the pointer under a small lock, loading swaps whole lists, so a
// reader keeps the list it took for as long as it holds it.
#include <cstdint>
#include <memory>

#include "vr/menus/VRMenuItem.h"

enum class VRMenuRole { Default, Left, Right };

// The list of the role; never null. All three start as the built-in menu.
std::shared_ptr<const VRMenu> GetVRMenuList(VRMenuRole role);
// Replaces the one list whole.
void SetVRMenuList(VRMenuRole role, VRMenu items);
// All three lists back to the built-in menu.
void ResetVRMenuLists();

// The list for the controller's role: left hand, right hand, else default.
std::shared_ptr<const VRMenu> GetMenuItems(std::uint32_t device);

// ParentID -1, ActionID -1, Position 0, IconID 0, empty texts.
VRMenuItem EmptyVRMenuItem();

// Whether an item of the list has `id` as its ParentID.
bool IsSubmenu(const VRMenu& menu, std::int32_t id);
// A copy of the first item with the ActionID, else the empty item.
VRMenuItem FindItemByActionID(const VRMenu& menu, std::int32_t id);
// The item under `parent` nearest to `angle` (degrees, any turn) by the
// circular distance, when that distance is below 15 degrees; the earlier
// item on equal distances; else the empty item.
VRMenuItem FindNearestItem(const VRMenu& menu, std::int32_t parent, std::int32_t angle);

// The same on the controller's list.
bool IsSubmenu(std::uint32_t device, std::int32_t id);
VRMenuItem FindItemByActionID(std::uint32_t device, std::int32_t id);
VRMenuItem FindNearestItem(std::uint32_t device, std::int32_t parent, std::int32_t angle);
