/*
 * Defines the toolkit's shared colours as red, green, blue and alpha from 0 to 255, each with full
 * alpha. The control defaults and the mask colour copy named colours above them, so a change to
 * such a colour carries over to its copy.
 */
#include "gui/controls/GuiColors.h"

// Constant initialisation: every value is known at compile time, so no
// other global's initialiser can see these before they are set, and the
// copies below hold their originals' values.
constinit const Color ColorRed(255, 0, 0, 255);
constinit const Color ColorMediumRed(128, 0, 0, 255);
constinit const Color ColorPink(255, 85, 85, 255);
constinit const Color ColorOrange(255, 128, 0, 255);
constinit const Color ColorYellow(255, 255, 0, 255);
constinit const Color ColorGreen(0, 255, 0, 255);
constinit const Color ColorLightGreen(128, 255, 128, 255);
constinit const Color ColorOffGreen(76, 127, 126, 255);
constinit const Color ColorDarkGreen(0, 89, 0, 255);
constinit const Color ColorCyan(0, 255, 255, 255);
constinit const Color ColorBlue(0, 0, 255, 255);
constinit const Color ColorLightBlue(128, 128, 255, 255);
constinit const Color ColorPurple(255, 0, 255, 255);
constinit const Color ColorWhite(255, 255, 255, 255);
constinit const Color ColorLightGrey(168, 168, 168, 255);
constinit const Color ColorGrey(128, 128, 128, 255);
constinit const Color ColorDarkGrey(24, 24, 24, 255);
constinit const Color ColorBlack(0, 0, 0, 255);
// The colour picker's palette ends with black above; the colours from here on are not part of it.
constinit const Color ColorPaleBlue(204, 204, 255, 255);
constinit const Color ColorDarkPurple(192, 0, 192, 255);
// The three near colours stop at 250 rather than 255, so they never compare equal to pure blue,
// green and red.
constinit const Color ColorNearBlue(0, 0, 250, 255);
constinit const Color ColorNearGreen(0, 250, 0, 255);
constinit const Color ColorNearRed(250, 0, 0, 255);

// A source colour has to be defined above its copy, where its value is already known.
constinit const Color DefaultBorderColor = ColorNearBlue;
constinit const Color DefaultForegroundColor = ColorWhite;
constinit const Color DefaultHighlightColor = ColorLightBlue;

constinit const Color ColorMaskDefault = ColorBlack;
constinit const Color ColorTabFill(96, 96, 96, 255);
constinit const Color ColorDrillDefault(25, 25, 255, 255);
constinit const Color ColorHierarchyBar(4, 231, 56, 255);
