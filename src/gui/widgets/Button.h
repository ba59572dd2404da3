#pragma once
// The push button: a bevelled face with a caption that fires `click`. It
// grows to fit its caption and never shrinks, and layouts move it but never
// size it. A right click opens its context menu when it has one.
//
// Threads: handlers and the click signal run on the mouse input thread,
// drawing on the main thread; the offsets and flags are atomics.
#include <atomic>
#include <cstdint>
#include <memory>

#include <boost/signals2/signal.hpp>

#include "gui/controls/Control.h"

class Button : public Control {
public:
    using ClickSignal = boost::signals2::signal<void(std::shared_ptr<Button>)>;

    // Caption placement flags; 1 wins over 4 over 2, 8 over 0x10 over 0x20.
    static constexpr std::int32_t PlaceLeft = 0x1;
    static constexpr std::int32_t PlaceCentreX = 0x2;
    static constexpr std::int32_t PlaceRight = 0x4;
    static constexpr std::int32_t PlaceTop = 0x8;
    static constexpr std::int32_t PlaceBottom = 0x10;
    static constexpr std::int32_t PlaceCentreY = 0x20;

    static constexpr Color BevelLight{153, 153, 153, 255};
    static constexpr Color BevelDark{10, 10, 10, 255};
    static constexpr Color FaceReleased{51, 51, 51, 255};
    static constexpr Color FacePressed{86, 86, 86, 255};
    static constexpr Color FaceDisabled{24, 24, 24, 255};
    static constexpr Color CaptionDisabled{128, 128, 128, 255};

    // One DefaultFont line high and four lines wide, or wider for the caption.
    Button(String name, int topValue, int leftValue, String text);
    ~Button() override;

    // Moves only: the size given by a layout is ignored.
    void SetBounds(int topValue, int leftValue, int widthValue, int heightValue) override;
    void OnDraw() override;
    void OnLeftClick(MouseEventArgs& e) override;
    void OnRightClick(MouseEventArgs& e) override;
    void OnLeftDrag(MouseEventArgs& e) override;
    void OnRightDrag(MouseEventArgs& e) override;

    virtual void DrawNormal();
    virtual void DrawPressed();
    // Stores the caption and widens the button when the caption needs it.
    virtual void SetText(String value);
    virtual void SetTextPlacement(std::int32_t topValue, std::int32_t leftValue, std::int32_t rightValue,
                                  std::int32_t bottomValue);

    ClickSignal click;
    std::atomic<std::int32_t> topOffset{2};
    std::atomic<std::int32_t> leftOffset{2};
    std::atomic<std::int32_t> rightOffset{2};
    std::atomic<std::int32_t> bottomOffset{2};
    std::atomic<std::int32_t> placement{PlaceCentreX | PlaceCentreY};

protected:
    // Whether the left button is held with the mouse over this button.
    bool IsHeldDown();
    // The bevelled face and the caption: Button's whole drawing.
    void DrawFaceAndCaption();
};
