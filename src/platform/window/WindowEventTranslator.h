#pragma once
// Turns the window system's events into the system's window messages, one
// event at a time, keeping what the messages need across events: the held
// mouse buttons and the files of a drop in progress.
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/window/WindowMessages.h"

union SDL_Event;

namespace platform {

class WindowEventTranslator {
public:
    // Appends the messages of `event` to `out`: at least one (an ignored
    // event gives WindowMessageId::None). Key events are noted in the key
    // state here, so a caller that hands out all messages of one event
    // before translating the next keeps the key state in event order. Takes
    // ownership of a dropped file's text.
    void Translate(const SDL_Event& event, std::deque<WindowMessage>& out);

private:
    void TranslateKey(const SDL_Event& event, std::deque<WindowMessage>& out);
    void TranslateMouse(const SDL_Event& event, std::deque<WindowMessage>& out);
    void TranslateDrop(const SDL_Event& event, std::deque<WindowMessage>& out);

    std::uint32_t buttons_ = 0;  // MouseKeys bits held
    std::vector<std::string> dropped_;
};

// The character codes the system gives for a UTF-8 text: every code point
// below 256 as its Latin-1 code, the others (and malformed bytes) dropped.
std::vector<std::uint32_t> LatinCharacters(const char* utf8);

}  // namespace platform
