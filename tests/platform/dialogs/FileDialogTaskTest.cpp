// The dialogs run as tasks of the OpenGL worker: Start returns at once, the
// callback runs on the worker with the dialog's lock held, a cancel calls
// nothing, two starts open two dialogs in turn, the task keeps its dialog
// alive, and a throwing callback leaves the dialog usable. The worker never
// ends, so each case runs in a child process of its own.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "foundation/support/ThreadTestSupport.h"
#include "foundation/threads/Semaphore.h"
#include "foundation/threads/TaskQueue.h"
#include "foundation/threads/WorkerThreads.h"
#include "platform/dialogs/OpenFileDialog.h"
#include "platform/dialogs/SaveFileDialog.h"
#include "platform/support/DialogChoices.h"

namespace {

using platform::FileDialogRequest;
using threadtest::InChildProcess;
using threadtest::kPatienceMilliseconds;
using threadtest::MessagesAfterLastTask;

// Returns once every task posted so far has run.
void WaitForWorker() {
    Semaphore reached(0);
    PostGLTask("Test::Drain", [&] { reached.Release(); });
    ASSERT_TRUE(reached.Wait(kPatienceMilliseconds)) << "the worker never drained";
}

// Whether `call` returns within the patience, run on a thread of its own (a
// call that never returns leaves the child process hanging no longer).
bool ReturnsInTime(std::function<void()> call) {
    auto done = std::async(std::launch::async, std::move(call));
    const bool returned = done.wait_for(std::chrono::milliseconds(kPatienceMilliseconds)) ==
                          std::future_status::ready;
    if (!returned) std::_Exit(3);
    return returned;
}

using Choices = platformtest::DialogChoices;

TEST(FileDialogTask, StartReturnsAtOnceAndTheCallbackRunsOnTheWorkerWithTheLockHeld) {
    InChildProcess([] {
        StartGLTaskThread({});
        Semaphore shown(0), mayClose(0), inCallback(0);
        std::atomic<bool> setterReturned{false};
        bool setterReturnedDuringCallback = true;
        Choices choices;
        auto dialog = std::make_shared<SaveFileDialog>();
        dialog->SetCallback([&](String path) {
            choices.Callback()(path);
            inCallback.Release();
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            setterReturnedDuringCallback = setterReturned;
        });
        platform::UseScriptedFileDialogs({"/work/case1"}, [&](const FileDialogRequest&) {
            shown.Release();
            mayClose.Wait(kPatienceMilliseconds);
        });

        dialog->Start(nullptr);
        // Start did not wait for the dialog, which is open on the worker now.
        ASSERT_TRUE(shown.Wait(kPatienceMilliseconds));
        EXPECT_TRUE(dialog->IsOpen());
        mayClose.Release();
        ASSERT_TRUE(inCallback.Wait(kPatienceMilliseconds));
        dialog->SetTitle("Later");
        setterReturned = true;
        WaitForWorker();

        EXPECT_FALSE(setterReturnedDuringCallback);
        EXPECT_EQ(choices.paths, std::vector<String>{"/work/case1"});
        ASSERT_EQ(choices.threads.size(), 1u);
        EXPECT_NE(choices.threads[0], std::this_thread::get_id());
        EXPECT_FALSE(dialog->IsOpen());
        EXPECT_TRUE(dialog->HasResult());
        const std::vector<std::string> messages = MessagesAfterLastTask(PostGLTask);
        EXPECT_NE(std::find(messages.begin(), messages.end(), "Start: SaveFileDialog::Start"), messages.end());
    });
}

TEST(FileDialogTask, ACancelKeepsTheEarlierResultAndOffersItAgain) {
    InChildProcess([] {
        StartGLTaskThread({});
        Choices choices;
        auto dialog = std::make_shared<OpenFileDialog>(choices.Callback());
        platform::UseScriptedFileDialogs({"/work/case1.draw", std::nullopt});
        dialog->Start(nullptr);
        WaitForWorker();
        dialog->Start(nullptr);
        WaitForWorker();

        EXPECT_EQ(choices.paths, std::vector<String>{"/work/case1.draw"});
        EXPECT_EQ(dialog->GetChosenPath(), "/work/case1.draw");
        EXPECT_FALSE(dialog->HasResult());
        const std::vector<FileDialogRequest> asked = platform::ScriptedFileDialogRequests();
        ASSERT_EQ(asked.size(), 2u);
        EXPECT_EQ(asked[1].proposedName, "/work/case1.draw");
        const std::vector<std::string> messages = MessagesAfterLastTask(PostGLTask);
        EXPECT_EQ(std::count(messages.begin(), messages.end(), "Stop: OpenFileDialog::Start"), 2);
    });
}

TEST(FileDialogTask, StartedTwiceTheDialogOpensTwiceOneAfterTheOther) {
    InChildProcess([] {
        StartGLTaskThread({});
        Choices choices;
        auto dialog = std::make_shared<SaveFileDialog>(choices.Callback());
        std::atomic<int> openAtOnce{0};
        int mostAtOnce = 0;
        platform::UseScriptedFileDialogs({"/work/first", "/work/second"}, [&](const FileDialogRequest&) {
            mostAtOnce = std::max(mostAtOnce, ++openAtOnce);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            --openAtOnce;
        });
        dialog->Start(nullptr);
        dialog->Start(nullptr);
        WaitForWorker();
        EXPECT_EQ(choices.paths, (std::vector<String>{"/work/first", "/work/second"}));
        EXPECT_EQ(mostAtOnce, 1);
    });
}

TEST(FileDialogTask, AnOwnerReplacingItsDialogLeavesTheQueuedOneAlive) {
    InChildProcess([] {
        StartGLTaskThread({});
        Semaphore busy(0), release(0);
        PostGLTask("Test::Busy", [&] {
            busy.Release();
            release.Wait(kPatienceMilliseconds);
        });
        ASSERT_TRUE(busy.Wait(kPatienceMilliseconds));

        Choices choices;
        std::shared_ptr<SaveFileDialog> exportDialog = std::make_shared<SaveFileDialog>(choices.Callback());
        std::weak_ptr<SaveFileDialog> queued = exportDialog;
        platform::UseScriptedFileDialogs({"/work/mesh.stl"});
        exportDialog->Start(nullptr);
        // The owner makes a new dialog for its next request, as the export does.
        exportDialog = std::make_shared<SaveFileDialog>();
        EXPECT_FALSE(queued.expired());
        release.Release();
        WaitForWorker();

        EXPECT_EQ(choices.paths, std::vector<String>{"/work/mesh.stl"});
        // Once its task is done, the dialog goes.
        EXPECT_TRUE(queued.expired());
    });
}

TEST(FileDialogTask, AThrowingCallbackIsLoggedAndLeavesTheDialogClosedAndUnlocked) {
    InChildProcess([] {
        StartGLTaskThread({});
        auto dialog = std::make_shared<SaveFileDialog>([](String) { throw std::runtime_error("no saver"); });
        platform::UseScriptedFileDialogs({"/work/case1"});
        dialog->Start(nullptr);
        const std::vector<std::string> messages = MessagesAfterLastTask(PostGLTask);
        EXPECT_NE(std::find(messages.begin(), messages.end(), "Crashed: SaveFileDialog::Start"), messages.end());
        EXPECT_TRUE(ReturnsInTime([&] { dialog->SetTitle("again"); }));
        EXPECT_FALSE(dialog->IsOpen());
    });
}

TEST(FileDialogTask, ADialogNoSharedPointerOwnsIsNeverPosted) {
    OpenFileDialog dialog;
    EXPECT_THROW(dialog.Start(nullptr), std::bad_weak_ptr);
}

}  // namespace
