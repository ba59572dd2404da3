#pragma once
// The fixture every scene tool form's test stands on: a GUI document of
// 1000 x 800 units, a scene controller with an empty volume set, a message
// box of the test's own, and the OpenGL worker's queue run by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "anatomy/scene/DataSynk.h"
#include "foundation/threads/RenderTaskQueue.h"
#include "foundation/threads/TaskQueue.h"
#include "gl/window/WindowState.h"
#include "gui/forms/MessageBoxForm.h"
#include "gui/support/WidgetFixture.h"
#include "support/WorkingDirectoryScope.h"
#include "volume/set/VolumeTexture.h"

namespace tooltest {

class SceneSynk : public DataSynk {
public:
    using DataSynk::ReplaceScene;
};

class ToolSceneFixture : public widgettest::WidgetFixture {
protected:
    void SetUp() override {
        WidgetFixture::SetUp();
        GL::ResizeWindow(1000, 800);
        root->SetBounds(0, 0, 1000, 800);
        SetLockedDocument(root);
        savedBox_ = TheMessageBoxForm;
        TheMessageBoxForm = std::make_shared<MessageBoxForm>("MessageBox", 100, 100, 300, 200);
        synk = std::make_shared<SceneSynk>();
        volumes = std::make_shared<VolumeTexture>();
        synk->ReplaceScene(nullptr, volumes);
        TheDataSynk.Set(synk);
    }
    // The tool's tasks still queued run without a scene controller.
    void TearDown() override {
        DrainWorker();
        TheDataSynk.Set(nullptr);
        RenderTaskQueue::RunAll();
        ClearScene();
        TheMessageBoxForm = savedBox_;
        root->ClearChildren();
        platform::GLWindow& window = testsupport::TestWindow();
        GL::ResizeWindow(window.Width(), window.Height());
        WidgetFixture::TearDown();
    }
    // What a test put into the scene beyond the controller, let go once the
    // queues ran.
    virtual void ClearScene() {}

    // The one task queued for the OpenGL worker, run here.
    static void RunWorkerTask(const char* name) {
        NamedTask task = GLTaskQueue().Take();
        ASSERT_EQ(task.name, name);
        task.body();
    }
    // Runs every task queued for the worker and returns their names.
    static std::vector<String> DrainWorker() {
        PostGLTask("Sentinel", [] {});
        std::vector<String> names;
        for (NamedTask task = GLTaskQueue().Take(); task.name != "Sentinel"; task = GLTaskQueue().Take()) {
            names.push_back(task.name);
            task.body();
        }
        return names;
    }
    // How many tasks of that name wait in the render task queue.
    static std::size_t Waiting(const char* name) {
        const std::vector<String> names = RenderTaskQueue::WaitingNames();
        return std::size_t(std::count(names.begin(), names.end(), String(name)));
    }

    testsupport::WorkingDirectoryScope scope;
    std::shared_ptr<SceneSynk> synk;
    std::shared_ptr<VolumeTexture> volumes;

private:
    std::shared_ptr<MessageBoxForm> savedBox_;
};

}  // namespace tooltest
