#include "gui/forms/MessageBoxForm.h"

#include "foundation/logging/Log.h"

std::shared_ptr<MessageBoxForm> TheMessageBoxForm;

namespace {
constexpr int kAllButtons = 63;
}  // namespace

void MessageBoxForm::Show(String caption, String message, int type,
                          std::function<void(int)> callback) {
    Log("CAPTION = " + caption, true);
    Log("MESSAGE = " + message, true);
    Log("MBTYPE = " + String(type), true);
    std::lock_guard<std::mutex> hold(lock_);
    title_ = std::move(caption);
    message_ = std::move(message);
    visibleButtons_ = type & kAllButtons;
    callback_ = std::move(callback);
    shown_ = true;
}

void MessageBoxForm::ShowMessage(String caption, String message) {
    Show(std::move(caption), std::move(message), ButtonOK, nullptr);
}

void MessageBoxForm::OnButtonClick(int answerCode) {
    std::function<void(int)> callback;
    {
        std::lock_guard<std::mutex> hold(lock_);
        // Answer code n belongs to the button of bit n.
        const bool valid = answerCode >= 0 && answerCode < 6;
        if (!shown_ || !valid || !(visibleButtons_ & (1 << answerCode))) return;
        shown_ = false;
        lastAnswer_ = answerCode;
        callback = callback_;
    }
    if (callback) callback(answerCode);
}

bool MessageBoxForm::IsShown() const {
    std::lock_guard<std::mutex> hold(lock_);
    return shown_;
}

String MessageBoxForm::GetTitle() const {
    std::lock_guard<std::mutex> hold(lock_);
    return title_;
}

String MessageBoxForm::GetMessage() const {
    std::lock_guard<std::mutex> hold(lock_);
    return message_;
}

int MessageBoxForm::GetVisibleButtons() const {
    std::lock_guard<std::mutex> hold(lock_);
    return visibleButtons_;
}

int MessageBoxForm::GetLastAnswer() const {
    std::lock_guard<std::mutex> hold(lock_);
    return lastAnswer_;
}
