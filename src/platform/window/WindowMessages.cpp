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

}  // namespace

bool PeekWindowMessage(WindowMessage& message) {
    if (g_pending.empty()) {
        SDL_Event event;
        if (SDL_PollEvent(&event) == 0) return false;
        g_translator.Translate(event, g_pending);
    }
    message = std::move(g_pending.front());
    g_pending.pop_front();
    return true;
}

void KeepDisplayAwake() { SDL_DisableScreenSaver(); }

}  // namespace platform
