// config.cfg and the window placement: the file's round trip and fallbacks,
// the move from "Viewer\config.cfg", the full-screen size question, the
// debugger rule, remote sessions, and monitors taken from the platform layer
// (a fixed layout injected, so any machine gives the same answers).
#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <fstream>
#include <string>
#include <utility>

#include "foundation/process/Debugger.h"
#include "foundation/files/File.h"
#include "gl/window/RemoteSession.h"
#include "gl/window/WindowConfig.h"
#include "gl/window/WindowState.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/system/UserName.h"
#include "support/FileText.h"
#include "support/KilledBeforeRename.h"
#include "support/LogCapture.h"

namespace fs = std::filesystem;

namespace {

// Runs the reading and writing of config.cfg and the placement at start-up against a private
// folder and an injected monitor layout. A typical case writes the file, sets the globals that
// reading starts from, calls ExpectRead or Place, and checks the sizes, the globals, the log, the
// number of questions and the bytes left on disk. SetUp resets the window globals before each case
// and TearDown takes the injected displays, debugger query and box answer away again. The last
// case does without the fixture and asks the real displays.
platform::DisplayInfo Display(int left, int top, int width, int height, int workHeight,
                              bool primary) {
    platform::DisplayInfo info;
    // Sizes come in and edges are stored: left 1920 with width 1920 gives right 3840. A workHeight
    // below height leaves a strip at the bottom outside the work area, as a task bar does.
    info.monitor = {left, top, left + width, top + height};
    info.workArea = {left, top, left + width, top + workHeight};
    info.primary = primary;
    info.deviceName = primary ? "DISPLAY1" : "DISPLAY2";
    return info;
}

// Two monitors side by side; the system lists the secondary first, as the
// placement must not rely on the order it gets.
std::vector<platform::DisplayInfo> TwoMonitors() {
    // The primary's width of 1366 is no multiple of four and its work area is 40 rows shorter than
    // the monitor, so monitor size, work area and cut width can be told apart. The secondary's
    // 1920 by 1080 comes through unchanged.
    return {Display(1920, 0, 1920, 1080, 1080, false), Display(0, 0, 1366, 768, 728, true)};
}

// Fixed answers for SetDebuggerQuery, so the results stay the same when the tests themselves run
// under a debugger.
bool AttachedDebugger() { return true; }
bool NoDebugger() { return false; }

// Gives each case an empty folder as WorkingDirectory, plain full screen, two monitors, no
// debugger and the answer No to questions. A case states only where it departs from this.
class WindowConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedDirectory_ = WorkingDirectory;
        const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
        // Named after the running case and emptied first, since an interrupted run may have left
        // files behind.
        folder_ = fs::current_path() / "WindowConfig" / info->name();
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        // The system's path text of the folder, with its own separators.
        String text(folder_.string());
        for (char& c : text)
            if (c == '/') c = '\\';
        WorkingDirectory = text;

