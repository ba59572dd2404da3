/*
 * Holds the process's current clipboard backend and its two implementations. SdlClipboard hands
 * its work to the main thread, while MemoryClipboard guards its block with a mutex.
 */
#include "platform/clipboard/ClipboardBackend.h"

#include <SDL.h>

#include <cstring>

#include "platform/window/MainThreadCall.h"

namespace platform {
namespace {

std::mutex g_backendLock;
std::shared_ptr<ClipboardBackend> g_backend;

bool HasVideo() { return SDL_WasInit(SDL_INIT_VIDEO) != 0; }

}  // namespace

bool SdlClipboard::PutBlock(const std::string& block) {
    bool placed = false;
    // The lambda writes to a local by reference, so it must have finished by the time this call
    // returns.
    CallOnMainThread("SetClipboardText", [&] {
        placed = HasVideo() && SDL_SetClipboardText(block.c_str()) == 0;
    });
    return placed;
}

std::optional<std::string> SdlClipboard::ReadBlock() {
    std::optional<std::string> block;
    CallOnMainThread("GetClipboardText", [&] {
        if (!HasVideo() || !SDL_HasClipboardText()) return;
        char* text = SDL_GetClipboardText();
        if (!text) return;
        // The terminating NUL belongs to the block, as it counts to its size.
        block = std::string(text, std::strlen(text) + 1);
        // SDL gives the caller ownership of the text, which was copied above.
        SDL_free(text);
    });
    return block;
}

bool MemoryClipboard::PutBlock(const std::string& block) {
    std::lock_guard<std::mutex> hold(lock_);
    block_ = block;
    return true;
}

std::optional<std::string> MemoryClipboard::ReadBlock() {
    std::lock_guard<std::mutex> hold(lock_);
    return block_;
}

void MemoryClipboard::Clear() {
    std::lock_guard<std::mutex> hold(lock_);
    block_.reset();
}

void SetClipboardBackend(std::shared_ptr<ClipboardBackend> backend) {
    std::lock_guard<std::mutex> hold(g_backendLock);
    g_backend = std::move(backend);
}

// The SDL backend is made at the first request without one set. Callers get a shared pointer, so a
// backend replaced meanwhile lives until they finish with it.
std::shared_ptr<ClipboardBackend> GetClipboardBackend() {
    std::lock_guard<std::mutex> hold(g_backendLock);
    if (!g_backend) g_backend = std::make_shared<SdlClipboard>();
    return g_backend;
}

}  // namespace platform
