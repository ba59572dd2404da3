#pragma once
// Check boxes that look like buttons: ToggleButton stays pressed in while
// it is on and shows its caption green when checked; PictureToggleButton
// shows an on or an off picture (with an optional caption under it). Their
// state and signals are the check box's.
#include <atomic>
#include <memory>

#include "gl/textures/TextureHandle.h"
#include "gui/widgets/ButtonLook.h"
#include "gui/widgets/CheckBox.h"

class ToggleButton : public CheckBox, public CaptionPlacement {
public:
    static constexpr Color CaptionChecked{0, 255, 0, 255};

    // One DefaultFont line high and four lines wide; its own state.
    ToggleButton(String name, int topValue, int leftValue, String caption);

    void OnDraw() override;

    // As a button raised and pressed in.
    virtual void DrawOff();
    virtual void DrawOn();

protected:
    // The bevelled face as shown and the caption: ToggleButton's drawing.
    void DrawFaceAndCaption();
};

class PictureToggleButton : public ToggleButton {
public:
    // Sized as a PictureButton by the off picture.
    PictureToggleButton(String name, int topValue, int leftValue, int widthValue, int heightValue, int offPicture,
                        int onPicture, String caption);
    ~PictureToggleButton() override;

    void OnDraw() override;

    std::unique_ptr<TextureHandle> off;
    std::unique_ptr<TextureHandle> on;
    const bool hasCaption;
    // The toggle's bevelled frame behind the picture even without a caption
    // (a caption always brings it).
    std::atomic<bool> drawFrame{false};
};