        // Scale and monitor are input as well as output of a read: a value the file does not
        // supply keeps what the global held before.
        GL::GuiScalePercent = 0;
        GL::MonitorIndex = 0;
        GL::FullScreen = true;
        GL::StereoMode = 0;
        GL::Monitors.clear();
        SetEmulateThinClient(false);
        SetDebuggerQuery(NoDebugger);
        platform::SetDisplaysForTesting(TwoMonitors());
        // Boxes answer themselves, so an unexpected question shows up in a count and does not
        // block the run. No also leaves the file as it is; a case that wants the fix sets Yes.
        platform::SetMessageBoxAutoAnswer(platform::MessageBoxResult::No);
    }

    void TearDown() override {
        WorkingDirectory = savedDirectory_;
        GL::FullScreen = true;
        GL::StereoMode = 0;
        SetEmulateThinClient(false);
        SetDebuggerQuery(NoDebugger);
        // An empty optional ends the injection, so the real monitors are listed again.
        platform::SetDisplaysForTesting(std::nullopt);
        platform::SetMessageBoxAutoAnswer(platform::MessageBoxResult::Ok);
        // The overload with an error code does not throw, so a file that cannot be removed does
        // not fail a finished case.
        std::error_code error;
        fs::remove_all(folder_, error);
    }

    void WriteFile(const std::string& relative, const std::string& text) {
        fs::create_directories((folder_ / relative).parent_path());
        // Binary mode keeps each CR LF as given; text mode on Windows would write "\r\n" as
        // "\r\r\n".
        std::ofstream(folder_ / relative, std::ios::binary) << text;
    }

    std::string ReadFile(const std::string& relative) {
        return testsupport::ReadFileText(folder_ / relative);
    }

    bool Exists(const std::string& relative) { return fs::exists(folder_ / relative); }

    // Reads the configuration and checks the sizes it gives and the scale and
    // monitor it leaves.
    void ExpectRead(int width, int height, int scale, int monitor) {
        // Starting at -1 tells a size that reading never set from the 0 that stands for a missing
        // one.
        int readWidth = -1, readHeight = -1;
        GL::ReadWindowConfig(readWidth, readHeight);
        EXPECT_EQ(readWidth, width);
        EXPECT_EQ(readHeight, height);
        EXPECT_EQ(GL::GuiScalePercent, scale);
        EXPECT_EQ(GL::MonitorIndex, monitor);
    }

    struct ReadCase {
        const char* text;
        int width, height, scale, monitor;
    };
    // Reads each text as config.cfg, with scale 77 and monitor 3 before.
    void ExpectReads(std::initializer_list<ReadCase> cases) {
        for (const ReadCase& c : cases) {
            SCOPED_TRACE(c.text);
            // No row gives 77 as its scale or 3 as its monitor, so finding them afterwards shows
            // that the old values were kept.
            GL::GuiScalePercent = 77;
            GL::MonitorIndex = 3;
            WriteFile("config.cfg", c.text);
            ExpectRead(c.width, c.height, c.scale, c.monitor);
        }
    }

    struct Placement {
        // The -1 defaults make a value that placement left untouched stand out.
        int x = -1, y = -1, width = -1, height = -1;
        int questions = 0;
    };
    Placement Place() {
        Placement p;
        // The counter runs on through the whole process, so only the difference tells what this
        // placement asked.
        const int before = platform::SystemMessageBoxCount();
        EXPECT_TRUE(GL::PlaceWindowOnMonitors(p.x, p.y, p.width, p.height));
        p.questions = platform::SystemMessageBoxCount() - before;
        return p;
    }

    fs::path folder_;
    String savedDirectory_;
};

}  // namespace

TEST_F(WindowConfigTest, WrittenFileHasFourCrLfLinesAndReadsBack) {
    GL::WriteWindowConfig(1920, 1080, 150, 1);
    // The order is width, height, scale, monitor, and the last line ends in CR LF as well.
    EXPECT_EQ(ReadFile("config.cfg"), "1920\r\n1080\r\n150\r\n1\r\n");
    ExpectRead(1920, 1080, 150, 1);
    // A negative monitor index names no monitor: the one read before stays.
    GL::WriteWindowConfig(800, 600, 100, -1);
    ExpectRead(800, 600, 100, 1);
}

TEST_F(WindowConfigTest, ValuesNoWindowCanHaveCountAsMissing) {
    // A number out of range does not end the reading. In "-1920 1080 150 1" the width becomes 0
    // and the three values after it still count, while a negative monitor leaves the 3 from
    // before.
    ExpectReads({
        {"32767 32767 500 0", 32767, 32767, 500, 0},
        {"-1920 1080 150 1", 0, 1080, 150, 1},
        {"1920 -1 150 1", 1920, 0, 150, 1},
        {"32768 2147483647 150 1", 0, 0, 150, 1},
        {"1920 1080 150 -2", 1920, 1080, 150, 3},
        {"1920 1080 150 -2147483648", 1920, 1080, 150, 3},
    });
}

TEST_F(WindowConfigTest, ScaleIsCappedAtTheConfigurationFormsLargest) {
    GL::FullScreen = false;
    // 2147483647 still fits an int, so it is read as a number and only then capped. 501 is the
    // first value to be cut and 499 stays as written.
    for (const auto& [written, placed] : {std::pair{2147483647, 500}, {501, 500}, {500, 500}, {499, 499}}) {
        SCOPED_TRACE(written);
        WriteFile("config.cfg", "1920\r\n1080\r\n" + std::to_string(written) + "\r\n1\r\n");
        testsupport::LogCapture log;
        const Placement p = Place();
        EXPECT_EQ(GL::GuiScalePercent, placed);
        EXPECT_EQ(p.width, 1920);
        EXPECT_TRUE(log.HasMessage("Program Start (Left=1920, Top=0, Width=1920, Height=1080, Scale=" +
                                   std::to_string(placed) + ")"));
    }
}

