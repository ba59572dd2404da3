/*
 * Reads the message from the environment and shows it only when the variable holds text and the
 * program's message box already exists.
 */
#include "app/shell/TestMessageBox.h"

#include <cstdlib>

#include "foundation/logging/Log.h"
#include "gui/forms/MessageBoxForm.h"

void ShowTestMessageBox() {
    const char* text = std::getenv(kTestMessageBoxVariable);
    const std::shared_ptr<MessageBoxForm> box = TheMessageBoxForm;
    if (!text || !*text || !box) return;
    box->Show("Test Message", text, MessageBoxForm::ButtonOK,
              [](int answer) { Log("Test Message Answered: " + String(answer)); });
}
