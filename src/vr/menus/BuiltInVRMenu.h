#pragma once
// The menus the controllers show: the default menu and the left-hand and
// right-hand menus, which start as copies of it. The menu files replace them
// when the VR mode starts; without files every controller shows the
// built-in menu. Made before the program starts and only replaced on the main
// thread during VR start-up, before the VR input thread reads them.
#include "vr/menus/VRMenuItem.h"

// The 31 items of the menu the program carries, in their order.
const VRMenu& BuiltInVRMenu();

extern VRMenu DefaultVRMenu;
extern VRMenu LeftVRMenu;
extern VRMenu RightVRMenu;
