#include "platform/input/Cursors.h"

#include <SDL.h>

#include <array>
#include <atomic>
#include <mutex>
#include <vector>

namespace platform {
namespace {

// The window system has no up arrow and no help cursor; both show the arrow.
constexpr std::array<SDL_SystemCursor, kCursorCount> kSystemCursors = {
    SDL_SYSTEM_CURSOR_ARROW,    SDL_SYSTEM_CURSOR_IBEAM,    SDL_SYSTEM_CURSOR_WAIT,
    SDL_SYSTEM_CURSOR_CROSSHAIR, SDL_SYSTEM_CURSOR_ARROW,   SDL_SYSTEM_CURSOR_SIZENWSE,
    SDL_SYSTEM_CURSOR_SIZENESW, SDL_SYSTEM_CURSOR_SIZEWE,   SDL_SYSTEM_CURSOR_SIZENS,
    SDL_SYSTEM_CURSOR_SIZEALL,  SDL_SYSTEM_CURSOR_HAND,     SDL_SYSTEM_CURSOR_ARROW,
};

// Made and used on the main thread only; they live as long as the process.
std::array<SDL_Cursor*, kCursorCount> cursors{};

std::atomic<int> currentCursor{0};
std::atomic<int> appliedCursor{0};
std::atomic<std::uint64_t> applications{0};

constexpr std::size_t kKeptRequests = 64;
// Off in the program, so a handler's cursor request never waits on a lock.
std::atomic<bool> recordingRequests{false};
std::mutex requestsLock;
std::vector<int> requests;

}  // namespace

void InitCursors() {
    for (int i = 0; i < kCursorCount; ++i)
        if (!cursors[std::size_t(i)]) cursors[std::size_t(i)] = SDL_CreateSystemCursor(kSystemCursors[std::size_t(i)]);
    currentCursor = 0;
    appliedCursor = 0;
}

void SetMouseCursor(int number) {
    currentCursor = number;
    if (!recordingRequests.load(std::memory_order_relaxed)) return;
    std::lock_guard hold(requestsLock);
    if (requests.size() == kKeptRequests) requests.erase(requests.begin());
    requests.push_back(number);
}

void RecordMouseCursorRequests(bool on) { recordingRequests = on; }

std::vector<int> TakeMouseCursorRequests() {
    std::lock_guard hold(requestsLock);
    std::vector<int> taken;
    taken.swap(requests);
    return taken;
}

int GetMouseCursor() { return currentCursor; }

void ApplyMouseCursor() {
    const int number = currentCursor;
    if (appliedCursor.exchange(number) == number) return;
    if (number < 0 || number >= kCursorCount) return;
    SDL_Cursor* const cursor = cursors[std::size_t(number)];
    if (!cursor) return;
    SDL_SetCursor(cursor);
    ++applications;
}

std::uint64_t CursorApplications() { return applications; }

int ShownMouseCursor() {
    SDL_Cursor* const shown = SDL_GetCursor();
    for (int i = 0; i < kCursorCount; ++i)
        if (shown && cursors[std::size_t(i)] == shown) return i;
    return -1;
}

}  // namespace platform
