/*
 * Starts SDL video on the first call; later calls, from any thread, get that first result without
 * a retry.
 */
#include "platform/SdlVideo.h"

#include <SDL.h>

#include <mutex>

namespace platform {

bool EnsureVideoInitialised(std::string* error) {
    static std::once_flag once;
    static bool ok = false;
    std::call_once(once, [] { ok = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0; });
    if (!ok && error) *error = std::string("SDL video initialisation failed: ") + SDL_GetError();
    return ok;
}

}  // namespace platform
