#pragma once
// A map of the shown controls for the end-to-end tests, which click on the
// running program's buttons by name as a user clicks on what they see:
// with the environment variable VELKORA_CONTROL_MAP naming a file, each
// frame that changes what is shown rewrites that file (whole, through a
// rename) with one line per shown control under the root:
//   <path>\t<left> <top> <width> <height>
// the path as Control::GetPathTo gives it ("Doc.EULAForm.Accept"), the
// rectangle in window pixels. A hidden control hides everything below it.
// The open popup menu lies over the root without being its child; it is
// listed last, as the root's ("Doc.Menu", its entries each
// "Doc.Menu.Menu.MenuItem" in their order), so a click on an entry can wait
// until the menu is drawn and aim at the entry's own rectangle.
#include <memory>
#include <string>

class Control;

inline constexpr const char* kControlMapVariable = "VELKORA_CONTROL_MAP";

// The map's text for the tree under `root`, then the open menu's (none
// when null).
std::string DescribeShownControls(Control& root, const std::shared_ptr<Control>& openMenu = nullptr);

// Main thread, once a frame: writes the map when the variable asks for one
// and the text changed since the last write.
void WriteControlMapWhenAsked(Control& root);
