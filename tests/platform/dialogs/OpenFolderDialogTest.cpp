// The folder dialog: its step, and Start running it on a thread of its own.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <thread>
#include <vector>

#include "foundation/logging/Log.h"
#include "platform/dialogs/OpenFolderDialog.h"
#include "platform/support/ScriptedDialogs.h"
#include "support/ChildProcess.h"
#include "support/LogCapture.h"

namespace {

using platform::FileDialogKind;
using platform::FileDialogRequest;
using OpenFolderDialogRun = platformtest::ScriptedDialogs;

TEST_F(OpenFolderDialogRun, AsksForAFolderWithoutTitleOrOwnerAndKeepsTheChoiceOnCancel) {
    std::vector<String> chosen;
    OpenFolderDialog dialog([&](String path) { chosen.push_back(path); });
    bool openWhileShown = false;
    platform::UseScriptedFileDialogs({"/data/study", std::nullopt},
                                     [&](const FileDialogRequest&) { openWhileShown = dialog.IsOpen(); });
    EXPECT_EQ(dialog.Run(), 0);
    EXPECT_TRUE(openWhileShown);
    EXPECT_EQ(dialog.Run(), 0);
    EXPECT_FALSE(dialog.IsOpen());
    EXPECT_EQ(chosen, std::vector<String>{"/data/study"});
    EXPECT_EQ(dialog.GetChosenPath(), "/data/study");

    FileDialogRequest folder;
    folder.kind = FileDialogKind::Folder;
    EXPECT_EQ(platform::ScriptedFileDialogRequests(), (std::vector<FileDialogRequest>{folder, folder}));
}

TEST(OpenFolderDialogStart, RunsTheDialogOnAThreadOfItsOwnUnderItsTaskNameHoldingTheDialog) {
    testsupport::InChildProcess([] {
        platform::UseScriptedFileDialogs({"/data/series"});
        testsupport::LogCapture log;
        std::promise<std::thread::id> ranOn;
        std::weak_ptr<OpenFolderDialog> watched;
        bool aliveInCallback = false;
        auto dialog = std::make_shared<OpenFolderDialog>([&](String path) {
            aliveInCallback = !watched.expired();
            EXPECT_EQ(path, "/data/series");
            ranOn.set_value(std::this_thread::get_id());
        });
        watched = dialog;
        dialog->Start();
        // The caller lets go at once; the dialog's thread keeps it.
        dialog.reset();
        std::future<std::thread::id> done = ranOn.get_future();
        ASSERT_EQ(done.wait_for(std::chrono::seconds(10)), std::future_status::ready);
        EXPECT_NE(done.get(), std::this_thread::get_id());
        EXPECT_TRUE(aliveInCallback);

        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!log.HasMessage("Stop: OpenFolderDialog::Start") &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_EQ(log.Messages(), (std::vector<std::string>{"Start: OpenFolderDialog::Start",
                                                            "Stop: OpenFolderDialog::Start"}));
        // Once its thread is done, nothing holds the dialog any more.
        while (!watched.expired() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_TRUE(watched.expired());
    });
}

}  // namespace
