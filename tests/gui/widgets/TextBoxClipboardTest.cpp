// The text box with SDL's clipboard under Xvfb: keys on the main thread use
// it at once; a cut on another thread is handed to the main thread, which
// meanwhile keeps drawing the box.
#include <gtest/gtest.h>

#include <SDL.h>

#include <atomic>
#include <string>
#include <thread>

#include "foundation/threads/RenderTaskQueue.h"
#include "gui/support/TextBoxFixture.h"
#include "platform/clipboard/Clipboard.h"
#include "support/XClipboardLock.h"

using namespace textboxtest;

namespace {

class TextBoxSdlClipboard : public TextBoxFixture {
protected:
    void SetUp() override {
        TextBoxFixture::SetUp();
        platform::SetClipboardBackend(nullptr);
    }
    static std::string OnTheClipboard() {
        char* raw = SDL_GetClipboardText();
        const std::string text = raw ? raw : "";
        SDL_free(raw);
        return text;
    }

    testsupport::XClipboardLock clipboardLock;
};

}  // namespace

TEST_F(TextBoxSdlClipboard, CopyAndPasteKeysUseTheClipboardOnTheMainThread) {
    const auto box = Make(true);
    box->SetText("one\ntwo");
    box->anchor = 2;
    box->caret = 5;
    EXPECT_TRUE(box->OnKey(kCtrlC));
    EXPECT_EQ(OnTheClipboard(), "e\r\nt") << "with the clipboard's line ends";
    box->caret = 7;
    box->anchor = 7;
    EXPECT_TRUE(box->OnKey(kCtrlV));
    EXPECT_EQ(box->GetText(), "one\ntwoe\nt");
}

TEST_F(TextBoxSdlClipboard, ACutOnAnotherThreadCompletesWhileTheMainThreadDrawsTheBox) {
    const auto box = Make(false);
    box->SetText("keep CUT keep");
    box->anchor = 5;
    box->caret = 8;
    root->AddChild(box);
    Control::SetFocused(box);
    SetClipboardText("before");
    // One frame first: the first draw builds the box's programs and glyphs,
    // which under a sanitizer on a loaded machine can outlast the patience
    // of a handed-over call; later frames are short.
    root->DrawGui();

    std::atomic<bool> done{false};
    std::thread other([&] {
        box->Cut();
        done = true;
    });
    // The main thread's frames: draw the GUI, run the handed-over calls.
    while (!done) {
        root->DrawGui();
        RenderTaskQueue::RunAll();
        std::this_thread::yield();
    }
    other.join();
    EXPECT_EQ(OnTheClipboard(), "CUT");
    EXPECT_EQ(box->GetText(), "keep  keep");
    root->RemoveChild(box);
}
