#pragma once
// The toolkit's message box: one instance for the program, which tells the
// user something or asks a question without blocking anyone. Show returns at
// once; the answer arrives later through the callback, on the thread that
// presses the button (the mouse input thread).
//
// This is the box's state and its answer protocol; drawing it as a form
// comes with the form classes.
#include <functional>
#include <memory>
#include <mutex>

#include "foundation/text/String.h"

class MessageBoxForm {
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

    // Logs "CAPTION = ", "MESSAGE = " and "MBTYPE = " lines, shows the box
    // with the buttons whose bits the type sets (higher bits are ignored) and
    // keeps the callback (an empty one clears it). A Show while the box is
    // shown replaces everything; the earlier callback is never called.
    void Show(String caption, String message, int type, std::function<void(int)> callback);
    // Show with the OK button alone and no callback.
    void ShowMessage(String caption, String message);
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

private:
    mutable std::mutex lock_;
    bool shown_ = false;
    String title_;
    String message_;
    int visibleButtons_ = ButtonOK;
    int lastAnswer_ = 0;
    std::function<void(int)> callback_;
};

// The program's one message box, made with the GUI's standard forms.
extern std::shared_ptr<MessageBoxForm> TheMessageBoxForm;
