#pragma once
// The menu the program carries: every controller shows it until menu files
// replace it (VRMenus.h holds the lists the controllers read).
#include "vr/menus/VRMenuItem.h"

// The 31 items of the menu the program carries, in their order.
const VRMenu& BuiltInVRMenu();
