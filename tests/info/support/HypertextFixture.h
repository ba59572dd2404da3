#pragma once
// The hypertext form in the GUI fixture, with recording hooks in place of
// the document: the uids the form asks the document to select, and every
// page the program announces, laid out by a "TextControl::ProcessText"
// task as the document's row maker does. Tasks run when a test drains the
// render task queue.
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/threads/RenderTaskQueue.h"
#include "gui/layouts/SharedSpacers.h"
#include "gui/support/WidgetFixture.h"
#include "info/hypertext/HTMLForm.h"
#include "info/hypertext/PageRows.h"
#include "info/hypertext/TextControl.h"
#include "info/shared/InfoSlots.h"
#include "volume/elements/Element.h"

namespace hypertexttest {

class HypertextFixture : public widgettest::WidgetFixture {
protected:
    void SetUp() override {
        WidgetFixture::SetUp();
        form = std::make_shared<HTMLForm>("HTMLForm", 110, 10, 640, 470);
        TheHTMLForm.Set(form);
        root->AddChild(form);
        SetInfoHooks(RecordingHooks());
    }
    void TearDown() override {
        RenderTaskQueue::RunAll();
        SetInfoHooks({});
        TheHTMLForm.Set(nullptr);
        Element::ClearHighlights(false);
        WidgetFixture::TearDown();
    }

    InfoHooks RecordingHooks() {
        InfoHooks hooks;
        hooks.setSelectedElement = [this](std::int32_t uid) {
            std::lock_guard hold(lock_);
            selected_.push_back(uid);
        };
        hooks.announceProgramPage = [this](const String& page) {
            {
                std::lock_guard hold(lock_);
                announced_.push_back(page);
            }
            RenderTaskQueue::Post([page] { ProcessPageText(page, PageTextOrigin::Program); },
                                  "TextControl::ProcessText");
        };
        return hooks;
    }

    std::vector<std::int32_t> Selected() {
        std::lock_guard hold(lock_);
        return selected_;
    }
    std::vector<std::string> Announced() {
        std::lock_guard hold(lock_);
        return {announced_.begin(), announced_.end()};
    }

    // The page's rows in order, the shared tiny spacer included.
    std::vector<Control::ControlPtr> Rows() const { return form->textControl->CopyChildren(); }

    // A structure the registry knows by that name.
    static std::int32_t NamedStructure(const char* name) { return Element::CreateCustom(name)->GetUid(); }

    std::shared_ptr<HTMLForm> form;

private:
    std::mutex lock_;
    std::vector<std::int32_t> selected_;
    std::vector<String> announced_;
};

// "kind:text" for each row, "spacer" for the tiny spacer: a page's rows
// as one readable list.
inline std::vector<std::string> Describe(const std::vector<Control::ControlPtr>& rows) {
    std::vector<std::string> out;
    for (const Control::ControlPtr& row : rows) {
        if (row == TinySpacer) {
            out.push_back("spacer");
        } else if (const auto link = std::dynamic_pointer_cast<ElementLink>(row)) {
            out.push_back("link " + std::to_string(link->uid) + ":" + std::string(link->GetText()));
        } else if (const auto web = std::dynamic_pointer_cast<URLLink>(row)) {
            out.push_back("web " + std::string(web->address) + ":" + std::string(web->GetText()));
        } else if (std::dynamic_pointer_cast<TextInfo>(row)) {
            out.push_back("text:" + std::string(row->GetText()));
        } else {
            out.push_back(std::string(row->name));
        }
    }
    return out;
}

}  // namespace hypertexttest
