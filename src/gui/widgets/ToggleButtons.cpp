/*
 * Draws a check box as a push button. IsShownOn picks the raised or pressed face, or the picture,
 * while the caption's green follows IsChecked, so the two are asked separately.
 * PictureToggleButton reuses the base's face and caption, then lays its picture over them.
 */
#include "gui/widgets/ToggleButtons.h"

#include "gl/textures/TextureManager.h"
#include "gui/controls/DrawOrigin.h"
#include "gui/fonts/StartupFonts.h"
#include "gui/widgets/PictureButtons.h"

namespace {

// Gives 0 while there is no default font, so a ToggleButton built that early asks for zero width
// and height.
int DefaultLineHeight() { return DefaultFont ? DefaultFont->GetLineHeight() : 0; }

}  // namespace

ToggleButton::ToggleButton(String name, int topValue, int leftValue, String caption)
    : CheckBox(std::move(name), topValue, leftValue, nullptr, false, true) {
    SetWidth(4 * DefaultLineHeight());
    SetHeight(DefaultLineHeight());
    SetText(std::move(caption));
}

void ToggleButton::DrawOff() { ButtonLook::DrawRaised(*this); }

void ToggleButton::DrawOn() { ButtonLook::DrawPressed(*this); }

void ToggleButton::OnDraw() { DrawFaceAndCaption(); }

void ToggleButton::DrawFaceAndCaption() {
    if (IsShownOn())
        DrawOn();
    else
        DrawOff();
    // The first match wins: the mouse over the button beats disabled, and disabled beats checked.
    const Color colour = IsMouseOver() ? Color(highlightColor)
                         : disabled    ? ButtonLook::CaptionDisabled
                         : IsChecked() ? CaptionChecked
                                       : Color(foregroundColor);
    DrawCaption(GetText(), colour, GetWidth(), GetHeight());
}

// The caption is copied into the base, not moved, because hasCaption and the size calculation
// still read it afterwards.
PictureToggleButton::PictureToggleButton(String name, int topValue, int leftValue, int widthValue, int heightValue,
                                         int offPicture, int onPicture, String caption)
    : ToggleButton(std::move(name), topValue, leftValue, caption),
      off(TextureManager::Instance().GetResource(offPicture)),
      on(TextureManager::Instance().GetResource(onPicture)),
      hasCaption(!caption.empty()) {
    const PictureControlSize size(widthValue, heightValue, caption, *this, *off);
    // Replaces the font-based size that the base constructor has just set.
    SetWidth(size.width);
    SetHeight(size.height);
    if (hasCaption) placement = PlaceCentreX | PlaceBottom;
}

// The handles go with the button; the built-in pictures stay loaded.
PictureToggleButton::~PictureToggleButton() = default;

void PictureToggleButton::OnDraw() {
    const OwnDrawingFrame ownFrame;
    if (hasCaption || drawFrame) DrawFaceAndCaption();
    DrawControlPicture(IsShownOn() ? *on : *off, *on, hasCaption, topOffset, GetWidth(), GetHeight());
}
