#pragma once
// A map of the shown controls for the end-to-end tests, which click on the
// running program's buttons by name as a user clicks on what they see:
// with the environment variable VELKORA_CONTROL_MAP naming a file, each
// frame that changes what is shown rewrites that file (whole, through a
// rename) with one line per shown control under the root:
//   <path>\t<left> <top> <width> <height>
// the path as Control::GetPathTo gives it ("Doc.EULAForm.Accept"), the
// rectangle in window pixels. A hidden control hides everything below it.
#include <string>

class Control;

inline constexpr const char* kControlMapVariable = "VELKORA_CONTROL_MAP";

// The map's text for the tree under `root`.
std::string DescribeShownControls(Control& root);

// Main thread, once a frame: writes the map when the variable asks for one
// and the text changed since the last write.
void WriteControlMapWhenAsked(Control& root);
