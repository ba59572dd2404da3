// The connection status as a user meets it: the program started with three
// relay servers listed in "Viewer.ini", two of them served on this machine
// (velkora-test-relay on 127.0.0.1 and 127.0.0.2), the third not. The tool
// bar's "Status" shows the "Network" form with the short "Status:
// CONNECTED"; once the servers have gone it reads the longer "Status: NOT
// CONNECTED". A Shift+click on the text shows the details, a second one the
// short view again, and "Status" hides the form. The updater the program
// makes is never started: no log of it appears. Runs on an X server of its own, like the other
// tests that click through the X server.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "app/shell/RunningProgram.h"
#include "support/FileText.h"
#include "support/LoopbackPort.h"
#include "support/ProgramLauncher.h"

namespace {

namespace fs = std::filesystem;
using apptest::Picture;
using apptest::RunningProgram;

const std::string kForm = "Doc.MiddleManForm";
const std::string kStatus = "Doc.MiddleManForm.MMStatus";
const std::string kStatusButton = "Doc.SearchForm.NetworkButton";

// A relay server program on one loopback address.
class Relay {
public:
    Relay(const std::string& name, const std::string& address, int port) : folder_(fs::current_path() / name) {
        fs::remove_all(folder_);
        fs::create_directories(folder_ / "store");
        testsupport::ProgramStart start;
        start.program = VELKORA_TEST_RELAY;
        start.startFolder = folder_;
        start.runtimeFolder = folder_ / "runtime";
        start.arguments = {"--port", std::to_string(port), "--address", address, "--folder", (folder_ / "store").string()};
        start.standardOutput = folder_ / "texts.txt";
        start.errorOutput = folder_ / "stderr.txt";
        pid_ = testsupport::StartProgram(start);
    }
    ~Relay() { Stop(); }
    void Stop() {
        if (pid_ > 0) testsupport::AskToQuit(pid_);
        pid_ = 0;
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

private:
    fs::path folder_;
    pid_t pid_ = 0;
};

// Pixels of the rectangle bright enough to be text.
int LitPixels(const Picture& picture, const testsupport::ControlRectangle& r) {
    int lit = 0;
    for (int y = r.top; y < r.top + r.height; ++y)
        for (int x = r.left; x < r.left + r.width; ++x) {
            const testsupport::Rgba p = picture.At(x, y);
            if (p.r + p.g + p.b > 450) ++lit;
        }
    return lit;
}

bool RunnerLogExists(const fs::path& programFolder) {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(programFolder / "Viewer" / "Logs", error))
        if (entry.path().filename().string().rfind("Rnnr ", 0) == 0) return true;
    return false;
}

}  // namespace

TEST(StatusFormEndToEnd, StatusShowsTheConnectionAndShiftClickTheDetails) {
    int port = 0;
    std::optional<Relay> first, second;
    for (int attempt = 0; attempt < 3; ++attempt) {
        port = testsupport::FreeLoopbackPort();
        first.emplace("status-relay-1", "127.0.0.1", port);
        second.emplace("status-relay-2", "127.0.0.2", port);
        if (first->WaitForText("Listening on", std::chrono::seconds(10)) &&
            second->WaitForText("Listening on", std::chrono::seconds(10)))
            break;
        first.reset();
        second.reset();
    }
    ASSERT_TRUE(first && second) << "two relay servers on one port";
    RunningProgram program("status-form", {}, std::nullopt, fs::path(VELKORA_PHANTOM_DEFAULT_DIR),
                           apptest::kProgramConfig, [port](const fs::path& folder, const fs::path& startFolder) {
                               std::ofstream(startFolder / "Port.cfg", std::ios::binary)
                                   << "<ConnectionPort Value=\"" << port << "\"/>\n<ShouldUpdate Value=\"0\"/>\n";
                               fs::create_directories(folder / "Viewer");
                               std::ofstream(folder / "Viewer" / "Viewer.ini", std::ios::binary)
                                   << "3\n127.0.0.1\n127.0.0.2\n127.0.0.3\n";
                           });
    apptest::StartChest(program);
    if (::testing::Test::HasFatalFailure()) return;
    ASSERT_TRUE(first->WaitForText("Fall in: ", std::chrono::seconds(30))) << first->Texts();
    ASSERT_TRUE(second->WaitForText("Fall in: ", std::chrono::seconds(30))) << second->Texts();

    apptest::ReachToolBar(program);
    ASSERT_TRUE(apptest::ClickUntilShown(program, kStatusButton, kForm)) << program.LogTail();
    ASSERT_TRUE(program.WaitFor("Network Button Hit")) << program.LogTail();
    program.MoveTo(1800, 1000);
    const std::optional<testsupport::ControlRectangle> shortStatus = apptest::WaitForSteadyRectangle(program, kStatus);
    ASSERT_TRUE(shortStatus) << program.LogTail();
    const std::optional<Picture> connected = apptest::TakeScreenshot(program);
    ASSERT_TRUE(connected) << program.LogTail();
    apptest::SavePng("end-to-end-status-connected.png", connected->width, connected->height, connected->pixels);
    const int connectedLit = LitPixels(*connected, *shortStatus);
    EXPECT_GT(connectedLit, 50) << "the status text is drawn";

    // Shift+click on the text: the details, ten lines and more.
    const std::optional<testsupport::ControlRectangle> form = program.Rectangle(kForm);
    ASSERT_TRUE(form);
    program.ClickHolding("shift", shortStatus->left + 40, shortStatus->top + shortStatus->height / 2);
    const std::optional<testsupport::ControlRectangle> details = apptest::WaitForRectangle(
        program, kStatus, [&](const testsupport::ControlRectangle& r) { return r.height >= 10 * shortStatus->height; });
    ASSERT_TRUE(details);
    EXPECT_GE(details->height, 10 * shortStatus->height) << "at least ten lines of text";
    const std::optional<testsupport::ControlRectangle> grown = program.Rectangle(kForm);
    ASSERT_TRUE(grown);
    EXPECT_GT(grown->height, form->height);
    program.MoveTo(1800, 1000);
    EXPECT_TRUE(apptest::SaveScreen(program, "end-to-end-status-details.png"));

    // A second Shift+click: the short view again.
    program.ClickHolding("shift", details->left + 40, details->top + 8);
    const std::optional<testsupport::ControlRectangle> shrunk = apptest::WaitForRectangle(
        program, kStatus, [&](const testsupport::ControlRectangle& r) { return r.height == shortStatus->height; });
    ASSERT_TRUE(shrunk);
    EXPECT_EQ(shrunk->height, shortStatus->height);

    // The servers go; the next keep-alive finds them gone, and the status
    // reads the longer "Status: NOT CONNECTED".
    first->Stop();
    second->Stop();
    program.MoveTo(1800, 1000);
    const std::optional<Picture> disconnected = apptest::ScreenshotWhen(program, [&](const Picture& shot) {
        return LitPixels(shot, *shrunk) > connectedLit + 20;
    });
    ASSERT_TRUE(disconnected);
    apptest::SavePng("end-to-end-status-not-connected.png", disconnected->width, disconnected->height,
                     disconnected->pixels);
    EXPECT_GT(LitPixels(*disconnected, *shrunk), connectedLit) << "\"Status: CONNECTED\" is the shorter text";

    apptest::ReachToolBar(program);
    ASSERT_TRUE(program.Click(kStatusButton)) << program.LogTail();
    EXPECT_TRUE(program.WaitForControl(kForm, false)) << program.LogTail();
    EXPECT_FALSE(RunnerLogExists(program.Folder())) << "nothing starts the updater";
}