TEST_F(WindowConfigTest, AFileThatCannotBeWrittenIsNotReported) {
    // The working directory is gone: the configuration form's save, or a fix
    // at start-up, silently writes nothing.
    const String existing = WorkingDirectory;
    WorkingDirectory = existing + "\\Missing";
    testsupport::LogCapture log;
    GL::WriteWindowConfig(1920, 1080, 150, 1);
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_FALSE(Exists("Missing"));
    WorkingDirectory = existing;
    EXPECT_FALSE(Exists("config.cfg"));
}

// A file the user wrote is never written over: what it gave is used, a log
// line names the file and the line of the flaw, and the bytes stay, also
// through the placement at start-up.
TEST_F(WindowConfigTest, AFlawedOrCutFileIsLoggedWithItsLineAndKeptAsItIs) {
    struct FlawCase {
        const char* text;
        const char* flaw;  // empty: the file is read without a flaw
        int width, height;
    };
    // A file cut inside a number cannot be told from a whole one: "108" is taken as the height
    // without a log line. A file that ends after two values passes too, but one that ends after
    // the width alone is logged.
    const FlawCase cases[] = {
        {"1920\r\nabc\r\n100\r\n0\r\n", "line 2: the height \"abc\" is no number", 1920, 0},
        {"1920\r\n1080\r\n150\r\n-2\r\n", "line 4: the monitor index -2 is outside 0 to 2147483647", 1920, 1080},
        {"40000\r\n1080\r\n100\r\n0\r\n", "line 1: the width 40000 is outside 0 to 32767", 0, 1080},
        {"1920\r\n108", "", 1920, 108},
        {"19", "it ends after 1 of its values", 19, 0},
        {"1920\r\n1080\r\n", "", 1920, 1080},
    };
    // In windowed mode the sizes reach the window as they were read, zero included, and no
    // question offers to rewrite the file.
    GL::FullScreen = false;
    for (const FlawCase& c : cases) {
        SCOPED_TRACE(c.text);
        WriteFile("config.cfg", c.text);
        testsupport::LogCapture log;
        const Placement p = Place();
        EXPECT_EQ(p.width, c.width);
        EXPECT_EQ(p.height, c.height);
        EXPECT_EQ(ReadFile("config.cfg"), c.text);
        const std::string line = "Unable to read " + std::string(WorkingDirectory) + "\\config.cfg fully (" + c.flaw +
                                 "), keeping the file";
        // Looks for the start of the line alone, so in a row without a flaw a complaint with any
        // reason counts against it.
        bool any = false;
        for (const std::string& message : log.Messages()) any = any || message.rfind("Unable to read ", 0) == 0;
        if (*c.flaw)
            EXPECT_TRUE(log.HasMessage(line)) << ::testing::PrintToString(log.Messages());
        else
            EXPECT_FALSE(any) << ::testing::PrintToString(log.Messages());
    }
}

TEST_F(WindowConfigTest, ASaveKilledBeforeItsRenameLeavesTheOldFileWhole) {
    const std::string before = "800\r\n600\r\n100\r\n0\r\n";
    WriteFile("config.cfg", before);
    // The new text must not touch config.cfg before the rename: a save stopped at that point
    // leaves the four old values and never a mix of both.
    testsupport::SaveKilledBeforeRename([] { GL::WriteWindowConfig(1920, 1080, 150, 1); });
    EXPECT_EQ(ReadFile("config.cfg"), before);
    ExpectRead(800, 600, 100, 0);
}

TEST_F(WindowConfigTest, AnyWhiteSpaceSeparatesTheNumbers) {
    // Blanks, bare line feeds and a tab all separate, and the last number counts without a line
    // end.
    WriteFile("config.cfg", "  1280 720\n\n 90\t2");
    ExpectRead(1280, 720, 90, 2);
}

TEST_F(WindowConfigTest, MissingFileGivesZeroSizesAndKeepsScaleAndMonitor) {
    GL::GuiScalePercent = 77;
    GL::MonitorIndex = 3;
    ExpectRead(0, 0, 77, 3);
    // Nothing at the old place either: what was read, zero sizes, is written
    // all the same, and from then on the working directory's file is read.
    EXPECT_EQ(ReadFile("config.cfg"), "0\r\n0\r\n77\r\n3\r\n");
    // The zeros written above count as values that were read, so this older file is not consulted
    // any more.
    WriteFile("Viewer/config.cfg", "800\r\n600\r\n100\r\n0\r\n");
    ExpectRead(0, 0, 77, 3);
}

