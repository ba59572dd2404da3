/*
 * Loads an image file into a control and draws it, and draws a GL texture rendered elsewhere.
 * SetImage swaps the texture handle under pictureLock_ and copies the picture's size into atomics,
 * which the sizing methods read without the lock. PictureControl's OnDraw holds the same lock, so
 * the handle cannot be replaced or released in the middle of a draw. The sizing methods use the
 * stored picture size to keep the aspect ratio.
 */
#include "gui/widgets/PictureControl.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "foundation/text/VectorText.h"
#include "gl/drawing/GuiTextureGuard.h"
#include "gl/textures/TextureManager.h"
#include "gui/controls/DrawOrigin.h"
#include "gui/controls/TreeState.h"
#include "platform/input/Cursors.h"

namespace {

constexpr int CrossCursor = 3;

void ShowCrossCursor(const MouseEventArgs& e) {
    if (!e.consumed) platform::SetMouseCursor(CrossCursor);
}

}  // namespace

PictureControl::PictureControl(String name, int topValue, int leftValue, int widthValue, int heightValue)
    : Control(std::move(name), topValue, leftValue, widthValue, heightValue) {}

PictureControl::PictureControl(String name, int topValue, int leftValue, int widthValue, int heightValue,
                               const String& path)
    : Control(std::move(name), topValue, leftValue, widthValue, heightValue) {
    if (!path.empty()) SetImage(path);
    // This has to follow the load: SetBounds ignores calls without a picture, and SetImage
    // overwrites the size with the picture's. Both calls run this class's versions, since a
    // derived class is not built yet.
    SetBounds(topValue, leftValue, widthValue, heightValue);
}

PictureControl::~PictureControl() {
    std::lock_guard hold(pictureLock_);
    if (picture_) TextureManager::Instance().Release(picture_);
}

int PictureControl::SetImage(String path) {
    path = path.ReplaceAll("\\.\\", "\\");
    const int result = TextureManager::Instance().LoadFile(path);
    std::lock_guard hold(pictureLock_);
    // The path is stored before the result is checked, so after a failed load GetPath returns the
    // path last asked for while the earlier picture stays.
    path_ = path;
    if (result != TextureResult::Done && result != TextureResult::AlreadyExists) return result;
    // The previous picture is given back, so that a control that changes
    // pictures does not keep every one it showed loaded; only after the new
    // handle is held, since the same path again is the same texture and
    // giving up its last handle would delete it.
    std::unique_ptr<TextureHandle> previous = std::move(picture_);
    picture_ = TextureManager::Instance().Get(path);
    if (previous) TextureManager::Instance().Release(previous);
    pictureWidth_ = picture_->GetWidth();
    pictureHeight_ = picture_->GetHeight();
    // Written straight to the fields, because SetWidth and SetHeight would apply the fit and
    // no-enlarge rules and change the other side.
    width = std::max(picture_->GetWidth(), 0);
    height = std::max(picture_->GetHeight(), 0);
    return result;
}

String PictureControl::GetPath() {
    std::lock_guard hold(pictureLock_);
    return path_;
}

void PictureControl::SetBounds(int topValue, int leftValue, int widthValue, int heightValue) {
    if (!HasPicture()) return;
    if (fit && HasSizedPicture()) {
        // In doubles, so a zero width compares as an infinite ratio.
        const double ratio = PictureRatio();
        // The asked rectangle is only ever extended. For a picture 200 by 100 the ratio is 0.5:
        // asking 300 by 100 compares 0.5 with 0.33 and raises the height to 150, while asking 100
        // by 100 compares it with 1 and widens to 200.
        if (ratio > double(heightValue) / double(widthValue))
            heightValue = int(widthValue * ratio);
        else
            widthValue = int(heightValue / ratio);
    }
    Control::SetBounds(topValue, leftValue, widthValue, heightValue);
}

