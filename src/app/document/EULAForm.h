#pragma once
// The end-user agreement, shown at every start before any tool form exists:
// the text as a scrolling column of one label per line above "Accept" and
// "Decline". A press hides the form and posts the answer (4 accept, 5
// decline, the message box's codes) as a render task, so the callback runs
// on the main thread at the next frame's drain, never inside the click.
// The form can be neither moved nor resized and has no close box.
//
// Threads: constructor and SetText on the main thread; OnAccept and
// OnDecline on the mouse input thread (the buttons' click signals).
#include <functional>
#include <memory>
#include <mutex>

#include "gui/frames/Form.h"

class VerticalControlGroup;
class ScrollingControl;

class EULAForm : public Form {
public:
    static constexpr int AcceptPicture = 177;
    static constexpr int DeclinePicture = 178;
    static constexpr int AnswerAccept = 4;
    static constexpr int AnswerDecline = 5;

    EULAForm(String name, int topValue, int leftValue, int widthValue, int heightValue);

    // Shows the form in front, keeps the callback (the earlier one is
    // dropped uncalled) and replaces the lines with the text's lines
    // ("Label_1", "Label_2", ...); carriage returns are the caller's to
    // remove.
    void SetText(const String& text, std::function<void(int)> callback);
    void OnAccept();
    void OnDecline();

    std::shared_ptr<VerticalControlGroup> labelGroup;
    std::shared_ptr<ScrollingControl> textArea;
    std::shared_ptr<PictureButton> acceptButton;
    std::shared_ptr<PictureButton> declineButton;

private:
    // Hides the form and posts the task that hands `answer` to the callback
    // of this moment.
    void Answer(const char* taskName, int answer);

    std::mutex callbackLock_;
    std::function<void(int)> callback_;
};