TEST_F(WindowConfigTest, ShortOrBrokenFileKeepsWhatItDoesNotHold) {
    // Something that is no number ends the reading: after "wide" the 125 and the 1 are not used,
    // so height is 0 and scale and monitor stay at 77 and 3. 99999999999 does not fit an int and
    // acts the same way, which keeps the monitor at 3 although a 1 follows.
    ExpectReads({
        {"1280\r\n720\r\n", 1280, 720, 77, 3},
        {"1280\r\n720", 1280, 720, 77, 3},
        {"1280\r\n720\r\n125\r\n", 1280, 720, 125, 3},
        {"1280\r\nwide\r\n125\r\n1\r\n", 1280, 0, 77, 3},
        {"x", 0, 0, 77, 3},
        {"1280\r\n720\r\n99999999999\r\n1\r\n", 1280, 720, 77, 3},
    });
}

TEST_F(WindowConfigTest, OldConfigurationMovesToTheWorkingDirectory) {
    // An empty file is treated like a missing one, so the old place is still tried.
    WriteFile("config.cfg", "");
    WriteFile("Viewer/config.cfg", "1600\r\n900\r\n120\r\n1\r\n");
    ExpectRead(1600, 900, 120, 1);
    EXPECT_EQ(ReadFile("config.cfg"), "1600\r\n900\r\n120\r\n1\r\n");

    // From now on the new file wins.
    WriteFile("Viewer/config.cfg", "800\r\n600\r\n100\r\n0\r\n");
    ExpectRead(1600, 900, 120, 1);
}

TEST_F(WindowConfigTest, OldConfigurationMovesAlsoWhenTheNewFileIsMissing) {
    // Only the sizes are given, so the scale 100 set below and the monitor 0 from SetUp complete
    // the four lines written to the new file.
    WriteFile("Viewer/config.cfg", "1024 768");
    GL::GuiScalePercent = 100;
    ExpectRead(1024, 768, 100, 0);
    EXPECT_EQ(ReadFile("config.cfg"), "1024\r\n768\r\n100\r\n0\r\n");

    // A broken old file moves as far as it was read.
    fs::remove(folder_ / "config.cfg");
    WriteFile("Viewer/config.cfg", "1280 wide");
    // Reading stops at the word, so the height is 0 and the scale and monitor in memory fill the
    // rest of the new file.
    ExpectRead(1280, 0, 100, 0);
    EXPECT_EQ(ReadFile("config.cfg"), "1280\r\n0\r\n100\r\n0\r\n");
}

TEST_F(WindowConfigTest, OpensOnTheConfiguredMonitorsWorkArea) {
    GL::FullScreen = false;
    WriteFile("config.cfg", "1920\r\n1080\r\n150\r\n1\r\n");
    testsupport::LogCapture log;
    const Placement p = Place();
    // Monitor 1 is the one whose left edge is at 1920, although the injected list names it first.
    EXPECT_EQ(p.x, 1920);
    EXPECT_EQ(p.y, 0);
    EXPECT_EQ(p.width, 1920);
    EXPECT_EQ(p.height, 1080);
    EXPECT_EQ(GL::GuiScalePercent, 150);
    EXPECT_EQ(p.questions, 0);
    EXPECT_TRUE(log.HasMessage("Program Start (Left=1920, Top=0, Width=1920, Height=1080, Scale=150)"));
    ASSERT_EQ(GL::Monitors.size(), 2u);
    EXPECT_TRUE(GL::Monitors[0].primary) << "the primary monitor is monitor 0";
}

TEST_F(WindowConfigTest, RepeatedPlacementKeepsMonitorIndices) {
    GL::FullScreen = false;
    WriteFile("config.cfg", "1920\r\n1080\r\n100\r\n1\r\n");
    Place();
    // The second placement must rebuild the list and not add to it, or there would be four entries
    // and index 1 could mean another monitor.
    const Placement again = Place();
    EXPECT_EQ(GL::Monitors.size(), 2u);
    EXPECT_EQ(again.x, 1920);
}

