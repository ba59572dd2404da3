#pragma once
// A document with the forms its frame and handlers look at, each a plain
// control in its slot, and a scene controller that records which of its
// handlers ran and whether it was updated and drawn. The scene controller
// holds a body area only when asked (WithBodyArea). Every slot is emptied
// again afterwards.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "anatomy/scene/BodyArea.h"
#include "anatomy/scene/DataSynk.h"
#include "app/document/FormGlobals.h"
#include "app/document/FormSlots.h"
#include "app/document/GLDocument.h"
#include "gui/support/RecordingMouseHandlers.h"
#include "gui/support/WidgetFixture.h"
#include "import/server/StoreSCP.h"
#include "volume/elements/Element.h"

namespace documenttest {

class RecordingSynk : public guitest::RecordingMouseHandlers<DataSynk> {
public:
    void OnUpdate() override { ++updates; }
    // With a recorder set, a load only records what it was asked.
    void LoadBodyArea(std::int32_t n, std::int32_t risk, std::int32_t orientation) override {
        if (recordLoad)
            recordLoad(n, risk, orientation);
        else
            DataSynk::LoadBodyArea(n, risk, orientation);
    }
    void OnDraw() override {
        ++draws;
        if (draw) draw();
    }

    std::vector<std::string> Calls() {
        std::lock_guard hold(lock_);
        return calls_;
    }

    // Set to mark every event it receives consumed.
    bool consume = false;
    int updates = 0;
    int draws = 0;
    std::function<void()> draw;
    std::function<void(std::int32_t, std::int32_t, std::int32_t)> recordLoad;

private:
    void Record(const char* what, MouseEventArgs& e) override {
        std::lock_guard hold(lock_);
        calls_.push_back(what);
        if (consume) e.consumed = true;
    }

    std::mutex lock_;
    std::vector<std::string> calls_;
};

class DocumentScene : public widgettest::WidgetFixture {
protected:
    void SetUp() override {
        WidgetFixture::SetUp();
        CurrentBodyAreaNumber = 0;
        // The selected structure is the process's: a new document starts
        // with none, so selecting one always reaches ElementSelected.
        SelectedElementUID = 0;
        document = std::make_shared<GLDocument>();
        PrimaryDocument = document;
        SetLockedDocument(document);
        keyAlign = AddForm(TheKeyAlignForm, "KeyAlignForm", true);
        volume = AddForm(TheVolumeForm, "VolumeForm", true);
        Element::ClearHighlights(false);
    }

    void TearDown() override {
        EmptyFormSlots();
        SelectedElementUID = 0;
        CurrentBodyAreaNumber = 0;
        Element::ClearHighlights(false);
        if (document) {
            document->StoreServer->Stop();
            document->StopCapturePolling();
        }
        SetLockedDocument(nullptr);
        PrimaryDocument.reset();
        document.reset();
        WidgetFixture::TearDown();
    }

    // A plain form in its slot and among the document's children.
    std::shared_ptr<Control> AddForm(ControlSlot& slot, const char* name, bool hidden, int top = 0, int left = 0,
                                     int width = 100, int height = 100) {
        auto form = std::make_shared<Control>(name, top, left, width, height);
        form->hidden = hidden;
        slot.Set(form);
        document->AddChild(form);
        return form;
    }

    // The recording scene controller, in the slot; with its first body
    // area (made on this thread, which has the render context) or, when
    // asked, without one as after the return home.
    std::shared_ptr<RecordingSynk> AddSynk(bool withBodyArea) {
        synk = std::make_shared<RecordingSynk>();
        if (!withBodyArea) {
            synk->ChangeBodyArea(-1);
            CurrentBodyAreaNumber = 0;
        }
        TheDataSynk.Set(synk);
        document->backgroundControl.Set(synk);
        return synk;
    }

    std::shared_ptr<GLDocument> document;
    std::shared_ptr<Control> keyAlign;
    std::shared_ptr<Control> volume;
    std::shared_ptr<RecordingSynk> synk;
};

}  // namespace documenttest
