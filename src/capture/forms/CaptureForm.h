#pragma once
// The capture card's settings: the input size the card captures and the
// place and size of its picture in the window. Every edit goes to the card
// and to "OverlaySettings.xml" at once; the boxes show the values of the
// moment the form was made and do not follow later changes.
//
// Threads: edits arrive on the main thread (keys) and the mouse input
// thread (clicks, pastes). Both call into the card, which serialises them
// under its settings lock, never its frame lock.
#include <memory>

#include "gui/frames/Form.h"

class Button;
class DropDownBox;
class Label;
class TextBox;

class CaptureForm : public Form {
public:
    // Hidden, without a close box. With a capture card the boxes hold its
    // capture size, the picture's place and size; otherwise they are empty.
    CaptureForm(String name, int topValue, int leftValue, int widthValue, int heightValue);
    ~CaptureForm() override;

    // Hides the form while the capture source is not a capture card.
    void OnUpdate() override;
    // Applies the boxes to the card: the capture size in two steps (width
    // at the present height, then height at the width the card took), then
    // the picture's place and size, then saves the settings file. An empty
    // box, or a lone '-', counts as 0.
    void Apply();
    // Reopens the card's input (after a failed size change, say), reads its
    // settings, applies the boxes and saves once more.
    void Reset();

    std::shared_ptr<Label> labelInput;
    // Lists nothing: the card has one input in use.
    std::shared_ptr<DropDownBox> input;
    std::shared_ptr<Label> labelWidth;
    std::shared_ptr<TextBox> textWidth;
    std::shared_ptr<Label> labelHeight;
    std::shared_ptr<TextBox> textHeight;
    // Pause, Resume and Shot reset as Reset does; Resume stays disabled.
    std::shared_ptr<Button> buttonReset;
    std::shared_ptr<Button> buttonPause;
    std::shared_ptr<Button> buttonResume;
    std::shared_ptr<Button> buttonScreenshot;
    std::shared_ptr<Label> labelOutputLeft;
    std::shared_ptr<TextBox> outputLeft;
    std::shared_ptr<Label> labelOutputTop;
    std::shared_ptr<TextBox> outputTop;
    std::shared_ptr<Label> labelOutputWidth;
    std::shared_ptr<TextBox> outputWidth;
    std::shared_ptr<Label> labelOutputHeight;
    std::shared_ptr<TextBox> outputHeight;

private:
    void LayOut();
    void Fill();
};
