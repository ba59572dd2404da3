// The relay road as a user meets it: the program started with a relay
// server on this machine (velkora-test-relay, listed in "Viewer.ini" on the
// port of "Port.cfg") asks it for the page of the structure Ctrl+clicked in
// the axial view, and the hypertext form shows the server's page (a line and
// three rules) in place of the waiting page. Run alone like the other tests
// that click through the X server.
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

// The relay server on its own port, its received texts in a file.
class TestRelay {
public:
    explicit TestRelay(const std::string& name)
        : folder_(fs::current_path() / (name + "-relay")), port_(testsupport::FreeLoopbackPort()) {
        fs::remove_all(folder_);
        fs::create_directories(folder_ / "store");
        testsupport::ProgramStart start;
        start.program = VELKORA_TEST_RELAY;
        start.startFolder = folder_;
        start.runtimeFolder = folder_ / "runtime";
        start.arguments = {"--port", std::to_string(port_), "--folder", (folder_ / "store").string(), "--page",
                           "Relay page for the brain<br><HR><br><HR><br><HR>"};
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

private:
    fs::path folder_;
    int port_;
    pid_t pid_ = 0;
};

}  // namespace

TEST(RelayEndToEnd, ACtrlClickedStructureShowsTheRelayServersPage) {
    TestRelay relay("relay-page");
    ASSERT_TRUE(relay.WaitForText("Listening on", std::chrono::seconds(10))) << relay.Texts();
    const auto prepare = [&relay](const fs::path& folder, const fs::path& startFolder) {
        std::ofstream(startFolder / "Port.cfg", std::ios::binary)
            << "<ConnectionPort Value=\"" << relay.Port() << "\"/>\n<ShouldUpdate Value=\"0\"/>\n";
        fs::create_directories(folder / "Viewer");
        std::ofstream(folder / "Viewer" / "Viewer.ini", std::ios::binary) << "1\n127.0.0.1\n";
    };
    RunningProgram program("relay-page", {}, std::nullopt, fs::path(VELKORA_PHANTOM_DEFAULT_DIR),
                           apptest::kProgramConfig, prepare);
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
