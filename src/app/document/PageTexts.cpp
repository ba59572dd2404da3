// The document's page texts: selecting a structure asks the relay servers
// for its page, and the page-text thread hands each reply on.
#include <chrono>
#include <memory>

#include "app/document/FormGlobals.h"
#include "app/document/GLDocument.h"
#include "foundation/logging/Log.h"
#include "gui/controls/Control.h"
#include "info/hypertext/TextControl.h"
#include "server/queue/PageMailbox.h"
#include "server/connection/ServerInterface.h"

std::atomic<std::int32_t> SelectedElementUID{0};

namespace {

constexpr auto kPagePollInterval = std::chrono::milliseconds(50);

// The servers mark line breaks with "<br>" or "<BR>" and indent with runs of
// three tabs where the page layout wants one. Each replacement is one pass
// over the text that does not look again at what it put in.
String ConvertPageMarkup(const String& page) {
    return page.ReplaceAll("\t\t\t", "\t").ReplaceAll("<br>", "\n").ReplaceAll("<BR>", "\n");
}

}  // namespace

void GLDocument::SetSelectedElement(std::int32_t uid) {
    // One exchange both compares and keeps the uid, so two threads selecting
    // at once cannot both see the same old value. A page that could not be
    // had is asked for again.
    if (SelectedElementUID.exchange(uid) == uid && !PageBuffer->WasGivenUp(uid)) {
        if (const std::shared_ptr<Control> form = TheHTMLForm.Get()) form->Show(true);
        return;
    }
    // The reply comes later, on a client's thread; the result says only
    // whether a client was reached, which changes nothing here.
    static_cast<void>(ServerInterface::GetText(uid, PageBuffer));
    ElementSelected(uid);
}

bool GLDocument::PageTextPass() {
    const String page = PageBuffer->Take();
    if (!page.empty()) {
        PageTextReady(ConvertPageMarkup(page), PageTextOrigin::Server);
        return true;
    }
    // Every server failed, or none answered in time: the waiting page says
    // so instead of waiting for ever.
    const PageMailbox::GivenUp givenUp = PageBuffer->TakeGivenUp();
    if (givenUp.uid == 0) return false;
    Log("The page of " + String(givenUp.uid) + " could not be had: " + givenUp.reason);
    PageTextReady(UnavailablePageText(givenUp.uid), PageTextOrigin::Program);
    return true;
}

void GLDocument::PageTextLoop() {
    while (PageThreadRunning) {
        // A slot that throws loses its page, not the thread: later pages
        // still arrive.
        try {
            static_cast<void>(PageTextPass());
        } catch (...) {
            Log("Crashed: GLDocument::PageTextLoop");
        }
        std::unique_lock hold(pageThreadLock_);
        pageThreadWake_.wait_for(hold, kPagePollInterval, [this] { return !PageThreadRunning; });
    }
}

void GLDocument::StopPageThread() {
    {
        // Cleared under the lock the thread sleeps with, so the wake below
        // cannot fall between its test of the flag and its wait.
        std::lock_guard hold(pageThreadLock_);
        PageThreadRunning = false;
    }
    pageThreadWake_.notify_all();
    if (pageThread_.joinable()) pageThread_.join();
}
