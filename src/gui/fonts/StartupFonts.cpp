/*
 * Fills and empties three shared font pointers. LoadFonts works in order and stops at the first
 * font that cannot load; ReleaseFonts clears them, after which LoadFonts would load again.
 */
#include "gui/fonts/StartupFonts.h"

#include "platform/dialogs/MessageBox.h"

std::shared_ptr<Font> DefaultFont;
std::shared_ptr<Font> SmallFont;
std::shared_ptr<Font> FixedFont;

namespace {

bool ReportFontProblem() {
    platform::ShowSystemMessageBox("Font Problem", "Unable to create a font for rendering",
                                   platform::MessageBoxButtons::Ok);
    return false;
}

}  // namespace

bool LoadFonts() {
    if (DefaultFont) return true;
    DefaultFont = std::make_shared<Font>();
    // The chain stops at the first name that loads, so the box appears only after all three have
    // failed.
    if (!DefaultFont->Load("Arial Bold", 14, 8, 2) && !DefaultFont->Load("Helvetica", 14, 8, 2) &&
        !DefaultFont->Load("Arial", 14, 8, 2))
        return ReportFontProblem();
    SmallFont = std::make_shared<Font>();
    if (!SmallFont->Load("Arial^Helvetica^Arial Bold", 12, 8, 2)) return ReportFontProblem();
    FixedFont = std::make_shared<Font>();
    if (!FixedFont->Load("Consolas^Courier New^Courier^Terminal^System", 14, 4, 1)) return ReportFontProblem();
    return true;
}

// Each reset drops only this reference; a font held elsewhere lives on until its last holder lets
// go.
void ReleaseFonts() {
    DefaultFont.reset();
    SmallFont.reset();
    FixedFont.reset();
}
