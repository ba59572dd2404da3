#pragma once
// Mouse input as the program's window layer hands it over: SDL events, as
// the window system delivers them, turned into window messages by the real
// event translator, and the mouse messages among them queued for the mouse
// input thread as the window procedure queues them.
#include <SDL.h>

#include <deque>
#include <vector>

#include "gui/root/HeadControl.h"
#include "gui/root/MouseMessages.h"
#include "platform/window/WindowEventTranslator.h"
#include "platform/window/WindowMessages.h"

namespace guitest {

inline SDL_Event ButtonEvent(bool down, Uint8 button, int x, int y, Uint8 clicks) {
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.button = button;
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.button.clicks = clicks;
    event.button.x = x;
    event.button.y = y;
    return event;
}

// A double click as the window system reports it: the first press and
// release count one click, the second press and release two.
inline std::vector<SDL_Event> DoubleClickEvents(Uint8 button, int x, int y) {
    return {ButtonEvent(true, button, x, y, 1), ButtonEvent(false, button, x, y, 1),
            ButtonEvent(true, button, x, y, 2), ButtonEvent(false, button, x, y, 2)};
}

// The mouse messages the translator makes of the events, in order.
inline std::vector<platform::WindowMessage> TranslatedMouseMessages(const std::vector<SDL_Event>& events) {
    platform::WindowEventTranslator translator;
    std::deque<platform::WindowMessage> messages;
    for (const SDL_Event& event : events) translator.Translate(event, messages);
    std::vector<platform::WindowMessage> mouse;
    for (const platform::WindowMessage& m : messages)
        if (m.message >= platform::WindowMessageId::FirstMouse && m.message <= platform::WindowMessageId::LastMouse)
            mouse.push_back(m);
    return mouse;
}

// Queues the mouse messages of the events as the window procedure does,
// which leaves the right and middle double clicks out; returns how many.
inline std::size_t QueueTranslated(const std::vector<SDL_Event>& events) {
    std::size_t queued = 0;
    for (const platform::WindowMessage& m : TranslatedMouseMessages(events)) {
        if (m.message == MouseMessage::RightDoubleClick || m.message == MouseMessage::MiddleDoubleClick) continue;
        HeadControl::QueueMouseMessage(m.message, m.wParam, m.lParam);
        ++queued;
    }
    return queued;
}

}  // namespace guitest