TEST_F(WindowConfigTest, WorkAreaWidthIsCutToAMultipleOfFour) {
    GL::Monitors.clear();
    // Adds one monitor to the list, so the list is cleared first and index 0 is the only valid
    // one.
    GL::EnumMonitorProc(Display(0, 0, 1366, 768, 728, true));
    int x = -1, y = -1, width = 0, height = 0;
    GL::GetMonitorWorkArea(x, y, width, height, 0);
    // 1366 / 4 is 341 with 2 left over, so the width drops to 341 * 4 = 1364.
    EXPECT_EQ(width, 1364);
    EXPECT_EQ(height, 728);
    // An index outside the list selects monitor 0.
    for (int index : {-1, 1, 7}) {
        // Reset in each round, so that the 1364 has to come from this call and not from the one
        // before.
        width = 0;
        GL::GetMonitorWorkArea(x, y, width, height, index);
        EXPECT_EQ(width, 1364) << index;
    }
    GL::Monitors.clear();
    // The width still holds 1364 from the loop, so a 0 shows that the call sets it even when the
    // list is empty.
    GL::GetMonitorWorkArea(x, y, width, height, 0);
    EXPECT_EQ(width, 0) << "no monitor, no area";
}

TEST_F(WindowConfigTest, FallbacksForScaleAndMonitor) {
    GL::FullScreen = false;
    // Scale 0 is replaced by 100, and monitor 5 is beyond the two attached ones, so the primary
    // monitor is used.
    WriteFile("config.cfg", "1000\r\n700\r\n0\r\n5\r\n");
    const Placement p = Place();
    EXPECT_EQ(GL::GuiScalePercent, 100);
    EXPECT_EQ(GL::MonitorIndex, 0);
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.width, 1000) << "windowed mode keeps the size from the file";
    EXPECT_EQ(p.height, 700);
}

TEST_F(WindowConfigTest, FullScreenSizeMismatchAsksAndYesFixesTheFile) {
    // One monitor whose work area is 40 rows short of the configured 1080, while its width of 1920
    // matches. The height alone causes the question, and the height alone changes in the file.
    platform::SetDisplaysForTesting(std::vector<platform::DisplayInfo>{
        Display(0, 0, 1920, 1080, 1040, true)});
    WriteFile("config.cfg", "1920\r\n1080\r\n150\r\n0\r\n");
    platform::SetMessageBoxAutoAnswer(platform::MessageBoxResult::Yes);
    const Placement p = Place();
    EXPECT_EQ(p.questions, 1);
    const auto box = platform::LastSystemMessageBox();
    ASSERT_TRUE(box.has_value());
    EXPECT_EQ(box->title, "Window Size Mismatch");
    EXPECT_EQ(box->text,
              "The window size indicated in the configuration file does not equal the maximum "
              "screen size available for the application, would you like to fix this?");
    EXPECT_EQ(box->buttons, platform::MessageBoxButtons::YesNo);
    EXPECT_EQ(p.width, 1920);
    EXPECT_EQ(p.height, 1040);
    EXPECT_EQ(ReadFile("config.cfg"), "1920\r\n1040\r\n150\r\n0\r\n");
}

TEST_F(WindowConfigTest, FullScreenSizeMismatchAnsweredNoKeepsTheFile) {
    platform::SetDisplaysForTesting(std::vector<platform::DisplayInfo>{
        Display(0, 0, 1920, 1080, 1040, true)});
    WriteFile("config.cfg", "1920\r\n1080\r\n150\r\n0\r\n");
    // The answer is the No from SetUp, so both the window and the file keep 1080.
    const Placement p = Place();
    EXPECT_EQ(p.questions, 1);
    EXPECT_EQ(p.height, 1080);
    EXPECT_EQ(ReadFile("config.cfg"), "1920\r\n1080\r\n150\r\n0\r\n");
}

TEST_F(WindowConfigTest, ZeroSizesAreAQuestionOnlyInPlainFullScreen) {
    // A size of 0 never equals the work area, so a row without a question shows the effect of its
    // mode and not a lucky match.
    const struct {
        bool fullScreen;
        int stereo;
        int questions;
    } cases[] = {{true, 0, 1}, {false, 0, 0}, {true, 1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "full screen " << c.fullScreen << " stereo " << c.stereo);
        GL::FullScreen = c.fullScreen;
        GL::StereoMode = c.stereo;
        WriteFile("config.cfg", "0\r\n0\r\n100\r\n0\r\n");
        const Placement p = Place();
        EXPECT_EQ(p.questions, c.questions);
        EXPECT_EQ(p.width, 0) << "answered No: start-up will refuse the size";
        EXPECT_EQ(p.height, 0);
    }
    // Missing file in full screen, answered Yes: the work area, written.
    GL::FullScreen = true;
    GL::StereoMode = 0;
    fs::remove(folder_ / "config.cfg");
    platform::SetMessageBoxAutoAnswer(platform::MessageBoxResult::Yes);
    // A missing file supplies no scale or monitor, so the 100 and 0 in the written file are what
    // the last round of the loop left in the globals.
    const Placement fixed = Place();
    EXPECT_EQ(fixed.questions, 1);
    EXPECT_EQ(fixed.width, 1364);
    EXPECT_EQ(fixed.height, 728);
    EXPECT_EQ(ReadFile("config.cfg"), "1364\r\n728\r\n100\r\n0\r\n");
}

