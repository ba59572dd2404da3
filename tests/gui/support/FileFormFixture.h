#pragma once
// The fixture of the save and load form tests: the widget fixture on a GUI
// of 1000 x 800 units, a stand-in OpenGL worker running the worker's queue
// during the test, scripted file dialogs, and a fresh message box to read
// the forms' reports from. Savers and loaders record the paths they get.
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "foundation/threads/Semaphore.h"
#include "foundation/threads/TaskQueue.h"
#include "foundation/threads/WorkerThreads.h"
#include "gl/view/Viewport.h"
#include "gui/forms/MessageBoxForm.h"
#include "gui/support/WidgetFixture.h"
#include "platform/dialogs/FileDialogs.h"

namespace filestest {

// Calls to the savers or loaders of a test: each path, and whether the
// call ran on the OpenGL worker while the dialog was still open.
class FileCalls {
public:
    // A callable that records its path and answers `result`.
    std::function<bool(String)> Recorder(bool result, std::function<bool()> dialogOpen = {}) {
        return [this, result, dialogOpen](String path) {
            std::lock_guard lock(lock_);
            paths_.push_back(path);
            if (dialogOpen) openDuringCall_.push_back(dialogOpen());
            threads_.push_back(std::this_thread::get_id());
            return result;
        };
    }
    std::vector<std::string> Paths() {
        std::lock_guard lock(lock_);
        return paths_;
    }
    std::vector<bool> OpenDuringCall() {
        std::lock_guard lock(lock_);
        return openDuringCall_;
    }
    std::vector<std::thread::id> Threads() {
        std::lock_guard lock(lock_);
        return threads_;
    }

private:
    std::mutex lock_;
    std::vector<std::string> paths_;
    std::vector<bool> openDuringCall_;
    std::vector<std::thread::id> threads_;
};

// A row of a table of reports: one kind per result, ".a", ".b", ..., each
// answering its result, and the message the form then shows.
struct ReportCase {
    const char* name;
    std::vector<bool> results;
    const char* message;
};

inline void PrintTo(const ReportCase& c, std::ostream* os) { *os << c.name; }

class FileFormFixture : public widgettest::WidgetFixture {
protected:
    void SetUp() override {
        WidgetFixture::SetUp();
        worker_ = std::thread([] {
            for (;;) {
                NamedTask task = GLTaskQueue().Take();
                if (task.name == kStopWorker) return;
                // As the OpenGL worker's task boundary: a throwing body
                // ends its task, not the thread.
                try {
                    task.body();
                } catch (...) {
                }
            }
        });
        GL::ResizeWindow(1000, 800);
        root->SetBounds(0, 0, 1000, 800);
        platform::UseScriptedFileDialogs();
        savedMessageBox_ = TheMessageBoxForm;
        TheMessageBoxForm = std::make_shared<MessageBoxForm>();
    }
    void TearDown() override {
        WaitForWorker();
        platform::UseScriptedFileDialogs();
        TheMessageBoxForm = savedMessageBox_;
        platform::GLWindow& window = testsupport::TestWindow();
        GL::ResizeWindow(window.Width(), window.Height());
        WidgetFixture::TearDown();
        PostGLTask(kStopWorker, [] {});
        worker_.join();
    }

    // Returns once every task posted to the OpenGL worker so far has run.
    static void WaitForWorker() {
        Semaphore reached(0);
        PostGLTask("Test::Drain", [&] { reached.Release(); });
        ASSERT_TRUE(reached.Wait(30000)) << "the OpenGL worker never drained";
    }

    static std::string MessageCaption() { return TheMessageBoxForm->IsShown() ? TheMessageBoxForm->GetTitle() : ""; }
    static std::string MessageText() { return TheMessageBoxForm->IsShown() ? TheMessageBoxForm->GetMessage() : ""; }

    // Scripts one dialog answering `answer` that stays open until
    // CloseHeldDialog(); WaitForHeldDialog() returns once it is open.
    void HoldDialogOpen(std::string answer) {
        platform::UseScriptedFileDialogs({answer}, [this](const platform::FileDialogRequest&) {
            heldDialogShown_.Release();
            heldDialogMayClose_.Wait(30000);
        });
    }
    bool WaitForHeldDialog() { return heldDialogShown_.Wait(30000); }
    void CloseHeldDialog() { heldDialogMayClose_.Release(); }

    FileCalls calls;

private:
    static constexpr const char* kStopWorker = "FileFormFixture::StopWorker";
    // Runs the OpenGL worker's queue for this test only: the program's
    // worker never ends, and would take the tasks of later tests of the
    // process that run the queue themselves.
    std::thread worker_;
    std::shared_ptr<MessageBoxForm> savedMessageBox_;
    Semaphore heldDialogShown_{0};
    Semaphore heldDialogMayClose_{0};
};

}  // namespace filestest
