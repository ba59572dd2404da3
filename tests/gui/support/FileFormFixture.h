#pragma once
// The fixture of the save and load form tests: the widget fixture on a GUI
// of 1000 x 800 units, a stand-in OpenGL worker running the worker's queue
// during the test, scripted file dialogs, and a fresh message box to read
// the forms' reports from. Savers and loaders record the paths they get.
#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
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

// The fixture with the form under test in the document: made at set-up, let
// go once the worker ran what it posted. Each test adds the kinds its form
// registers with AddType.
template <typename FileForm>
class FileFormTest : public FileFormFixture {
protected:
    explicit FileFormTest(const char* formName) : formName_(formName) {}

    void SetUp() override {
        FileFormFixture::SetUp();
        form = std::make_shared<FileForm>(formName_);
        root->AddChild(form);
    }
    void TearDown() override {
        WaitForWorker();
        root->RemoveChild(form);
        form.reset();
        FileFormFixture::TearDown();
    }

    // A kind of that extension whose saver or loader answers `result`.
    virtual void AddType(const char* extension, bool result = true) = 0;
    // A recorder in `calls` that also notes whether the dialog was open.
    std::function<bool(String)> RecordWithDialog(bool result) {
        return calls.Recorder(result, [this] { return form->dialog->IsOpen(); });
    }

    // Presses the button of the shown form with the scripted answer and
    // waits for the dialog's task.
    void Press(Control& button, std::optional<std::string> answer) {
        platform::UseScriptedFileDialogs({answer});
        form->Show(true);
        button.PerformClick();
        WaitForWorker();
    }
    // Presses the button with a dialog held open that will answer `answer`;
    // once it is open, shows and updates the form again. Answers whether the
    // dialog opened.
    bool PressWhileTheDialogIsHeld(Control& button, std::string answer) {
        HoldDialogOpen(std::move(answer));
        form->Show(true);
        button.PerformClick();
        if (!WaitForHeldDialog()) return false;
        form->Show(true);
        form->Update();
        return true;
    }

    // The held dialog answers; once the worker ran its task, the form
    // updates.
    void LetTheHeldDialogAnswer() {
        CloseHeldDialog();
        WaitForWorker();
        form->Update();
    }

    // The kinds of a report case: ".a", ".b", ... each answering its result.
    void AddReportKinds(const ReportCase& c) {
        const char* extensions[] = {".a", ".b"};
        for (std::size_t i = 0; i < c.results.size(); ++i) AddType(extensions[i], c.results[i]);
    }
    void ExpectReport(const char* caption, const ReportCase& c) {
        EXPECT_EQ(MessageCaption(), caption);
        EXPECT_EQ(MessageText(), c.message);
    }
    // A cancelled dialog: no file, no message, the form hidden.
    void ExpectNothingDone() {
        EXPECT_TRUE(calls.Paths().empty());
        EXPECT_FALSE(TheMessageBoxForm->IsShown());
        EXPECT_TRUE(form->IsHidden());
    }
    // Refused before any dialog: the form open and the error shown.
    void ExpectRefusedBeforeTheDialog(const char* caption, const char* text) {
        EXPECT_FALSE(form->IsHidden());
        EXPECT_TRUE(platform::ScriptedFileDialogRequests().empty());
        EXPECT_EQ(MessageCaption(), caption);
        EXPECT_EQ(MessageText(), text);
    }
    // One dialog was asked for, of that kind and title, with the forms'
    // filter: every file.
    static void ExpectOneDialog(platform::FileDialogKind kind, const char* title) {
        const std::vector<platform::FileDialogRequest> asked = platform::ScriptedFileDialogRequests();
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].kind, kind);
        EXPECT_EQ(asked[0].title, title);
        EXPECT_EQ(asked[0].filter, std::string("All Files (*.*)\0*.*\0\0\0", 22));
    }
    // Registering a kind leaves the form hidden and centred in the GUI.
    void ExpectHiddenAndCentred() {
        EXPECT_TRUE(form->IsHidden());
        EXPECT_EQ(form->top, (800 - form->height) / 2);
        EXPECT_EQ(form->left, (1000 - form->width) / 2);
    }

    std::shared_ptr<FileForm> form;

private:
    const char* formName_;
};

}  // namespace filestest
