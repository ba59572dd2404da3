#pragma once
// The toolkit's message box: one form for the program, which tells the user
// something or asks a question without blocking anyone. Show returns at
// once; the answer arrives later through the callback, on the thread that
// presses the button (the mouse input thread). While shown, the box is hit
// at every point of the window, so as the front form it takes every mouse
// event until one of its buttons is pressed.
//
// Threads: Show is called from every thread (main, render tasks, workers,
// the mouse input thread). Show and a button press run one at a time under
// the box's lock, so the state, the form's children and the callback always
// belong to the same Show; the callback is copied under the lock and called
// outside it. The box's lock comes before DrawLock: never call Show while
// holding DrawLock or ChildListLock. Drawing never takes the box's lock.
#include <array>
#include <functional>
#include <memory>
#include <mutex>

#include <boost/signals2/connection.hpp>

#include "foundation/text/String.h"
#include "gui/frames/Form.h"

class Button;
class Label;
class PictureButton;
class ScrollingControl;

class MessageBoxForm : public Form {
public:
    // Button bits of a type, in the order the buttons appear.
    static constexpr int ButtonOK = 1;
    static constexpr int ButtonYes = 2;
    static constexpr int ButtonNo = 4;
    static constexpr int ButtonCancel = 8;
    static constexpr int ButtonAccept = 16;
    static constexpr int ButtonDecline = 32;
    // Answer codes passed to the callback.
    static constexpr int AnswerOK = 0;
    static constexpr int AnswerYes = 1;
    static constexpr int AnswerNo = 2;
    static constexpr int AnswerCancel = 3;
    static constexpr int AnswerAccept = 4;
    static constexpr int AnswerDecline = 5;
    static constexpr int ButtonCount = 6;
    static constexpr int IconPicture = 179;
    static constexpr int CheckPicture = 177;
    static constexpr int CrossPicture = 178;

    // A form without close box holding the icon, the message label and the
    // six buttons (only OK shown); hidden.
    MessageBoxForm(String name, int topValue, int leftValue, int widthValue, int heightValue);
    // A box of no size yet, for code that only needs the answer protocol.
    MessageBoxForm();
    ~MessageBoxForm() override;

    // True at every point while the box is shown.
    bool HitTest(const MouseEventArgs& e) override;
    // The form's own handling; the event is always consumed.
    void OnMouseMove(MouseEventArgs& e) override;
    // Only consumes the event: a click on the box neither brings it forward
    // nor clears the keyboard focus.
    void OnLeftClick(MouseEventArgs& e) override;
    using Form::Show;

    // Logs "CAPTION = ", "MESSAGE = " and "MBTYPE = " lines, shows the box
    // centred in the GUI with the message wrapped at half the GUI's width
    // and the buttons whose bits the type sets (higher bits are ignored),
    // and keeps the callback (an empty one clears it). A Show while the box
    // is shown replaces everything; the earlier callback is never called.
    // Whatever the message, the box and its buttons stay inside the GUI: a
    // word wider than the box can show is broken, and a message taller than
    // the GUI leaves room for scrolls in its area.
    void Show(String caption, String message, int type, std::function<void(int)> callback);
    // Show with the OK button alone and no callback.
    void ShowMessage(String caption, String message);
    // Refills the content from the shown buttons and lays the form out:
    // the icon beside the message, a gap, and the buttons centred below.
    void Arrange();
    // The handler of all six buttons' clicks.
    void OnButtonClick(const std::shared_ptr<Button>& button);
    // A button of the shown box was pressed: hides the box, remembers the
    // answer and calls the callback with it, outside the box's lock. The
    // callback stays until the next Show. Ignored while the box is hidden or
    // when the button is not one of the shown ones.
    void OnButtonClick(int answerCode);

    bool IsShown() const;
    String GetTitle() const;
    String GetMessage() const;
    int GetVisibleButtons() const;
    int GetLastAnswer() const;

    std::shared_ptr<Control> icon;
    std::shared_ptr<Label> messageLabel;
    // The label's viewport, a child of the box: as large as the message
    // within the GUI, with a scroll bar when the message is taller.
    std::shared_ptr<ScrollingControl> messageArea;
    // In the order of the type's bits; button i answers i.
    std::array<std::shared_ptr<PictureButton>, ButtonCount> buttons;

private:
    // Arrange, with the box's lock held by the caller.
    void ArrangeHeld();
    // Lays the message into the label and sizes the message area and the
    // form for it and the shown buttons, within the GUI of this size.
    void FitMessage(const String& message, int guiWidth, int guiHeight);

    mutable std::mutex lock_;
    String title_;
    String message_;
    int visibleButtons_ = ButtonOK;
    int lastAnswer_ = 0;
    std::function<void(int)> callback_;
    std::array<boost::signals2::scoped_connection, ButtonCount> clickConnections_;
};

// The program's one message box, made by HeadControl::Initialize.
extern std::shared_ptr<MessageBoxForm> TheMessageBoxForm;
