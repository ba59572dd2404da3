#include "platform/window/WindowMessages.h"

#include <SDL.h>

namespace platform {

namespace {

WindowMessageKind KindOf(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT:
            return WindowMessageKind::Quit;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            return WindowMessageKind::Key;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) return WindowMessageKind::Close;
            if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) return WindowMessageKind::Resized;
            return WindowMessageKind::Other;
        default:
            return WindowMessageKind::Other;
    }
}

}  // namespace

bool PeekWindowMessage(WindowMessage& message) {
    SDL_Event event;
    if (SDL_PollEvent(&event) == 0) return false;
    message.kind = KindOf(event);
    return true;
}

void KeepDisplayAwake() { SDL_DisableScreenSaver(); }

}  // namespace platform
