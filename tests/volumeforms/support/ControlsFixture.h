#pragma once
// The main controls panel over the input-thread fixture's document: made as
// the document makes it ("OpacityForm", 400 wide), shown, over a scene
// controller with a body area, the camera "MainView", hidden stand-ins of
// the alignment workspace and the volume list, and recording stand-ins of
// the six tool forms in their slots. Clicks go through the real mouse input
// thread. A frame is what the program's frame does to the panel: its update,
// then the render task queue's drain.
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "anatomy/scene/DataSynk.h"
#include "foundation/threads/RenderTaskQueue.h"
#include "gl/view/Camera.h"
#include "gl/view/LiveDrawSettings.h"
#include "gl/window/RemoteSession.h"
#include "gl/window/WindowState.h"
#include "gui/frames/Form.h"
#include "gui/support/InputThreadFixture.h"
#include "gui/widgets/Menu.h"
#include "volume/elements/ElementDrawState.h"
#include "volumeforms/controls/OpacityForm.h"
#include "volumeforms/shared/ToolFormSlots.h"
#include "volumeforms/shared/VolumeFormSlots.h"

namespace controlstest {

// A scene controller whose scene a test may take away.
class ControlsSynk : public DataSynk {
public:
    using DataSynk::ReplaceScene;
};

// What the tool forms were asked to do, from whichever thread asked.
class ToolLog {
public:
    void Add(std::string entry) {
        std::lock_guard hold(lock_);
        entries_.push_back(std::move(entry));
    }
    std::vector<std::string> Entries() const {
        std::lock_guard hold(lock_);
        return entries_;
    }
    void Clear() {
        std::lock_guard hold(lock_);
        entries_.clear();
    }

private:
    mutable std::mutex lock_;
    std::vector<std::string> entries_;
};

// A tool form that writes every show and hide into a shared log.
class RecordingForm : public Form {
public:
    RecordingForm(String name, std::shared_ptr<ToolLog> log)
        : Form(std::move(name), 100, 100, 200, 100, false), log_(std::move(log)) {}
    void Show(bool bringToFront) override {
        log_->Add("show " + std::string(name.c_str()));
        Form::Show(bringToFront);
    }
    void Hide() override {
        log_->Add("hide " + std::string(name.c_str()));
        Form::Hide();
    }

private:
    std::shared_ptr<ToolLog> log_;
};

class ControlsFixture : public widgettest::InputThreadFixture {
protected:
    void SetUp() override {
        InputThreadFixture::SetUp();
        wasFullScreen = GL::FullScreen;
        GL::FullScreen = false;
        elementdrawing::SetWireframe(false);
        synk = std::make_shared<ControlsSynk>();
        TheDataSynk.Set(synk);
        // After the controller, which turns the axial view off.
        CurrentSettings.Set(CurrentDrawSettings());
        std::shared_ptr<Camera>& main = Camera::FindOrInsert("MainView");
        savedMainView = main;
        main = std::make_shared<Camera>();
        keyAlign = std::make_shared<Form>("KeyAlignForm", 10, 10, 300, 300, false);
        volumeList = std::make_shared<Form>("VolumeForm", 10, 10, 300, 300, false);
        ActiveKeyAlignForm.Set(keyAlign);
        TheVolumeListForm.Set(volumeList);
        for (std::size_t i = 0; i < ToolSlots().size(); ++i) {
            tools[i] = std::make_shared<RecordingForm>(ToolNames()[i], log);
            ToolSlots()[i]->Set(tools[i]);
            doc->AddChild(tools[i]);
        }
        form = MakeForm();
        // What the controller's making posted.
        RenderTaskQueue::RunAll();
    }
    void TearDown() override {
        InputThreadFixture::TearDown();
        RenderTaskQueue::RunAll();
        for (ControlSlot* slot : ToolSlots()) slot->Set(nullptr);
        ActiveKeyAlignForm.Set(nullptr);
        TheVolumeListForm.Set(nullptr);
        TheDataSynk.Set(nullptr);
        Camera::FindOrInsert("MainView") = savedMainView;
        form.reset();
        synk.reset();
        SetEmulateThinClient(false);
        GL::FullScreen = wasFullScreen;
        CurrentSettings.Set(CurrentDrawSettings());
        elementdrawing::SetWireframe(false);
    }

    std::shared_ptr<OpacityForm> MakeForm() {
        if (form) doc->RemoveChild(form);
        auto made = std::make_shared<OpacityForm>("OpacityForm", 505, 380, 400, 100);
        doc->AddChild(made);
        made->SetHidden(false);
        return made;
    }

    // The panel's update, then the drain, as one frame of the program.
    void Frame() {
        form->Update();
        RenderTaskQueue::RunAll();
    }

    static std::vector<ControlSlot*> ToolSlots() {
        return {&TheDrawToolsForm,    &TheAreaOfInterestForm, &TheDrillForm,
                &TheProximityForm,    &TheDisplacementForm,   &TheSmudgeForm};
    }
    static std::vector<const char*> ToolNames() {
        return {"DrawToolsForm", "AreaOfInterestForm", "DrillForm", "ProximityForm", "DisplacementForm", "SmudgeForm"};
    }

    // A control's top-left corner in window pixels (one GUI unit each).
    std::pair<int, int> WindowCorner(const Control::ControlPtr& control) {
        Control::Chain chain;
        Control::GetAncestors(doc, control, chain);
        EXPECT_FALSE(chain.empty()) << control->name << " is in the document";
        int x = 0, y = 0;
        for (const Control::ControlPtr& c : chain)
            if (c != doc) x += c->left, y += c->top;
        return {x, y};
    }
    void ClickOn(const Control::ControlPtr& control) {
        const auto [x, y] = WindowCorner(control);
        ClickAt(x + control->width / 2, y + control->height / 2);
    }
    // Clicks an entry of the open menu, which lies over the document.
    void ClickOnMenuEntry(const std::shared_ptr<Menu>& menu, const Control::ControlPtr& entry) {
        const int x = menu->left + menu->items->left + entry->left, y = menu->top + menu->items->top + entry->top;
        ClickAt(x + entry->width / 2, y + entry->height / 2);
    }
    void RightClickOn(const Control::ControlPtr& control) {
        const auto [x, y] = WindowCorner(control);
        RightClickAt(x + control->width / 2, y + control->height / 2);
    }

    static CurrentDrawSettings Settings() { return CurrentSettings.Copy(); }

    bool wasFullScreen = true;
    std::shared_ptr<Camera> savedMainView;
    std::shared_ptr<ControlsSynk> synk;
    std::shared_ptr<Form> keyAlign;
    std::shared_ptr<Form> volumeList;
    std::shared_ptr<ToolLog> log = std::make_shared<ToolLog>();
    std::shared_ptr<RecordingForm> tools[6];
    std::shared_ptr<OpacityForm> form;
};

}  // namespace controlstest
