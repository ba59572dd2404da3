/*
 * Holds one shared font in a function-local static, filled on the first make, handed out by the
 * getter and emptied on release. The pointer is set before the load, so a font that failed to load
 * still counts as made and the user is not told again for the next body area.
 */
#include "anatomy/scene/LabelFont.h"

#include "foundation/logging/Log.h"
#include "gl/window/ThreadContract.h"
#include "gui/fonts/Font.h"
#include "platform/dialogs/MessageBox.h"

namespace {

// Main thread only: no lock.
std::shared_ptr<Font>& TheLabelFont() {
    static std::shared_ptr<Font> font;
    return font;
}

}  // namespace

std::shared_ptr<Font> GetLabelFont() {
    CHECK_MAIN_THREAD();
    return TheLabelFont();
}

void ReportLabelFontProblems(bool loaded, bool hasAtlas) {
    if (!loaded) {
        platform::ShowSystemMessageBox("Font Problem", "Unable to create a label font for rendering",
                                       platform::MessageBoxButtons::Ok);
        return;
    }
    if (hasAtlas) return;
    Log(String("Unable to create label font, quitting: ") + LabelFontFaces);
    platform::ShowSystemMessageBox("Font Loading Problem",
                                   "Please find and install the font(s) Consolas, Courier New, Courier, Terminal, or "
                                   "System.  Contact Velkora for Assistance.",
                                   platform::MessageBoxButtons::Ok);
}

void MakeLabelFont() {
    CHECK_MAIN_THREAD();
    CHECK_CURRENT_CONTEXT();
    std::shared_ptr<Font>& font = TheLabelFont();
    if (font) return;
    font = std::make_shared<Font>();
    const bool loaded = font->Load(LabelFontFaces, 64, 4, 1);
    // A load can succeed and still leave no atlas, so both results are passed on; after a failed
    // load the atlas flag is not looked at.
    ReportLabelFontProblems(loaded, font->GetAtlasTexture() != 0);
}

void ReleaseLabelFont() {
    CHECK_MAIN_THREAD();
    TheLabelFont().reset();
}
