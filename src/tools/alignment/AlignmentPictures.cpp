/*
 * Makes the picture buttons and picture toggles of the alignment tool in one common size, measured
 * in line heights of the default font so that they grow with it.
 */
#include "tools/alignment/AlignmentPictures.h"

#include "gui/fonts/StartupFonts.h"
#include "gui/widgets/PictureButtons.h"
#include "gui/widgets/ToggleButtons.h"

namespace {

// Without a default font a line counts as 16, which makes a control 64 wide and 48 high.
int LineHeight() { return DefaultFont ? DefaultFont->GetLineHeight() : 16; }

}  // namespace

// Must stay equal to the width both functions below pass to their controls.
int AlignmentControlWidth() { return 4 * LineHeight(); }

std::shared_ptr<PictureButton> MakeAlignmentButton(const char* name, int picture, const char* caption,
                                                   const char* tooltip) {
    auto button = std::make_shared<PictureButton>(name, 0, 0, 4 * LineHeight(), 3 * LineHeight(), picture, picture,
                                                  caption);
    button->SetTooltip(tooltip);
    return button;
}

std::shared_ptr<PictureToggleButton> MakeAlignmentToggle(const char* name, int picture, const char* caption,
                                                         const char* tooltip) {
    auto toggle = std::make_shared<PictureToggleButton>(name, 0, 0, 4 * LineHeight(), 3 * LineHeight(), picture,
                                                        picture, caption);
    toggle->SetTooltip(tooltip);
    return toggle;
}
