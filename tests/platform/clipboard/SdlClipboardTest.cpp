// Clipboard text through SDL's clipboard under Xvfb, from the main thread and
// from another thread, whose calls the main thread runs as render tasks.
#include <gtest/gtest.h>

#include <SDL.h>

#include <atomic>
#include <string>
#include <thread>

#include "foundation/threads/RenderTaskQueue.h"
#include "platform/clipboard/Clipboard.h"
#include "platform/clipboard/ClipboardBackend.h"
#include "support/GLTestWindow.h"
#include "support/XClipboardLock.h"

namespace {

class SdlClipboardText : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::TestWindow();  // SDL's video, which owns the clipboard
        platform::SetClipboardBackend(nullptr);
    }

    testsupport::XClipboardLock clipboardLock;
};

TEST_F(SdlClipboardText, RoundTripsOnTheMainThreadWithCarriageReturnsOnTheClipboard) {
    SetClipboardText("first line\nsecond line");
    char* raw = SDL_GetClipboardText();
    ASSERT_NE(raw, nullptr);
    EXPECT_EQ(std::string(raw), "first line\r\nsecond line");
    SDL_free(raw);
    EXPECT_EQ(GetClipboardText(), "first line\nsecond line");
}

TEST_F(SdlClipboardText, RoundTripsFromASecondThreadThroughTheMainThread) {
    std::atomic<bool> done{false};
    String pasted;
    std::thread other([&] {
        SetClipboardText("from\nanother thread");
        pasted = GetClipboardText();
        done = true;
    });
    // The main thread's frames: each drains the render task queue.
    while (!done) {
        RenderTaskQueue::RunAll();
        std::this_thread::yield();
    }
    other.join();
    EXPECT_EQ(pasted, "from\nanother thread");
    char* raw = SDL_GetClipboardText();
    EXPECT_EQ(std::string(raw ? raw : ""), "from\r\nanother thread");
    SDL_free(raw);
}

}  // namespace
