#pragma once
// The tool forms' picture buttons and toggles: four default-font lines wide
// and three high, a button with its face drawn, a toggle with its frame.
#include <memory>

class PictureButton;
class PictureToggleButton;

// The default font's line height (16 before the fonts are loaded).
int ToolLineHeight();
std::shared_ptr<PictureButton> MakeToolButton(const char* name, int picture, const char* caption,
                                              const char* tooltip);
// Without a tooltip when `tooltip` is null.
std::shared_ptr<PictureToggleButton> MakeToolToggle(const char* name, int offPicture, int onPicture,
                                                    const char* caption, const char* tooltip);
