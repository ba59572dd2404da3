#include "app/document/HTMLFormRow.h"

#include <memory>

#include "app/document/FormMakers.h"
#include "app/document/GLDocument.h"
#include "anatomy/scene/DataSynk.h"
#include "foundation/threads/RenderTaskQueue.h"
#include "info/hypertext/HTMLForm.h"
#include "info/shared/InfoSlots.h"

namespace {

InfoHooks DocumentInfoHooks() {
    InfoHooks hooks;
    hooks.setSelectedElement = [](std::int32_t uid) {
        if (const std::shared_ptr<GLDocument> document = GetDocument()) document->SetSelectedElement(uid);
    };
    hooks.announceProgramPage = [](const String& page) {
        // Every listener hears every page: the form builds it, the headset's
        // text window shows it too (a search's results come from inside a
        // render task).
        if (const std::shared_ptr<GLDocument> document = GetDocument()) {
            document->PageTextReady(page, PageTextOrigin::Program);
            return;
        }
        if (RenderTaskQueue::IsDraining()) ProcessPageText(page, PageTextOrigin::Program);
    };
    hooks.tumorMode = [] {
        InfoHooks::TumorMode mode;
        if (const std::shared_ptr<GLDocument> document = GetDocument()) {
            mode.orientation = document->TumorModeDataOrientation;
            mode.riskUid = document->GlobalRiskUID;
            mode.targetUid = document->TumorModeTargetUID;
        }
        return mode;
    };
    hooks.goToElement = [](std::int32_t uid) {
        if (const std::shared_ptr<DataSynk> synk = TheDataSynk.Get(); synk && synk->GetBodyArea())
            synk->GoToElement(uid);
    };
    hooks.makeElementMenu = [](HierarchyNode* node) { return GLDocument::MakeElementMenu(node); };
    return hooks;
}

// The slots post (a page announced inside a render task is built at once):
// every effect on the form happens on the main thread, and Post (never
// PostOrReplace) keeps every page in the order it came.
void ConnectToDocument(GLDocument& document, const std::shared_ptr<HTMLForm>& form) {
    using Selected = decltype(document.ElementSelected)::slot_type;
    using PageText = decltype(document.PageTextReady)::slot_type;
    document.ElementSelected.connect(Selected([](std::int32_t uid) {
                                         RenderTaskQueue::Post([uid] { NavigateGlobalForm(uid); },
                                                               "HTMLForm::NavigateToURL");
                                     }).track_foreign(std::weak_ptr<HTMLForm>(form)));
    document.PageTextReady.connect(PageText([](const String& text, PageTextOrigin origin) {
                                       // Inside a render task (the navigation's waiting page, a
                                       // search's results) the page is built at once: posted, it
                                       // would land behind a server's reply that the page thread
                                       // posted meanwhile, and hide it.
                                       if (RenderTaskQueue::IsDraining()) {
                                           ProcessPageText(text, origin);
                                           return;
                                       }
                                       RenderTaskQueue::Post([text, origin] { ProcessPageText(text, origin); },
                                                             "TextControl::ProcessText");
                                   }).track_foreign(std::weak_ptr<HTMLForm>(form)));
}

std::shared_ptr<Control> MakeHTMLForm(const String& name, int top, int left, int width, int height) {
    const auto form = std::make_shared<HTMLForm>(name, top, left, width, height);
    if (const std::shared_ptr<GLDocument> document = GetDocument()) {
        SetInfoHooks(DocumentInfoHooks());
        ConnectToDocument(*document, form);
    }
    return form;
}

}  // namespace

void InstallHTMLForm() { RegisterFormRowUnlessPresent("HTMLForm", {MakeHTMLForm, {}, {}}); }
