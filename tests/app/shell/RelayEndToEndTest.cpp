// The relay road as a user meets it: the program started with a relay
// server on this machine (velkora-test-relay, listed in "Viewer.ini" on the
// port of "Port.cfg") asks it for the page of the structure Ctrl+clicked in
// the axial view, and the hypertext form shows the server's page (a line and
// three rules) in place of the waiting page. Runs on an X server of its own, like the other tests
// that click through the X server. A drawing saved with the drawing form is
// copied to the relay server, byte for byte, under "Viewer\Vumo\SaveFiles";
// one saved again while the server was down is not replaced by the server's
// older copy when it is loaded after the server came back.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "app/shell/RunningProgram.h"
#include "support/FileText.h"
#include "support/LogCapture.h"
#include "support/LoopbackPort.h"
#include "support/ProgramLauncher.h"
#include "support/PythonTool.h"

namespace {

namespace fs = std::filesystem;
using apptest::Picture;
using apptest::RunningProgram;

const std::string kPageForm = "Doc.HTMLForm";
// The brain's cut on the first slice, left of the midline; window pixels.
constexpr int kBrainX = 560, kBrainY = 680;

// Bands of rows of the rectangle that are white over at least half its
// width: the page's rules, one band each.
int WhiteBands(const Picture& picture, const testsupport::ControlRectangle& r) {
    int bands = 0;
    bool inBand = false;
    for (int y = r.top; y < r.top + r.height; ++y) {
        int white = 0;
        for (int x = r.left; x < r.left + r.width; ++x) {
            const testsupport::Rgba p = picture.At(x, y);
            if (p.r > 180 && p.g > 180 && p.b > 180) ++white;
        }
        const bool rule = white > r.width / 2;
        if (rule && !inBand) ++bands;
        inBand = rule;
    }
    return bands;
}

bool WaitForFile(const fs::path& path) {
    const auto deadline = testsupport::DeadlineAfter(std::chrono::seconds(60));
    while (std::chrono::steady_clock::now() < deadline) {
        std::error_code error;
        if (fs::exists(path, error) && fs::file_size(path, error) > 0) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return false;
}

// The relay server on its own port, its received texts in a file.
class TestRelay {
public:
    // With a port, on that port and over the store an earlier relay of the
    // same name left (a restarted server).
    explicit TestRelay(const std::string& name, bool silent = false, int port = 0)
        : folder_(fs::current_path() / (name + "-relay")), store_(folder_ / "store"),
          port_(port ? port : testsupport::FreeLoopbackPort()) {
        if (!port) fs::remove_all(folder_);
        fs::create_directories(store_);
        fs::remove(folder_ / "texts.txt");
        testsupport::ProgramStart start;
        start.program = VELKORA_TEST_RELAY;
        start.startFolder = folder_;
        start.runtimeFolder = folder_ / "runtime";
        start.arguments = {"--port", std::to_string(port_), "--folder", store_.string(), "--page",
                           "Relay page for the brain<br><HR><br><HR><br><HR>"};
        if (silent) start.arguments.push_back("--silent");
        start.standardOutput = folder_ / "texts.txt";
        start.errorOutput = folder_ / "stderr.txt";
        pid_ = testsupport::StartProgram(start);
    }
    ~TestRelay() {
        if (pid_ > 0) testsupport::AskToQuit(pid_);
    }
    bool WaitForText(const std::string& text, std::chrono::seconds patience) const {
        const auto end = std::chrono::steady_clock::now() + patience;
        while (std::chrono::steady_clock::now() < end) {
            if (Texts().find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    std::string Texts() const { return testsupport::ReadFileText(folder_ / "texts.txt"); }
    int Port() const { return port_; }
    const fs::path& Store() const { return store_; }
    // Lists the relay in the program's "Viewer.ini" and its port in the
    // start folder's "Port.cfg".
    RunningProgram::Preparation Listing() const {
        return [port = port_](const fs::path& folder, const fs::path& startFolder) {
            std::ofstream(startFolder / "Port.cfg", std::ios::binary)
                << "<ConnectionPort Value=\"" << port << "\"/>\n<ShouldUpdate Value=\"0\"/>\n";
            fs::create_directories(folder / "Viewer");
            std::ofstream(folder / "Viewer" / "Viewer.ini", std::ios::binary) << "1\n127.0.0.1\n";
        };
    }

private:
    fs::path folder_;
    fs::path store_;
    int port_;
    pid_t pid_ = 0;
};

}  // namespace

TEST(RelayEndToEnd, ACtrlClickedStructureShowsTheRelayServersPage) {
    TestRelay relay("relay-page");
    ASSERT_TRUE(relay.WaitForText("Listening on", std::chrono::seconds(10))) << relay.Texts();
    RunningProgram program("relay-page", {}, std::nullopt, fs::path(VELKORA_PHANTOM_DEFAULT_DIR),
                           apptest::kProgramConfig, relay.Listing());
    apptest::StartHeadAndNeckTumourOnTheLeft(program);
    if (::testing::Test::HasFatalFailure()) return;
    ASSERT_TRUE(relay.WaitForText("Fall in: ", std::chrono::seconds(30))) << relay.Texts();
    std::this_thread::sleep_for(testsupport::Stretched(std::chrono::seconds(3)));

    program.MoveTo(kBrainX, kBrainY);
    program.MoveTo(kBrainX + 2, kBrainY + 1);
    std::this_thread::sleep_for(testsupport::Stretched(std::chrono::seconds(1)));
    program.ClickHolding("ctrl", kBrainX + 2, kBrainY + 1);
    ASSERT_TRUE(program.WaitFor("Object Clicked - URL=", std::chrono::seconds(30))) << program.LogTail();
    ASSERT_TRUE(program.WaitForControl(kPageForm)) << program.LogTail();
    const std::string log = program.Log();
    const std::size_t at = log.find("Object Clicked - URL=");
    ASSERT_NE(at, std::string::npos);
    const std::string uid = log.substr(at + 21, log.find_first_not_of("-0123456789", at + 21) - at - 21);
    ASSERT_TRUE(relay.WaitForText("Sending UID: " + uid, std::chrono::seconds(30))) << relay.Texts();

    // The page arrives on the page-text thread and is laid out after it.
    std::this_thread::sleep_for(testsupport::Stretched(std::chrono::seconds(3)));
    program.MoveTo(1800, 100);
    std::this_thread::sleep_for(testsupport::Stretched(std::chrono::seconds(1)));
    const std::optional<Picture> shot = apptest::TakeScreenshot(program);
    ASSERT_TRUE(shot) << program.LogTail();
    apptest::SavePng("end-to-end-relay-page.png", shot->width, shot->height, shot->pixels);
    const std::optional<testsupport::ControlRectangle> form = program.Rectangle(kPageForm);
    ASSERT_TRUE(form);
    // The waiting page has one rule; the server's page has three.
    EXPECT_GE(WhiteBands(*shot, *form), 3) << "the server's three rules";
}

// Draws a stroke on the chest's axial view and saves it with the drawing
// form under `saved` + ".draw" (the scripted dialog's answer). The later
// strokes of a drawing go lower on the view.
void DrawAndSave(RunningProgram& program, int stroke = 0) {
    const std::string panel = "Doc.OpacityForm";
    const std::string draw = "Doc.DrawToolsForm";
    if (stroke == 0) {
        ASSERT_TRUE(program.WaitForControl(panel + ".ButtonDraw")) << program.LogTail();
        apptest::RevealControlsPanel(program);
        ASSERT_TRUE(apptest::ClickUntilShown(program, panel + ".ButtonDraw", draw + ".ButtonEnable"))
            << program.LogTail();
    }
    program.DragWith(1, 560, 420 + 60 * stroke, 800, 520 + 60 * stroke);
    std::this_thread::sleep_for(testsupport::Stretched(std::chrono::seconds(1)));
    ASSERT_TRUE(program.Click(draw + ".SaveDrawFileButton")) << program.LogTail();
    ASSERT_TRUE(program.WaitForControl("Doc.SaveForm.ButtonSave")) << program.LogTail();
    ASSERT_TRUE(program.Click("Doc.SaveForm.ButtonSave")) << program.LogTail();
}

TEST(RelayEndToEnd, ASavedDrawingIsCopiedToTheRelayServer) {
    TestRelay relay("relay-save");
    ASSERT_TRUE(relay.WaitForText("Listening on", std::chrono::seconds(10))) << relay.Texts();
    const fs::path saved = fs::current_path() / "relay-save-drawings" / "chest-drawing";
    fs::remove_all(saved.parent_path());
    fs::create_directories(saved.parent_path());
    RunningProgram program("relay-save", {"VELKORA_FILE_DIALOG_ANSWERS=" + saved.string()}, std::nullopt,
                           fs::path(VELKORA_PHANTOM_DEFAULT_DIR), apptest::kProgramConfig, relay.Listing());
    apptest::StartChest(program);
    if (::testing::Test::HasFatalFailure()) return;
    ASSERT_TRUE(relay.WaitForText("Fall in: ", std::chrono::seconds(30))) << relay.Texts();
    DrawAndSave(program);
    if (::testing::Test::HasFatalFailure()) return;
    const fs::path file = saved.string() + ".draw";
    ASSERT_TRUE(WaitForFile(file)) << program.LogTail();

    const fs::path copy = relay.Store() / "Viewer" / "Vumo" / "SaveFiles" / "chest-drawing.draw";
    ASSERT_TRUE(WaitForFile(copy)) << relay.Texts();
    EXPECT_EQ(testsupport::ReadFileText(copy), testsupport::ReadFileText(file)) << "byte for byte";
    EXPECT_NE(relay.Texts().find("Sending File: " + file.string()), std::string::npos) << relay.Texts();
}

TEST(RelayEndToEnd, TheToolBarAnswersWhileASilentServerKeepsASaveWaiting) {
    TestRelay relay("relay-silent", true);
    ASSERT_TRUE(relay.WaitForText("Listening on", std::chrono::seconds(10))) << relay.Texts();
    const fs::path saved = fs::current_path() / "relay-silent-drawings" / "chest-drawing";
    fs::remove_all(saved.parent_path());
    fs::create_directories(saved.parent_path());
    RunningProgram program("relay-silent", {"VELKORA_FILE_DIALOG_ANSWERS=" + saved.string()}, std::nullopt,
                           fs::path(VELKORA_PHANTOM_DEFAULT_DIR), apptest::kProgramConfig, relay.Listing());
    apptest::StartChest(program);
    if (::testing::Test::HasFatalFailure()) return;
    ASSERT_TRUE(relay.WaitForText("Fall in: ", std::chrono::seconds(30))) << relay.Texts();
    DrawAndSave(program);
    if (::testing::Test::HasFatalFailure()) return;
    // The copy to the server now waits (up to 10 s) for an answer that
    // never comes.
    ASSERT_TRUE(relay.WaitForText("Sending File: ", std::chrono::seconds(30))) << relay.Texts();
    const auto asked = std::chrono::steady_clock::now();
    apptest::ReachToolBar(program);
    ASSERT_TRUE(program.Click("Doc.SearchForm.VolumesButton")) << program.LogTail();
    ASSERT_TRUE(program.WaitForControl("Doc.VolumeForm")) << program.LogTail();
    EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(10))
        << "the tool bar answered while the save still waited";
    EXPECT_TRUE(WaitForFile(saved.string() + ".draw")) << "the drawing itself is saved";
}

// The drawing's pieces (strokes) by the independent reader.
int PiecesInFile(const fs::path& file) {
    const testsupport::ToolRun run = testsupport::RunPythonTool("draw_file.py", "read '" + file.string() + "'");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    int pieces = 0;
    for (std::size_t at = run.output.find("  Piece Count="); at != std::string::npos;
         at = run.output.find("  Piece Count=", at + 1))
        ++pieces;
    return pieces;
}

// Waits for the `count`th message of a save of `file` and closes it.
void ConfirmSaved(RunningProgram& program, const fs::path& file, int count = 1) {
    const std::string line = "MESSAGE = Your work was saved successfully. (" + file.string();
    const auto deadline = testsupport::DeadlineAfter(std::chrono::seconds(60));
    const auto seen = [&] {
        const std::string log = testsupport::ReadThreadLog(program.Folder(), "OpenGL");
        int found = 0;
        for (std::size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) ++found;
        return found >= count;
    };
    while (!seen() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ASSERT_TRUE(seen()) << program.LogTail();
    ASSERT_TRUE(program.Click("Doc.MessageBox.Button_OK")) << program.LogTail();
}

TEST(RelayEndToEnd, ADrawingSavedWhileTheServerWasDownKeepsBothStrokesWhenLoadedAfterItCameBack) {
    auto relay = std::make_unique<TestRelay>("relay-newer");
    ASSERT_TRUE(relay->WaitForText("Listening on", std::chrono::seconds(10))) << relay->Texts();
    const int port = relay->Port();
    const fs::path folder = fs::current_path() / "relay-newer-drawings";
    const fs::path saved = folder / "chest-drawing";
    const fs::path check = folder / "after-load";
    fs::remove_all(folder);
    fs::create_directories(folder);
    // Save, save again, load, save the loaded drawing elsewhere.
    const std::string answers = saved.string() + "\n" + saved.string() + "\n" + saved.string() + ".draw\n" + check.string();
    RunningProgram program("relay-newer", {"VELKORA_FILE_DIALOG_ANSWERS=" + answers}, std::nullopt,
                           fs::path(VELKORA_PHANTOM_DEFAULT_DIR), apptest::kProgramConfig, relay->Listing());
    apptest::StartChest(program);
    if (::testing::Test::HasFatalFailure()) return;
    ASSERT_TRUE(relay->WaitForText("Fall in: ", std::chrono::seconds(30))) << relay->Texts();

    // The first stroke reaches the server.
    DrawAndSave(program);
    if (::testing::Test::HasFatalFailure()) return;
    const fs::path file = saved.string() + ".draw";
    const fs::path copy = relay->Store() / "Viewer" / "Vumo" / "SaveFiles" / "chest-drawing.draw";
    ASSERT_TRUE(WaitForFile(copy)) << relay->Texts();
    ConfirmSaved(program, file);
    if (::testing::Test::HasFatalFailure()) return;
    const std::string serverCopy = testsupport::ReadFileText(copy);
    ASSERT_EQ(testsupport::ReadFileText(file), serverCopy);

    // The second only to the disc: the server is down.
    relay.reset();
    DrawAndSave(program, 1);
    if (::testing::Test::HasFatalFailure()) return;
    ConfirmSaved(program, file, 2);
    if (::testing::Test::HasFatalFailure()) return;
    const std::string local = testsupport::ReadFileText(file);
    ASSERT_NE(local, serverCopy);
    ASSERT_EQ(testsupport::ReadFileText(copy), serverCopy) << "the server kept its older copy";
    const int localPieces = PiecesInFile(file);
    ASSERT_GT(localPieces, PiecesInFile(copy)) << "the local drawing holds the second stroke";

    // The server comes back on its port with its store; the program
    // connects again on its keep-alive.
    relay = std::make_unique<TestRelay>("relay-newer", false, port);
    ASSERT_TRUE(relay->WaitForText("Listening on", std::chrono::seconds(10))) << relay->Texts();
    ASSERT_TRUE(relay->WaitForText("Fall in: ", std::chrono::seconds(60))) << relay->Texts();

    // Load with Replace: the server's older copy is fetched, kept beside,
    // and the newer local drawing is what loads.
    ASSERT_TRUE(program.Click("Doc.DrawToolsForm.LoadDrawFileButton")) << program.LogTail();
    ASSERT_TRUE(program.WaitForControl("Doc.LoadForm.ButtonLoadReplace")) << program.LogTail();
    ASSERT_TRUE(program.Click("Doc.LoadForm.ButtonLoadReplace")) << program.LogTail();
    ASSERT_TRUE(relay->WaitForText("Getting File: " + file.string(), std::chrono::seconds(30))) << relay->Texts();
    ASSERT_TRUE(program.WaitForWorkerLine("The local drawing " + file.string() +
                                          " is newer than the server's copy, which is kept beside it as "))
        << program.LogTail();
    ASSERT_TRUE(program.WaitForWorkerLine("Your work was loaded.")) << program.LogTail();
    ASSERT_TRUE(program.Click("Doc.MessageBox.Button_OK")) << program.LogTail();
    EXPECT_EQ(testsupport::ReadFileText(file), local) << "the newer drawing is untouched";
    int beside = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        if (entry.path().filename().string().rfind("chest-drawing.draw.server-", 0) != 0) continue;
        ++beside;
        EXPECT_EQ(testsupport::ReadFileText(entry.path()), serverCopy) << "the server's copy kept beside it";
    }
    EXPECT_EQ(beside, 1);

    // The loaded drawing holds both strokes: saved elsewhere, it has the
    // local file's pieces.
    ASSERT_TRUE(program.Click("Doc.DrawToolsForm.SaveDrawFileButton")) << program.LogTail();
    ASSERT_TRUE(program.WaitForControl("Doc.SaveForm.ButtonSave")) << program.LogTail();
    ASSERT_TRUE(program.Click("Doc.SaveForm.ButtonSave")) << program.LogTail();
    const fs::path afterLoad = check.string() + ".draw";
    ASSERT_TRUE(WaitForFile(afterLoad)) << program.LogTail();
    EXPECT_EQ(PiecesInFile(afterLoad), localPieces) << "both strokes";
}
