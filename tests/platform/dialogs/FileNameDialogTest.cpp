// The open-file and save-file dialog step on scripted dialogs: flags, the
// callback and its thread, what a second run proposes, and the lock.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/dialogs/OpenFileDialog.h"
#include "platform/dialogs/SaveFileDialog.h"
#include "platform/support/DialogChoices.h"
#include "platform/support/ScriptedDialogs.h"
#include "support/GLTestWindow.h"

namespace {

using platform::FileDialogKind;
using platform::FileDialogRequest;
using FileNameDialogRun = platformtest::ScriptedDialogs;

using Choices = platformtest::DialogChoices;

// The worker thread is the sole writer of both lists, and they are read after the join, so they
// need no lock.
TEST_F(FileNameDialogRun, AChoiceReachesTheCallbackOnTheRunningThreadWhileTheDialogIsOpen) {
    Choices choices;
    auto dialog = std::make_shared<OpenFileDialog>(choices.Callback());
    std::vector<bool> openWhileShown;
    platform::UseScriptedFileDialogs({"/data/head.dcm"}, [&](const FileDialogRequest&) {
        openWhileShown.push_back(dialog->IsOpen());
    });
    EXPECT_FALSE(dialog->IsOpen());

    std::thread worker([&] {
        // This replaces the callback given to the constructor. It passes the path on to the
        // recorder and then notes whether the dialog still counts as open.
        dialog->SetCallback([&](String path) {
            choices.Callback()(path);
            openWhileShown.push_back(dialog->IsOpen());
        });
        EXPECT_EQ(dialog->Run(nullptr), 0);
    });
    // The id has to be taken before the join, because a joined thread object no longer has the id
    // of its thread.
    const std::thread::id workerId = worker.get_id();
    worker.join();

    EXPECT_EQ(choices.paths, std::vector<String>{"/data/head.dcm"});
    EXPECT_EQ(choices.threads, std::vector<std::thread::id>{workerId});
    // The first entry comes from the watcher while the dialog is shown, the second from the
    // callback after the choice: the dialog closes only once the callback has returned.
    EXPECT_EQ(openWhileShown, (std::vector<bool>{true, true}));
    EXPECT_FALSE(dialog->IsOpen());
    EXPECT_TRUE(dialog->HasResult());
    EXPECT_EQ(dialog->GetChosenPath(), "/data/head.dcm");
}

TEST_F(FileNameDialogRun, ACancelCallsNothingAndKeepsTheEarlierChoice) {
    Choices choices;
    OpenFileDialog dialog(choices.Callback());
    platform::UseScriptedFileDialogs({"/data/first.stl", std::nullopt});
    dialog.Run(nullptr);
    dialog.Run(nullptr);
    EXPECT_EQ(choices.paths, std::vector<String>{"/data/first.stl"});
    EXPECT_EQ(dialog.GetChosenPath(), "/data/first.stl");
    // HasResult speaks for the latest run alone, whereas the chosen path outlives a cancel. A
    // caller that looks only at the path cannot tell the two runs apart.
    EXPECT_FALSE(dialog.HasResult());
    EXPECT_FALSE(dialog.IsOpen());
}

// The first run has nothing to propose. The second proposes the skull and is cancelled, so the
// third proposes the skull again and gets the jaw. The fourth has no answer left and runs only to
// show that the jaw is proposed.
TEST_F(FileNameDialogRun, EachRunProposesThePreviousChoiceEvenAfterACancel) {
    SaveFileDialog dialog;
    platform::UseScriptedFileDialogs({"/data/skull.stl", std::nullopt, "/data/jaw.stl"});
    dialog.Run(nullptr);
    dialog.Run(nullptr);
    dialog.Run(nullptr);
    dialog.Run(nullptr);
    std::vector<std::string> proposed;
    for (const FileDialogRequest& request : platform::ScriptedFileDialogRequests())
        proposed.push_back(request.proposedName);
    EXPECT_EQ(proposed, (std::vector<std::string>{"", "/data/skull.stl", "/data/skull.stl",
                                                  "/data/jaw.stl"}));
}

TEST_F(FileNameDialogRun, TheDialogIsAskedWithItsKindDefaultsAndSettings) {
    OpenFileDialog open;
    SaveFileDialog save;
    // This run has no settings and no scripted answer. It is cancelled, but its recorded request
    // shows the defaults.
    open.Run(nullptr);
    save.SetTitle("Export STL");
    // The filter contains NULs. Built from a plain C string it would end after "STL File (*.stl)"
    // and lose its pattern.
    const String filter(platformtest::WithNuls("STL File (*.stl)\0*.stl\0\0"));
    save.SetFilter(filter);
    save.SetFolder("Viewer\\Exports\\");
    save.Run(nullptr);

    // Folder and filter reach the request as they were set, with the drive text and backslashes
    // intact. Turning them into host paths and patterns is not part of this step.
    FileDialogRequest defaults;
    defaults.kind = FileDialogKind::Open;
    defaults.filter = "All Files (*.*)";
    defaults.folder = "c:\\";
    FileDialogRequest configured;
    configured.kind = FileDialogKind::Save;
    configured.title = "Export STL";
    configured.filter = filter;
    configured.folder = "Viewer\\Exports\\";
    EXPECT_EQ(platform::ScriptedFileDialogRequests(),
              (std::vector<FileDialogRequest>{defaults, configured}));
}

TEST_F(FileNameDialogRun, ThePathTheBufferCannotHoldFailsTheDialog) {
    Choices choices;
    SaveFileDialog dialog(choices.Callback());
    ASSERT_EQ(dialog.GetCapacity(), 2600u);
    EXPECT_EQ(OpenFileDialog().GetCapacity(), 67600u);
    // One slash and 2599 letters make 2600 characters, exactly the capacity checked above. The
    // second answer has 2601; it must neither reach the callback nor replace the stored path.
    const std::string fits = "/" + std::string(2599, 'a');
    platform::UseScriptedFileDialogs({fits, fits + "b"});
    dialog.Run(nullptr);
    dialog.Run(nullptr);
    EXPECT_EQ(choices.paths, std::vector<String>{fits});
    EXPECT_EQ(dialog.GetChosenPath(), fits);
}

TEST_F(FileNameDialogRun, ASetterFromAnotherThreadWaitsUntilTheDialogHasClosed) {
    SaveFileDialog dialog;
    std::atomic<bool> setterDone{false};
    std::thread setter;
    // This starts as true so that the test fails if the watcher never runs.
    bool doneWhileShown = true;
    bool firstRun = true;
    platform::UseScriptedFileDialogs({}, [&](const FileDialogRequest&) {
        // Only the first run starts a thread. A thread started in the second run would never be
        // joined, and destroying a joinable std::thread ends the program.
        if (!std::exchange(firstRun, false)) return;
        setter = std::thread([&] {
            dialog.SetTitle("Later");
            setterDone = true;
        });
        // The pause gives the setter time to get through if nothing held it back. Joining it here
        // instead would deadlock, since it waits for the run that is waiting for this watcher.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        doneWhileShown = setterDone;
    });
    dialog.Run(nullptr);
    setter.join();
    EXPECT_FALSE(doneWhileShown);
    // The second run shows that the delayed title was not lost but took effect once the first
    // dialog had closed.
    dialog.Run(nullptr);
    EXPECT_EQ(platform::ScriptedFileDialogRequests().back().title, "Later");
}

TEST_F(FileNameDialogRun, TheCallbackMayCallTheSettersOfItsOwnDialog) {
    SaveFileDialog dialog;
    // The callback runs while the dialog's lock is held, so the setter takes that lock a second
    // time on the same thread. A lock that cannot be re-entered would hang here.
    dialog.SetCallback([&](String path) { dialog.SetFolder(path + "\\"); });
    platform::UseScriptedFileDialogs({"/data/out"});
    dialog.Run(nullptr);
    // The queue is empty by now, so this run is cancelled without a callback. Its request carries
    // the folder the callback set.
    dialog.Run(nullptr);
    EXPECT_EQ(platform::ScriptedFileDialogRequests().back().folder, "/data/out\\");
}

TEST_F(FileNameDialogRun, AThrowingCallbackStillClosesTheDialog) {
    OpenFileDialog dialog([](String) { throw std::runtime_error("callback failed"); });
    platform::UseScriptedFileDialogs({"/data/a"});
    // The exception must pass through Run to the caller, and the dialog's state still has to be
    // reset on the way out.
    EXPECT_THROW(dialog.Run(nullptr), std::runtime_error);
    EXPECT_FALSE(dialog.IsOpen());
    // The lock was let go too: a setter returns.
    dialog.SetTitle("again");
}

TEST_F(FileNameDialogRun, AnOwnerWindowIsPassedAsItsWindowSystemId) {
    platform::GLWindow& window = testsupport::TestWindow();
    // An id of 0 stands for no owner, so a window reporting 0 would make the two requests below
    // impossible to tell apart.
    ASSERT_NE(window.NativeId(), 0u);
    OpenFileDialog dialog;
    dialog.Run(&window);
    dialog.Run(nullptr);
    const std::vector<FileDialogRequest> asked = platform::ScriptedFileDialogRequests();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].owner, window.NativeId());
    EXPECT_EQ(asked[1].owner, 0u);
}

}  // namespace
