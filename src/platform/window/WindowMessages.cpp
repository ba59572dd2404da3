#include "platform/window/WindowMessages.h"

#include <SDL.h>

#include <deque>

#include "platform/window/WindowEventTranslator.h"

namespace platform {

namespace {

// The messages of the last event translated that are not handed out yet.
// The next event is translated only when they are all gone, which keeps the
// key state in step with the messages handed out.
std::deque<WindowMessage> g_pending;
WindowEventTranslator g_translator;

// A move with no button held: only where the pointer ends up matters to
// hovering. A move with a button held is a drag, whose path a tool may
// draw, and is handed out whole.
bool IsHoverMove(const WindowMessage& message) {
    constexpr std::uint32_t buttons = MouseKeys::Left | MouseKeys::Right | MouseKeys::Middle;
    return message.message == WindowMessageId::MouseMove && (message.wParam & buttons) == 0;
}

// Whether the event at the head of the window system's queue is a motion of
// the pointer; nothing is removed.
bool NextEventIsMotion() {
    SDL_Event next;
    return SDL_PeepEvents(&next, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1 &&
           next.type == SDL_MOUSEMOTION;
}

}  // namespace

bool PeekWindowMessage(WindowMessage& message) {
    if (g_pending.empty()) {
        SDL_Event event;
        // A poll stops at the end of the batch its pump saw; an event queued
        // after that batch (behind a wait's pump, say) comes with a second
        // poll, so a pass does not miss it.
        if (SDL_PollEvent(&event) == 0 && SDL_PollEvent(&event) == 0) return false;
        g_translator.Translate(event, g_pending);
    }
    message = std::move(g_pending.front());
    g_pending.pop_front();
    // A run of hover moves waiting one behind the other is one message, at
    // the last position: a flood of them would otherwise take the whole
    // pass's budget. Only the motions directly behind are taken, so
    // nothing else is merged or moves ahead of another message.
    while (g_pending.empty() && IsHoverMove(message) && NextEventIsMotion()) {
        SDL_Event event;
        if (SDL_PollEvent(&event) == 0) break;
        g_translator.Translate(event, g_pending);
        if (g_pending.size() != 1 || !IsHoverMove(g_pending.front())) break;
        message = std::move(g_pending.front());
        g_pending.pop_front();
    }
    return true;
}

bool WaitForWindowMessage(int milliseconds) {
    if (!g_pending.empty()) return true;
    // A null event leaves the event it waited for in the queue.
    return SDL_WaitEventTimeout(nullptr, milliseconds) != 0;
}

void KeepDisplayAwake() { SDL_DisableScreenSaver(); }

}  // namespace platform
