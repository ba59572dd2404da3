#pragma once
// The bands of z-order keys that decide which of the root's forms lies over
// which (higher keys in front, Control::CompareZOrder). Within a band a form
// brought to the front goes before the others of its band, never before a
// form of a higher band:
// - ordinary forms keep the default 0;
// - full-window workspaces (the alignment form, the volume list) lie over
//   every ordinary form, so a click on a form behind never raises it over
//   the workspace;
// - the standard forms (message box, colour, progress, save and load,
//   prompt) lie over everything else, so a question asked while a
//   workspace is open is seen and answered. Open menus are drawn by the
//   root after all of its children, over every band.
#include <cstdint>

constexpr std::int32_t OrdinaryZOrder = 0;
constexpr std::int32_t WorkspaceZOrder = 1;
// Progress forms take keys of their own from 2 up (each newer one in
// front), all over the workspaces; the other standard forms take this one.
constexpr std::int32_t StandardFormZOrder = 1 << 20;
