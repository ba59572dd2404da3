#pragma once
// The window settings form: the client width and height and the GUI scale
// in three number fields, a live text of the window's geometry, and "Save",
// which resizes the window at once and writes config.cfg for the next
// start. The running GUI scale stays as it is; a new one takes effect at
// the next start.
//
// Threads: Save runs on the mouse input thread (a button click); it posts
// the resize to the main thread (ClientArea.h) and writes the file itself.
// The diagnostics text is rebuilt on the main thread at every update.
#include <memory>

#include "gui/frames/Form.h"

class Button;
class Label;
class TextBox;

class ConfigForm : public Form {
public:
    // The smallest client side Save accepts, and the GUI scale's range in
    // percent.
    static constexpr int SmallestWindowSide = 512;
    static constexpr int SmallestGuiScale = 20;

    // Hidden, with a close box, grown around its controls; edges do not
    // resize it. The fields start with the window size and GUI scale in use.
    ConfigForm(String name, int topValue, int leftValue, int widthValue, int heightValue);
    ~ConfigForm() override;

    // Refreshes the diagnostics text.
    void OnUpdate() override;

    // Validates and applies the three fields: unless all three are integers
    // nothing happens. Width and height are raised to SmallestWindowSide,
    // the scale kept within its range; the window is resized, and when the
    // clicked control is the Save button the form hides and config.cfg gets
    // the values with the monitor index unchanged.
    void OnSave(const std::shared_ptr<Control>& clicked);

    // The diagnostics text for the window as it is now.
    static String Diagnostics();

    std::shared_ptr<Label> labelWidth;
    std::shared_ptr<TextBox> textWidth;
    std::shared_ptr<Label> labelHeight;
    std::shared_ptr<TextBox> textHeight;
    std::shared_ptr<Label> labelGuiScale;
    std::shared_ptr<TextBox> textGuiScale;
    std::shared_ptr<Label> labelDiagnostics;
    std::shared_ptr<Button> buttonOk;

private:
    void LayOut();
};
