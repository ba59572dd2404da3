/*
 * Sizes and draws buttons made from numbered pictures of the texture manager. The constructors
 * fetch the pictures before they set the size, because a side given as 0 is derived from the
 * picture. PictureButton then draws one of two pictures by whether it is held down, while an arrow
 * button draws its single picture in either state. DragButton sends its clicks and drags through
 * Fire, which passes them on as signals.
 */
#include "gui/widgets/PictureButtons.h"

#include <GL/glew.h>

#include <algorithm>

#include "gl/drawing/GuiTextureGuard.h"
#include "gl/drawing/IntQuads.h"
#include "gl/textures/TextureManager.h"
#include "gui/controls/DrawOrigin.h"
#include "gui/controls/TreeState.h"
#include "gui/fonts/StartupFonts.h"

namespace {

std::unique_ptr<TextureHandle> Picture(int number) { return TextureManager::Instance().GetResource(number); }

}  // namespace

PictureControlSize::PictureControlSize(int widthValue, int heightValue, const String& caption,
                                       const CaptionPlacement& offsets, const TextureHandle& picture)
    : width(widthValue), height(heightValue) {
    // With side offsets of 5 each and a picture 64 wide, a caption 70 wide gives 80, and one 40
    // wide gives 50, which is raised to 64. Without a default font the caption counts as 0 wide.
    if (width == 0) {
        const std::int32_t captionWidth = DefaultFont ? DefaultFont->GetTextWidth(caption) : 0;
        width = std::max(captionWidth + offsets.rightOffset + offsets.leftOffset, picture.GetWidth());
    }
    if (height == 0) {
        height = picture.GetHeight();
        // A picture 32 high with a line height of 14 gives 52. The 6 is added even when there is
        // no font to measure the line.
        if (!caption.empty()) height += (DefaultFont ? DefaultFont->GetLineHeight() : 0) + 6;
    }
}

void DrawControlPicture(const TextureHandle& shown, const TextureHandle& centring, bool hasCaption, int topOffset,
                        int controlWidth, int controlHeight) {
    // Only the left edge comes from `centring`; the size is that of `shown`. In a control 100
    // wide, a centring picture 40 wide puts the left edge at 50 - 20 = 30, whichever picture is
    // shown.
    if (hasCaption)
        shown.Draw(controlWidth / 2 - centring.GetWidth() / 2, topOffset, shown.GetWidth(), shown.GetHeight(),
                   GuiOpacity, false);
    else
        shown.Draw(0, 0, controlWidth, controlHeight, GuiOpacity, false);
}

PictureButton::PictureButton(String name, int topValue, int leftValue, int widthValue, int heightValue,
                             int normalPicture, int pressedPicture, String caption)
    : Button(std::move(name), topValue, leftValue, caption),
      normal(Picture(normalPicture)),
      pressed(Picture(pressedPicture)),
      hasCaption(!caption.empty()) {
    // The Button base is complete by now, so *this can supply the caption offsets. The caption was
    // passed to the base as a copy because it is still read here and for hasCaption.
    const PictureControlSize size(widthValue, heightValue, caption, *this, *normal);
    SetWidth(size.width);
    SetHeight(size.height);
    if (hasCaption) placement = PlaceCentreX | PlaceBottom;
}

// The handles go with the button; the built-in pictures stay loaded for
// the whole run, so they are not released through the manager.
PictureButton::~PictureButton() = default;

void PictureButton::OnDraw() {
    const OwnDrawingFrame ownFrame;
    if (hasCaption)
        DrawFaceAndCaption();
    else if (drawFace)
        IsHeldDown() ? DrawPressed() : DrawNormal();
    // Centring goes by the pressed picture in both states, so a captioned picture does not move
    // sideways when the button goes down, even if the two pictures differ in width.
    DrawControlPicture(IsHeldDown() ? *pressed : *normal, *pressed, hasCaption, topOffset, GetWidth(), GetHeight());
}

ArrowButton::ArrowButton(String name, int topValue, int leftValue, int widthValue, int heightValue,
                         int pictureNumber)
    : Button(std::move(name), topValue, leftValue, String()), picture(Picture(pictureNumber)) {
    // Each side is decided on its own: a width of 0 takes the picture's width while a given height
    // is kept.
    SetWidth(widthValue == 0 ? picture->GetWidth() : widthValue);
    SetHeight(heightValue == 0 ? picture->GetHeight() : heightValue);
}

ArrowButton::~ArrowButton() = default;

void ArrowButton::OnDraw() {
    const OwnDrawingFrame ownFrame;
    GuiTextureGuard texturing;
    // White keeps a colour left by earlier drawing from tinting the picture.
    glColor4ub(255, 255, 255, GuiOpacity);
    picture->Bind();
    // Upright, as stored: the arrows point where their buttons move, and
    // the tree's collapsed arrow shares the right arrow's picture.
    GL::DrawTexturedQuadInt(0, 1, 0, 1, 0, GetWidth(), 0, GetHeight());
}

// In this and the next three constructors, Picture is the class's own constant, which hides the
// file's function of that name. ArrowButton hands the number to that function.
UpButton::UpButton(String name, int topValue, int leftValue, int widthValue, int heightValue)
    : ArrowButton(std::move(name), topValue, leftValue, widthValue, heightValue, Picture) {}

DownButton::DownButton(String name, int topValue, int leftValue, int widthValue, int heightValue)
    : ArrowButton(std::move(name), topValue, leftValue, widthValue, heightValue, Picture) {}

LeftButton::LeftButton(String name, int topValue, int leftValue)
    : ArrowButton(std::move(name), topValue, leftValue, 0, 0, Picture) {}

RightButton::RightButton(String name, int topValue, int leftValue)
    : ArrowButton(std::move(name), topValue, leftValue, 0, 0, Picture) {}

DragButton::DragButton(String name, int topValue, int leftValue, int widthValue, int heightValue,
                       int normalPicture, int pressedPicture)
    : PictureButton(std::move(name), topValue, leftValue, widthValue, heightValue, normalPicture, pressedPicture,
                    String()) {}

DragButton::~DragButton() = default;

void DragButton::Fire(EventSignal& signal, MouseEventArgs& e) {
    if (e.consumed || !IsMouseOver()) return;
    // The slots run before this call returns and still see the event unconsumed. The shared
    // pointer passed to them keeps the button alive until they are done, even if one of them drops
    // it from its parent.
    signal(SharedAs<DragButton>(), e);
    e.consumed = true;
}

void DragButton::OnLeftClick(MouseEventArgs& e) { Fire(leftClick, e); }

void DragButton::OnRightClick(MouseEventArgs& e) { Fire(rightClick, e); }

// Drag events fire with the button down or up, unlike in Panel, where only the release that ends
// the drag counts.
void DragButton::OnLeftDrag(MouseEventArgs& e) { Fire(drag, e); }
