#pragma once
// The three fonts the toolkit draws with, loaded once at start-up on the
// main thread before the first frame; afterwards only read.
#include <memory>

#include "gui/fonts/Font.h"

// Every control's text: Arial Bold, else Helvetica, else Arial, 14 pixels.
extern std::shared_ptr<Font> DefaultFont;
// Small print: Arial, Helvetica or Arial Bold, 12 pixels.
extern std::shared_ptr<Font> SmallFont;
// Source text: Consolas, Courier New, Courier, Terminal or System, 14 pixels.
extern std::shared_ptr<Font> FixedFont;

// True when the three loaded (or DefaultFont was already set). A font that
// fails shows the "Font Problem" box; it stays set but unloaded, and the
// fonts after it are not made.
bool LoadFonts();

// Lets the three go while the render context is still current (exit).
void ReleaseFonts();
