// Where dialog answers come from: a script in tests (set in the test program
// or through the environment), a dialog program otherwise, and cancel for
// every dialog when the host has none.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/dialogs/FileDialogs.h"
#include "platform/support/ScriptedDialogs.h"
#include "support/ChildProcess.h"
#include "support/LogCapture.h"

namespace {

using platform::FileDialogKind;
using platform::FileDialogRequest;
using platform::ShowFileDialog;
using ScriptedFileDialogs = platformtest::ScriptedDialogs;

// The last test compares the log with this text word for word, so a change to the message has to
// be made here too.
constexpr const char* kNoProgramLine =
    "No file dialog program (zenity or kdialog) is installed: file dialogs count as cancelled";

TEST_F(ScriptedFileDialogs, AnswerInOrderRecordTheRequestsAndCancelOnceTheQueueIsEmpty) {
    // An empty optional in the script is a cancel in its place in the queue; it does not end the
    // script. The fourth dialog below finds the queue used up and is cancelled as well, yet its
    // request is still recorded.
    platform::UseScriptedFileDialogs({"/data/a.stl", std::nullopt, "/data/b"});
    FileDialogRequest open;
    open.title = "Open";
    FileDialogRequest folder;
    folder.kind = FileDialogKind::Folder;
    EXPECT_EQ(ShowFileDialog(open), "/data/a.stl");
    EXPECT_EQ(ShowFileDialog(open), std::nullopt);
    EXPECT_EQ(ShowFileDialog(folder), "/data/b");
    EXPECT_EQ(ShowFileDialog(folder), std::nullopt);
    EXPECT_EQ(platform::ScriptedFileDialogRequests(),
              (std::vector<FileDialogRequest>{open, open, folder, folder}));
}

TEST_F(ScriptedFileDialogs, TheWatcherSeesEachRequestWhileTheDialogIsShown) {
    std::vector<std::string> seen;
    // There is one answer for two dialogs, so the second call shows that the watcher also runs for
    // a dialog that is cancelled because no answer is left.
    platform::UseScriptedFileDialogs({"/x"}, [&](const FileDialogRequest& request) {
        seen.push_back(request.title);
    });
    FileDialogRequest request;
    request.title = "first";
    ShowFileDialog(request);
    request.title = "second";
    ShowFileDialog(request);
    EXPECT_EQ(seen, (std::vector<std::string>{"first", "second"}));
}

// The variable is read once per process, so the test needs a child process in which no dialog has
// been shown yet.
TEST(DialogAnswersVariable, GivesAStartedProgramItsAnswersOnePerLine) {
    testsupport::InChildProcess([] {
        // Read at the first dialog of the process.
        setenv(platform::kScriptedDialogAnswersVariable, "/data/one.stl\n\n/data/three", 1);
        FileDialogRequest request;
        EXPECT_EQ(ShowFileDialog(request), "/data/one.stl");
        // The empty line between the two line feeds is an answer of its own and means cancel. The
        // text thus splits into three answers: a path, a cancel and a path.
        EXPECT_EQ(ShowFileDialog(request), std::nullopt);
        EXPECT_EQ(ShowFileDialog(request), "/data/three");
        // The script has run out after three answers, so this one is a cancel too, and it still
        // counts among the four recorded requests.
        EXPECT_EQ(ShowFileDialog(request), std::nullopt);
        EXPECT_EQ(platform::ScriptedFileDialogRequests().size(), 4u);
    });
}

TEST(SystemFileDialogs, WithoutADialogProgramEveryDialogIsCancelledAfterOneLogLine) {
    // PATH and the source of the answers are changed for the whole process, which is why this runs
    // in a child.
    testsupport::InChildProcess([] {
        // A PATH with neither zenity nor kdialog on it.
        std::filesystem::create_directory("empty-bin");
        setenv("PATH", (std::filesystem::current_path() / "empty-bin").c_str(), 1);
        platform::UseSystemFileDialogs();
        testsupport::LogCapture log;
        FileDialogRequest request;
        EXPECT_EQ(ShowFileDialog(request), std::nullopt);
        request.kind = FileDialogKind::Save;
        EXPECT_EQ(ShowFileDialog(request), std::nullopt);
        request.kind = FileDialogKind::Folder;
        EXPECT_EQ(ShowFileDialog(request), std::nullopt);
        // Comparing the complete list shows that three cancelled dialogs, one of each kind, leave
        // the line once and log nothing else.
        EXPECT_EQ(log.Messages(), std::vector<std::string>{kNoProgramLine});
    });
}

}  // namespace
