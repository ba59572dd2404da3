#pragma once
// The smallest size the user can drag the main window to: 512 pixels high,
// and wide enough for the areas-of-interest form's button row with 40 pixels
// to spare (never below 912), or 910 while that row or the document is not
// there. Main thread.
#include <memory>

class Control;

// The areas-of-interest form's horizontal button row; the form sets it when
// it makes the row. Main thread.
extern std::weak_ptr<Control> AreaOfInterestButtonRow;

constexpr int kMinimumWindowHeight = 512;

// The minimum width for the present document and button row.
int MinimumWindowWidth();
// Gives the window the minimum size when it differs from the one it was
// given last; nothing without a window.
void UpdateMinimumWindowSize();
