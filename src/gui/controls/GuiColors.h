#pragma once
// The toolkit's named colours: the colour picker's palette (the first
// eighteen, in its order) and the defaults every control starts with.
#include "foundation/text/Color.h"

extern const Color ColorRed;
extern const Color ColorMediumRed;
extern const Color ColorPink;
extern const Color ColorOrange;
extern const Color ColorYellow;
extern const Color ColorGreen;
extern const Color ColorLightGreen;
extern const Color ColorOffGreen;
extern const Color ColorDarkGreen;
extern const Color ColorCyan;
extern const Color ColorBlue;
extern const Color ColorLightBlue;
extern const Color ColorPurple;
extern const Color ColorWhite;
extern const Color ColorLightGrey;
extern const Color ColorGrey;
extern const Color ColorDarkGrey;
extern const Color ColorBlack;
extern const Color ColorPaleBlue;
extern const Color ColorDarkPurple;
extern const Color ColorNearBlue;
extern const Color ColorNearGreen;
extern const Color ColorNearRed;

// A control's border, text and under-the-mouse border colours.
extern const Color DefaultBorderColor;
extern const Color DefaultForegroundColor;
extern const Color DefaultHighlightColor;

extern const Color ColorMaskDefault;
extern const Color ColorTabFill;
extern const Color ColorDrillDefault;
extern const Color ColorHierarchyBar;
