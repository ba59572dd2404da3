#pragma once
// System message boxes. On the desktop they are modal native boxes; tests set
// an automatic answer so that no run ever waits for a person.
#include <optional>
#include <string>

namespace platform {

enum class MessageBoxButtons { Ok, YesNo, YesNoCancel };
enum class MessageBoxResult { Ok, Yes, No, Cancel };

// Shows a modal box and returns the button pressed. With an automatic answer
// set, nothing is shown and that answer is returned at once.
MessageBoxResult ShowSystemMessageBox(const std::string& title, const std::string& text,
                                      MessageBoxButtons buttons);

// Tests only: answer every later box with `answer` (nullopt shows boxes again).
void SetMessageBoxAutoAnswer(std::optional<MessageBoxResult> answer);

// Tests that start the program set this variable to "ok", "yes", "no" or
// "cancel": the program then answers every box with it, without showing it,
// and writes the box and its answer to standard error, one line each. An
// answer the box has no button for is given all the same. An automatic answer
// set in the process comes first.
inline constexpr const char* kMessageBoxAnswerVariable = "VELKORA_MESSAGEBOX_ANSWER";

// The title and text of the last box asked for, answered automatically or not.
struct ShownMessageBox {
    std::string title;
    std::string text;
    MessageBoxButtons buttons = MessageBoxButtons::Ok;
};
std::optional<ShownMessageBox> LastSystemMessageBox();
int SystemMessageBoxCount();

}  // namespace platform