void PictureControl::SetWidth(int value) {
    if (!HasPicture()) return;
    // While the width is 0, neither the cap nor the ratio applies and the value goes through as
    // given.
    if (width != 0) {
        if (noEnlarge) value = std::min(value, int(pictureWidth_));
        // The capped value sets the height: for a picture 200 by 100 with both flags on, asking
        // 300 gives 200 by 100. The field is written directly, because SetHeight would in turn
        // change the width.
        if (fit && HasSizedPicture()) height = std::max(int(PictureRatio() * value), 0);
    }
    Control::SetWidth(value);
}

void PictureControl::SetHeight(int value) {
    if (!HasPicture()) return;
    if (height != 0) {
        if (noEnlarge) value = std::min(value, int(pictureHeight_));
        // The mirror of SetWidth, dividing by the ratio: a height of 50 on a picture 200 by 100
        // gives a width of 100.
        if (fit && HasSizedPicture()) width = std::max(int(value / PictureRatio()), 0);
    }
    Control::SetHeight(value);
}

int PictureControl::GetWidth() {
    if (fit) return width;
    // A stretched control still reports the picture's own width, not the one it is drawn at; max
    // turns the -1 of a missing picture into 0.
    return std::max(int(pictureWidth_), 0);
}

int PictureControl::GetHeight() {
    if (fit) return height;
    return std::max(int(pictureHeight_), 0);
}

void PictureControl::OnDraw() {
    const OwnDrawingFrame ownFrame;
    std::lock_guard hold(pictureLock_);
    if (!picture_) return;
    const int w = width, h = height;
    // Files are stored top row first, so they are drawn flipped to stand
    // upright.
    if (!fit || !HasSizedPicture()) {
        picture_->Draw(0, 0, w, h, GuiOpacity, true);
        return;
    }
    const glm::dvec2 drawn = FitSizeKeepingAspect(glm::dvec2(pictureWidth_.load(), pictureHeight_.load()), glm::dvec2(w, h));
    const int drawnWidth = int(drawn.x), drawnHeight = int(drawn.y);
    // Half the spare space goes before the picture: 100 by 50 drawn in a control 100 by 100 starts
    // at 0, 25.
    picture_->Draw(std::abs(drawnWidth - w) / 2, std::abs(drawnHeight - h) / 2, drawnWidth, drawnHeight,
                   GuiOpacity, true);
}

void PictureControl::OnMouseMove(MouseEventArgs& e) { ShowCrossCursor(e); }

TextureControl::TextureControl(String name, int topValue, int leftValue, int widthValue, int heightValue)
    : Control(std::move(name), topValue, leftValue, widthValue, heightValue) {}

TextureControl::~TextureControl() = default;

void TextureControl::OnDraw() {
    const OwnDrawingFrame ownFrame;
    // Read once, so that the test for 0 and the bind use the same name even if the owner changes
    // it in between.
    const GLuint name = texture;
    if (name == 0) return;
    // Saves the colour, texture and enable state that the drawing changes. The inner block ends
    // the guard before glPopAttrib, so the two are undone in reverse order.
    glPushAttrib(GL_CURRENT_BIT | GL_TEXTURE_BIT | GL_ENABLE_BIT);
    {
        GuiTextureGuard texturing;
        glColor4ub(255, 255, 255, GuiOpacity);
        // This call takes the name of an existing texture object and binds it to the target it was
        // created with, leaving the active texture unit as it is.
        glBindTextureUnit(0, name);
        const float w = float(width), h = float(height);
        // Texture row 0 at the top.
        glBegin(GL_QUADS);
        glTexCoord2f(0, 0);
        glVertex2f(0, 0);
        glTexCoord2f(0, 1);
        glVertex2f(0, h);
        glTexCoord2f(1, 1);
        glVertex2f(w, h);
        glTexCoord2f(1, 0);
        glVertex2f(w, 0);
        glEnd();
    }
    glPopAttrib();
}

void TextureControl::OnMouseMove(MouseEventArgs& e) { ShowCrossCursor(e); }
