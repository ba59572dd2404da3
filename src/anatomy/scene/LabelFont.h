#pragma once
// The font the body area draws its structure labels with: one for the
// process, made and loaded by the first body area, and kept when loading
// fails so that no later body area asks again (the labels are then left
// out; the rest of the scene draws). Main thread only, as fonts are.
#include <memory>

class Font;

// The face names the label font tries, in order, through the font aliases.
inline constexpr const char* LabelFontFaces = "Arial^Consolas^Courier New^Courier^Terminal^System";

// The label font; empty before the first body area.
std::shared_ptr<Font> GetLabelFont();
// Makes and loads the label font when there is none yet, telling the user
// by a message box when it cannot be used. Main thread, render context
// current.
void MakeLabelFont();
// What MakeLabelFont tells the user after a load: a failed load (or no font
// at all) gives the "Font Problem" box; a load that left no glyph atlas logs
// "Unable to create label font, quitting: " and gives the "Font Loading
// Problem" box. Neither quits.
void ReportLabelFontProblems(bool loaded, bool hasAtlas);
// Lets the label font go while the render context is still current (exit);
// the next body area makes it again.
void ReleaseLabelFont();
