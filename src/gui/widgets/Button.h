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
#include "gui/widgets/ButtonLook.h"

class Button : public Control, public CaptionPlacement {
public:
    using ClickSignal = boost::signals2::signal<void(std::shared_ptr<Button>)>;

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

protected:
    // Whether the left button is held with the mouse over this button.
    bool IsHeldDown();
    // The bevelled face and the caption: Button's whole drawing.
    void DrawFaceAndCaption();
};
