/*
 * Answers a message box from the first source that has an answer: the automatic one, then the
 * environment variable, then a native SDL box. Each request is recorded under the mutex before an
 * answer is looked for, so the last box and the count include boxes that were never shown. The
 * mutex is free again while a native box waits, so other threads can still ask.
 */
#include "platform/dialogs/MessageBox.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace platform {
namespace {
// Guards the three variables below.
std::mutex g_lock;
std::optional<MessageBoxResult> g_autoAnswer;
std::optional<ShownMessageBox> g_last;
int g_count = 0;

// Each button's id is its MessageBoxResult value, so the id SDL writes back converts straight to
// the result: Yes has id 1, and pressing it returns MessageBoxResult(1).
MessageBoxResult AskWithSdl(const std::string& title, const std::string& text,
                            MessageBoxButtons buttons) {
    std::vector<SDL_MessageBoxButtonData> data;
    switch (buttons) {
        case MessageBoxButtons::Ok:
            data.push_back({SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, int(MessageBoxResult::Ok), "OK"});
            break;
        case MessageBoxButtons::YesNo:
            data.push_back({SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, int(MessageBoxResult::Yes), "Yes"});
            data.push_back({SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, int(MessageBoxResult::No), "No"});
            break;
        case MessageBoxButtons::YesNoCancel:
            data.push_back({SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, int(MessageBoxResult::Yes), "Yes"});
            // Return picks Yes and Escape picks Cancel, so No gets neither key.
            data.push_back({0, int(MessageBoxResult::No), "No"});
            data.push_back({SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, int(MessageBoxResult::Cancel), "Cancel"});
            break;
    }
    SDL_MessageBoxData box{};
    box.flags = SDL_MESSAGEBOX_INFORMATION;
    box.title = title.c_str();
    box.message = text.c_str();
    box.numbuttons = int(data.size());
    box.buttons = data.data();
    // Ok has the value 0, so -1 is needed to tell a box closed without a button from a pressed Ok.
    int pressed = -1;
    if (SDL_ShowMessageBox(&box, &pressed) != 0 || pressed < 0) {
        // No box could be shown (no display): take the safe, cancelling answer.
        return buttons == MessageBoxButtons::Ok            ? MessageBoxResult::Ok
               : buttons == MessageBoxButtons::YesNoCancel ? MessageBoxResult::Cancel
                                                           : MessageBoxResult::No;
    }
    return MessageBoxResult(pressed);
}

// The match is exact and case-sensitive: "YES" gives nullopt, just as an unset variable does, and
// the box is then really shown.
std::optional<MessageBoxResult> AnswerFromEnvironment() {
    const char* text = std::getenv(kMessageBoxAnswerVariable);
    if (!text) return std::nullopt;
    const std::string answer = text;
    if (answer == "ok") return MessageBoxResult::Ok;
    if (answer == "yes") return MessageBoxResult::Yes;
    if (answer == "no") return MessageBoxResult::No;
    if (answer == "cancel") return MessageBoxResult::Cancel;
    return std::nullopt;
}

void ReportAnswer(const std::string& title, const std::string& text, const char* answer) {
    std::fprintf(stderr, "Message box \"%s\": \"%s\" answered %s\n", title.c_str(), text.c_str(), answer);
    std::fflush(stderr);
}
}  // namespace

MessageBoxResult ShowSystemMessageBox(const std::string& title, const std::string& text,
                                      MessageBoxButtons buttons) {
    std::optional<MessageBoxResult> answer;
    {
        std::lock_guard<std::mutex> hold(g_lock);
        g_last = ShownMessageBox{title, text, buttons};
        ++g_count;
        answer = g_autoAnswer;
    }
    if (answer) return *answer;
    // The variable is read anew for each box. Only answers from here are reported; an automatic
    // answer returns silently above.
    if (const std::optional<MessageBoxResult> scripted = AnswerFromEnvironment()) {
        ReportAnswer(title, text, std::getenv(kMessageBoxAnswerVariable));
        return *scripted;
    }
    return AskWithSdl(title, text, buttons);
}

void SetMessageBoxAutoAnswer(std::optional<MessageBoxResult> answer) {
    std::lock_guard<std::mutex> hold(g_lock);
    g_autoAnswer = answer;
}

std::optional<ShownMessageBox> LastSystemMessageBox() {
    std::lock_guard<std::mutex> hold(g_lock);
    return g_last;
}

// Counts from the start of the process and is not reset by SetMessageBoxAutoAnswer, so compare the
// values before and after a step.
int SystemMessageBoxCount() {
    std::lock_guard<std::mutex> hold(g_lock);
    return g_count;
}

}  // namespace platform
