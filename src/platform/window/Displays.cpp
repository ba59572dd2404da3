#include "platform/window/Displays.h"

#include <SDL.h>

#include <mutex>

#include "platform/window/GLWindow.h"

namespace platform {
namespace {
std::mutex g_lock;
std::optional<std::vector<DisplayInfo>> g_testDisplays;

// Monitor queries need SDL's video system, which registering the window
// class starts (once for the process).
bool VideoReady() { return GLWindow::RegisterWindowClass(nullptr); }

ScreenRect FromSdl(const SDL_Rect& rect) {
    return {rect.x, rect.y, rect.x + rect.w, rect.y + rect.h};
}
}  // namespace

int DisplayCount() {
    {
        std::lock_guard<std::mutex> hold(g_lock);
        if (g_testDisplays) return int(g_testDisplays->size());
    }
    if (!VideoReady()) return 0;
    const int count = SDL_GetNumVideoDisplays();
    return count < 0 ? 0 : count;
}

std::vector<DisplayInfo> EnumerateDisplays() {
    {
        std::lock_guard<std::mutex> hold(g_lock);
        if (g_testDisplays) return *g_testDisplays;
    }
    std::vector<DisplayInfo> displays;
    if (!VideoReady()) return displays;
    const int count = SDL_GetNumVideoDisplays();
    for (int i = 0; i < count; ++i) {
        SDL_Rect bounds{}, usable{};
        if (SDL_GetDisplayBounds(i, &bounds) != 0) continue;
        // Without a window manager that reserves space the usable bounds
        // are the whole monitor.
        if (SDL_GetDisplayUsableBounds(i, &usable) != 0) usable = bounds;
        DisplayInfo info;
        info.monitor = FromSdl(bounds);
        info.workArea = FromSdl(usable);
        // SDL lists the primary display first on every backend we run on.
        info.primary = i == 0;
        const char* name = SDL_GetDisplayName(i);
        info.deviceName = name ? name : "";
        displays.push_back(info);
    }
    return displays;
}

void SetDisplaysForTesting(std::optional<std::vector<DisplayInfo>> displays) {
    std::lock_guard<std::mutex> hold(g_lock);
    g_testDisplays = std::move(displays);
}

}  // namespace platform
