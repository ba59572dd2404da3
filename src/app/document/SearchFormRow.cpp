/*
 * Builds the tool bar and gives it callbacks into the document. The answers and capture mode look
 * the document up at each call and do nothing without one, whereas the video-overlay flag is tied
 * to the document present when the maker runs.
 */
#include "app/document/SearchFormRow.h"

#include <memory>

#include "app/document/FormMakers.h"
#include "app/document/GLDocument.h"
#include "info/shared/ToolBarSlots.h"
#include "info/toolbar/SearchForm.h"
#include "vr/runtime/VRWrapper.h"

namespace {

// The document lives until the process ends once it made its forms, so the
// video-overlay flag may be bound by address.
ToolBarHooks DocumentToolBarHooks(GLDocument& document) {
    ToolBarHooks hooks;
    hooks.goHomeAnswer = [](int answer) {
        if (const std::shared_ptr<GLDocument> current = GetDocument()) current->OnGoHomeAnswer(answer);
    };
    hooks.quitAnswer = [](int answer) {
        if (const std::shared_ptr<GLDocument> current = GetDocument()) current->OnQuitAnswer(answer);
    };
    hooks.enterCaptureMode = [] {
        if (const std::shared_ptr<GLDocument> current = GetDocument()) current->EnterCaptureMode();
    };
    hooks.isVRRunning = [] { return GetVRWrapper() != nullptr; };
    // This hook refers to the document's own field, so it is the one that needs the document to
    // stay alive.
    hooks.videoOverlay = AtomicField(document.ShowCaptureOverlay);
    return hooks;
}

std::shared_ptr<Control> MakeSearchForm(const String& name, int top, int left, int width, int height) {
    // Without a document the hooks stay as they were, and the tool bar is still made.
    if (const std::shared_ptr<GLDocument> document = GetDocument()) SetToolBarHooks(DocumentToolBarHooks(*document));
    return std::make_shared<SearchForm>(name, top, left, width, height);
}

}  // namespace

void InstallSearchForm() { RegisterFormRowUnlessPresent("SearchForm", {MakeSearchForm, {}, {}}); }
