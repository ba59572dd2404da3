#pragma once
// The menu files: "VR_DefaultMenu.cfg", "VR_LeftMenu.cfg" and
// "VR_RightMenu.cfg" in the working directory. Each is a JSON object with one
// "MenuItem" member per item (the name repeated, items in file order), each
// an object with "ParentID", "ActionID", "Position", "ActionName", "IconID",
// "Name" and "Description". Integers may be JSON numbers or strings holding
// a whole 32-bit integer; other members are ignored.
//
// The files come from outside: a file over 1 MiB, nested deeper than 32
// levels (counted before the JSON reader, which recurses per level, sees
// it) or holding more than 1,000 items is refused like a parse error.
#include <cstddef>
#include <string_view>

#include "foundation/text/String.h"
#include "vr/menus/VRMenuItem.h"

inline constexpr std::size_t kMaxVRMenuFileBytes = 1024 * 1024;
inline constexpr int kMaxVRMenuNesting = 32;
inline constexpr std::size_t kMaxVRMenuItems = 1000;

// Every failure is logged with this prefix followed by the reason.
inline constexpr const char* kVRMenuConfigError = "Can't load VR Menu Config: ";

// Reads a menu document. False, with the reason, when it is unusable.
bool ParseVRMenuConfig(std::string_view text, VRMenu& items, String& reason);

// The items of the file: empty, without a message, when the file is
// missing or cannot be read; empty, with the prefix message logged, when it
// is unusable.
VRMenu LoadVRMenuConfig(const String& path);

// Reads the three files of `folder` (WorkingDirectory without an argument):
// a default file with items replaces all three lists, then a left and a
// right file with items replace their own. A file that is missing, empty or
// unusable leaves the lists as they were.
void LoadVRMenus(const String& folder);
void LoadVRMenus();
