#pragma once
// Two passive controls that show a picture and show the cross cursor while
// the mouse moves over them. PictureControl shows an image file fitted into
// its rectangle, keeping the image's aspect ratio unless told to stretch;
// TextureControl shows a GL texture that its owner renders into.
//
// Threads: the picture is loaded and drawn on the main thread; sizes may be
// set from any thread (layouts run on the mouse input thread), so the
// picture's size is kept in atomics beside the handle.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>

#include "gl/textures/TextureHandle.h"
#include "gui/controls/Control.h"

class PictureControl : public Control {
public:
    PictureControl(String name, int topValue, int leftValue, int widthValue, int heightValue);
    // Loads the image when the path is not empty, then applies the rectangle.
    PictureControl(String name, int topValue, int leftValue, int widthValue, int heightValue, const String& path);
    // Gives the picture back to the texture manager.
    ~PictureControl() override;

    // Without a picture nothing changes, not even the position. With the fit
    // flag the rectangle first grows in one direction to the picture's
    // aspect ratio.
    void SetBounds(int topValue, int leftValue, int widthValue, int heightValue) override;
    void OnDraw() override;
    void OnMouseMove(MouseEventArgs& e) override;
    // Without a picture nothing changes. With the fit flag the other side
    // follows the picture's aspect ratio; with the no-enlarge flag the side
    // is capped at the picture's.
    void SetWidth(int value) override;
    void SetHeight(int value) override;
    // With the fit flag the control's own size, else the picture's (0
    // without one).
    int GetWidth() override;
    int GetHeight() override;

    // "\.\" in the path becomes "\". A file that loads (or is loaded
    // already) becomes the picture and sets the control's size to the
    // picture's; any other result keeps the previous picture. A thread with
    // a current context (the main thread or the OpenGL worker).
    virtual int SetImage(String path);

    bool HasPicture() const { return pictureWidth_ >= 0; }
    // The picture's own width and height; -1 each without one.
    std::pair<std::int32_t, std::int32_t> GetPictureSize() const { return {pictureWidth_, pictureHeight_}; }
    String GetPath();

    std::atomic<bool> fit{true};
    std::atomic<bool> noEnlarge{false};

private:
    bool HasSizedPicture() const { return pictureWidth_ > 0 && pictureHeight_ > 0; }
    // Picture height over width.
    double PictureRatio() const { return double(pictureHeight_) / double(pictureWidth_); }

    std::mutex pictureLock_;
    String path_;
    std::unique_ptr<TextureHandle> picture_;
    // -1 while there is no picture.
    std::atomic<std::int32_t> pictureWidth_{-1};
    std::atomic<std::int32_t> pictureHeight_{-1};
};

class TextureControl : public Control {
public:
    TextureControl(String name, int topValue, int leftValue, int widthValue, int heightValue);
    // The texture belongs to its owner and stays.
    ~TextureControl() override;

    void OnDraw() override;
    void OnMouseMove(MouseEventArgs& e) override;

    // The GL texture name; 0 draws nothing.
    std::atomic<std::uint32_t> texture{0};
};
