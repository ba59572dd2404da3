/*
 * Makes picture buttons and toggles at position 0, 0, sized from the default font as it stands at
 * the call.
 */
#include "tools/pointer/ToolFormButtons.h"

#include "gui/fonts/StartupFonts.h"
#include "gui/widgets/PictureButtons.h"
#include "gui/widgets/ToggleButtons.h"

int ToolLineHeight() { return DefaultFont ? DefaultFont->GetLineHeight() : 16; }

std::shared_ptr<PictureButton> MakeToolButton(const char* name, int picture, const char* caption,
                                              const char* tooltip) {
    // With the fallback line height of 16 the button comes out 64 wide and 48 high.
    const int lh = ToolLineHeight();
    // The one picture fills both picture arguments, where a toggle passes an off and an on
    // picture.
    auto button = std::make_shared<PictureButton>(name, 0, 0, 4 * lh, 3 * lh, picture, picture, caption);
    button->drawFace = true;
    button->SetTooltip(tooltip);
    return button;
}

std::shared_ptr<PictureToggleButton> MakeToolToggle(const char* name, int offPicture, int onPicture,
                                                    const char* caption, const char* tooltip) {
    const int lh = ToolLineHeight();
    auto toggle = std::make_shared<PictureToggleButton>(name, 0, 0, 4 * lh, 3 * lh, offPicture, onPicture, caption);
    toggle->drawFrame = true;
    if (tooltip) toggle->SetTooltip(tooltip);
    return toggle;
}
