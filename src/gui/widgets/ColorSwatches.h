#pragma once
// The colour swatches. ColorExample shows a fixed colour and reports
// clicks with it, leaving the click for its ancestors too. ColorSelector
// shows a caller's Color variable and opens the shared colour form on it
// when clicked; the form's result comes back through its colour signal.
//
// Threads: clicks and the signals run on the mouse input thread, updates
// and drawing on the main thread. The caller's variable is accessed whole
// byte by byte (ColorVariable.h) and must outlive the selector.
#include <atomic>
#include <functional>
#include <memory>

#include <boost/signals2/signal.hpp>

#include "gui/controls/Control.h"

class ColorExample : public Control {
public:
    using ColorSignal = boost::signals2::signal<void(std::shared_ptr<ColorExample>, Color)>;

    ColorExample(String name, int topValue, int leftValue, int widthValue, int heightValue, Color colorValue,
                 String tooltipValue);
    ~ColorExample() override;

    void OnDraw() override;
    // Fires the colour whatever the event's state, and never consumes it.
    void OnLeftClick(MouseEventArgs& e) override;
    // The click once the left button is up.
    void OnLeftDrag(MouseEventArgs& e) override;

    std::atomic<Color> color;
    ColorSignal colorChanged;
};

// Opens the shared colour form on a variable (which may be null) with a
// callback for the saved colour. The root's initialisation installs the
// one that opens its form; without one a selector opens nothing.
using ColorFormOpener = std::function<void(Color* variable, std::function<void(Color)> onSaved)>;
void SetColorFormOpener(ColorFormOpener opener);

class ColorSelector : public Control {
public:
    using ColorSignal = boost::signals2::signal<void(std::shared_ptr<ColorSelector>, Color)>;

    ColorSelector(String name, int topValue, int leftValue, int widthValue, int heightValue, Color* variable);
    ~ColorSelector() override;

    // Copies the variable when it changed since the last update.
    void OnUpdate() override;
    void OnDraw() override;
    // Over the selector and not consumed: opens the colour form on the
    // variable with a callback that fires this selector's colour, and
    // consumes the event. Every drag event does the same.
    void OnLeftClick(MouseEventArgs& e) override;
    void OnLeftDrag(MouseEventArgs& e) override;

    Color GetLastColor() const { return lastColor_; }
    Color* GetVariable() const { return variable_; }

    ColorSignal colorChanged;

private:
    // Opaque white while unbound.
    std::atomic<Color> lastColor_{Color()};
    Color* const variable_;
};