TEST_F(WindowConfigTest, WithADebuggerTheSizeBecomesThreeQuartersWithoutAQuestion) {
    SetDebuggerQuery(AttachedDebugger);
    WriteFile("config.cfg", "1920\r\n1080\r\n110\r\n0\r\n");
    const Placement p = Place();
    EXPECT_EQ(p.questions, 0);
    // The width is cut to a multiple of four before the three quarters are taken: 1364 * 3 / 4 is
    // 1023, while the uncut 1366 would give 1024. The result itself need not be a multiple of
    // four.
    EXPECT_EQ(p.width, 1364 * 3 / 4);
    EXPECT_EQ(p.height, 728 * 3 / 4);
    EXPECT_EQ(ReadFile("config.cfg"), "1023\r\n546\r\n110\r\n0\r\n");
}

TEST_F(WindowConfigTest, RemoteSessionFillsTheWorkAreaAtFullScale) {
    SetEmulateThinClient(true);
    EXPECT_TRUE(IsRemoteSession());
    // Of these four values only the monitor takes effect. The sizes come from its work area and
    // the scale becomes 100, but none of this is saved, so the user's settings survive the remote
    // session.
    WriteFile("config.cfg", "800\r\n600\r\n150\r\n1\r\n");
    const Placement p = Place();
    EXPECT_EQ(p.questions, 0);
    EXPECT_EQ(p.x, 1920);
    EXPECT_EQ(p.width, 1920);
    EXPECT_EQ(p.height, 1080);
    EXPECT_EQ(GL::GuiScalePercent, 100);
    EXPECT_EQ(ReadFile("config.cfg"), "800\r\n600\r\n150\r\n1\r\n") << "not rewritten";

    // A monitor beyond the attached ones falls back to the primary one.
    WriteFile("config.cfg", "800\r\n600\r\n150\r\n4\r\n");
    const Placement fallback = Place();
    EXPECT_EQ(fallback.x, 0);
    // The primary's work area with its width cut from 1366 to 1364.
    EXPECT_EQ(fallback.width, 1364);
}

TEST_F(WindowConfigTest, SaveFolderIsCreatedWithItsParents) {
    testsupport::LogCapture log;
    // SetUp left the folder empty, so all three levels below it have to be made by this call.
    GL::PrepareUserSaveFolder();
    EXPECT_TRUE(fs::is_directory(folder_ / "Viewer" / "Vumo" / "SaveFiles"));
    EXPECT_EQ(GL::UserName, platform::GetSessionUserName());
    EXPECT_FALSE(GL::UserName.empty());
    EXPECT_TRUE(log.HasMessage("Current User: " + GL::UserName));
    // A second call finds everything in place.
    GL::PrepareUserSaveFolder();
    EXPECT_TRUE(fs::is_directory(folder_ / "Viewer" / "Vumo" / "SaveFiles"));
}

// A plain TEST, because the fixture's SetUp would replace the real monitors with the injected
// pair.
TEST(Displays, RealMonitorsHaveTheirWorkAreaInside) {
    // DISPLAY names the X server. Without it there are no monitors to ask about, so the case is
    // skipped and not failed.
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
    const auto displays = platform::EnumerateDisplays();
    ASSERT_FALSE(displays.empty());
    EXPECT_EQ(int(displays.size()), platform::DisplayCount());
    // The primary monitor has to come first in the real list, which the injected pair does not
    // keep to.
    EXPECT_TRUE(displays.front().primary);
    for (const auto& d : displays) {
        EXPECT_GT(d.monitor.Width(), 0);
        // The edges are compared one by one in desktop coordinates, so this also holds for a
        // monitor left of or above the primary, where they can be negative.
        EXPECT_GE(d.workArea.left, d.monitor.left);
        EXPECT_LE(d.workArea.right, d.monitor.right);
        EXPECT_GE(d.workArea.top, d.monitor.top);
        EXPECT_LE(d.workArea.bottom, d.monitor.bottom);
    }
}
