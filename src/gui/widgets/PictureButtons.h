#pragma once
// Buttons that show built-in pictures: PictureButton (a picture, pressed
// picture and optional caption), the four arrow buttons and DragButton, a
// picture handle that reports clicks and drags with the mouse event.
#include <atomic>
#include <cstdint>
#include <memory>

#include <boost/signals2/signal.hpp>

#include "gl/textures/TextureHandle.h"
#include "gui/widgets/Button.h"

// The size of a control that shows a picture and an optional caption under
// it, for an asked size: a width of 0 fits the caption between the side
// offsets (at least the picture's width); a height of 0 is the picture's
// height, plus a line and 6 with a caption.
struct PictureControlSize {
    PictureControlSize(int widthValue, int heightValue, const String& caption, const CaptionPlacement& offsets,
                       const TextureHandle& picture);
    int width;
    int height;
};

// The picture of a picture control: stretched over the whole control, or at
// its own size centred by `centring`'s width at the top offset above a
// caption.
void DrawControlPicture(const TextureHandle& shown, const TextureHandle& centring, bool hasCaption, int topOffset,
                        int controlWidth, int controlHeight);

class PictureButton : public Button {
public:
    // A width of 0 fits the caption (at least the picture's width); a height
    // of 0 is the picture's height, plus a line and 6 with a caption.
    PictureButton(String name, int topValue, int leftValue, int widthValue, int heightValue, int normalPicture,
                  int pressedPicture, String caption);
    ~PictureButton() override;

    void OnDraw() override;

    std::unique_ptr<TextureHandle> normal;
    std::unique_ptr<TextureHandle> pressed;
    const bool hasCaption;
    // Draws the bevelled button face behind a picture without caption (a
    // captioned button always has it), so the button reads as one over
    // other text.
    std::atomic<bool> drawFace{false};
};

// The arrow buttons' shared base: one picture over the whole control,
// drawn as stored, pointing the way the button moves.
class ArrowButton : public Button {
public:
    ~ArrowButton() override;
    void OnDraw() override;

    std::unique_ptr<TextureHandle> picture;

protected:
    ArrowButton(String name, int topValue, int leftValue, int widthValue, int heightValue, int pictureNumber);
};

class UpButton : public ArrowButton {
public:
    static constexpr int Picture = 124;
    UpButton(String name, int topValue, int leftValue, int widthValue, int heightValue);
};

class DownButton : public ArrowButton {
public:
    static constexpr int Picture = 125;
    DownButton(String name, int topValue, int leftValue, int widthValue, int heightValue);
};

class LeftButton : public ArrowButton {
public:
    static constexpr int Picture = 126;
    LeftButton(String name, int topValue, int leftValue);
};

class RightButton : public ArrowButton {
public:
    static constexpr int Picture = 127;
    RightButton(String name, int topValue, int leftValue);
};

class DragButton : public PictureButton {
public:
    using EventSignal = boost::signals2::signal<void(std::shared_ptr<DragButton>, MouseEventArgs&)>;

    DragButton(String name, int topValue, int leftValue, int widthValue, int heightValue, int normalPicture,
               int pressedPicture);
    ~DragButton() override;

    // Each fires its signal and consumes the event, only while this button
    // is the one under the mouse.
    void OnLeftClick(MouseEventArgs& e) override;
    void OnRightClick(MouseEventArgs& e) override;
    void OnLeftDrag(MouseEventArgs& e) override;

    EventSignal leftClick;
    EventSignal rightClick;
    EventSignal drag;

private:
    void Fire(EventSignal& signal, MouseEventArgs& e);
};
