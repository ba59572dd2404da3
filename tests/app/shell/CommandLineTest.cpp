// The start-up switches: what a line is read as, what it changes, and the
// usage that "--help" prints before the program ends.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "app/shell/CommandLine.h"
#include "gl/view/Viewport.h"
#include "gl/window/RemoteSession.h"
#include "gl/window/WindowState.h"
#include "gui/controls/TreeState.h"
#include "support/ChildProcess.h"

namespace {

// An argument vector whose first element is the executable.
class Arguments {
public:
    // The pointers are taken only once texts_ holds its last string: a later insertion could move
    // the strings and leave dangling pointers. The closing null mirrors the argv that main
    // receives.
    Arguments(std::initializer_list<std::string> switches) : texts_{"velkora"} {
        texts_.insert(texts_.end(), switches);
        for (std::string& text : texts_) pointers_.push_back(text.data());
        pointers_.push_back(nullptr);
    }
    // Counts the strings, not the closing null: {"--width", "1366"} gives 3, while pointers_ holds
    // 4 entries.
    int Count() const { return int(texts_.size()); }
    // The pointers lead into this object's own strings, so they are good only while it lives; a
    // copy would still point at the original's texts.
    char** Vector() { return pointers_.data(); }

private:
    std::vector<std::string> texts_;
    std::vector<char*> pointers_;
};

// For tests that look at the record a line is read into; Parse is for those that look at the
// process-wide values afterwards.
CommandLineSwitches Read(std::initializer_list<std::string> switches) {
    Arguments arguments(switches);
    return ReadCommandLine(arguments.Count(), arguments.Vector());
}

void Parse(std::initializer_list<std::string> switches) {
    Arguments arguments(switches);
    ParseCommandLine(arguments.Count(), arguments.Vector());
}

}  // namespace

TEST(CommandLine, WindowWidthIsRoundedTowardZeroToAMultipleOfFourAndZeroChangesNothing) {
    // 1366 is 4 * 341 + 2 and becomes 1364; -7 becomes -4, not -8, as the rounding goes toward
    // zero. "3" rounds to 0 and so leaves the 800 set before each row, as does "wide", which holds
    // no number.
    const struct {
        const char* value;
        int expected;
    } cases[] = {{"1366", 1364}, {"3", 800}, {"-7", -4}, {"4096", 4096}, {"9000", 9000}, {"wide", 800}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        // Set anew for each row, or a row that expects no change would see the width of the row
        // before.
        GL::WindowWidth = 800;
        Parse({"--width", c.value});
        EXPECT_EQ(GL::WindowWidth, c.expected);
    }
}

TEST(CommandLine, WindowHeightIsTakenAsWrittenUnlessZero) {
    // The odd 1081 stays as it is, since the height has no rounding to four. The steps build on
    // each other: "0" must leave the 1081 of the step before, not the 600.
    GL::WindowHeight = 600;
    Parse({"--height", "1081"});
    EXPECT_EQ(GL::WindowHeight, 1081);
    Parse({"--height", "0"});
    EXPECT_EQ(GL::WindowHeight, 1081);
    Parse({"-H", "30"});
    EXPECT_EQ(GL::WindowHeight, 30);
}

TEST(CommandLine, InitialOpacityIsClampedToAByteAndZeroKeepsTheOpacity) {
    // "0" ends at 255 because it leaves the starting value alone, "300" because it is clamped; a
    // negative value such as "-5" is what reaches 0.
    const struct {
        const char* value;
        int expected;
    } cases[] = {{"0", 255}, {"300", 255}, {"100", 100}, {"20", 20}, {"-5", 0}, {"255", 255}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        GuiOpacity = 255;
        Parse({"--initial-opacity", c.value});
        EXPECT_EQ(GuiOpacity.load(), c.expected);
    }
    // The opacity is shared by the whole process, so later tests get full opacity back whichever
    // row ran last.
    GuiOpacity = 255;
}

TEST(CommandLine, FlagsAreSetByTheirSwitches) {
    // The baseline needs some switch that parses, because a line without arguments counts as not
    // parsed.
    const CommandLineSwitches none = Read({"--reg"});
    EXPECT_TRUE(none.parsed);
    const CommandLineSwitches all =
        Read({"--windowed", "--stereo-passive", "--no-bodyarea", "--no-infoform", "--no-autocomplete",
              "--no-bodyareatexture", "--emulate-thinclient", "--disable-archive", "--disable-PACS", "--no-savefiles",
              "--ignore-VR", "--force-VR", "--stereo-twoview", "--show-patient-name", "--reg"});
    ASSERT_TRUE(all.parsed);
    // Pairs each field with its switch, so that one loop checks it set on the full line and clear
    // on the baseline. A new flag needs its switch in the line above and a row here.
    const std::vector<std::pair<bool CommandLineSwitches::*, const char*>> flags = {
        {&CommandLineSwitches::windowed, "windowed"},
        {&CommandLineSwitches::stereoPassive, "stereo-passive"},
        {&CommandLineSwitches::noBodyArea, "no-bodyarea"},
        {&CommandLineSwitches::noInfoForm, "no-infoform"},
        {&CommandLineSwitches::noAutocomplete, "no-autocomplete"},
        {&CommandLineSwitches::noBodyAreaTexture, "no-bodyareatexture"},
        {&CommandLineSwitches::emulateThinClient, "emulate-thinclient"},
        {&CommandLineSwitches::disableArchive, "disable-archive"},
        {&CommandLineSwitches::disablePACS, "disable-PACS"},
        {&CommandLineSwitches::noSaveFiles, "no-savefiles"},
        {&CommandLineSwitches::ignoreVR, "ignore-VR"},
        {&CommandLineSwitches::forceVR, "force-VR"}};
    for (const auto& [flag, name] : flags) {
        EXPECT_TRUE(all.*flag) << name;
        EXPECT_FALSE(none.*flag) << name;
    }
}

TEST(CommandLine, SwitchesReachTheProcessWideValues) {
    // These values are process-wide, so they are changed in a child process and the other tests
    // keep the defaults.
    testsupport::InChildProcess([] {
        Parse({"--windowed", "--stereo-passive", "--emulate-thinclient", "--disable-PACS", "--force-VR",
               "--no-savefiles"});
        EXPECT_FALSE(GL::FullScreen);
        // Passive stereo is mode 1 and splits the view into two columns in one row.
        EXPECT_EQ(GL::StereoMode.load(), 1);
        EXPECT_EQ(GL::GridColumns, 2);
        EXPECT_EQ(GL::GridRows, 1);
        EXPECT_TRUE(IsRemoteSession());
        EXPECT_TRUE(StorageServerDisabled);
        EXPECT_TRUE(ForceVR);
        EXPECT_TRUE(NoSaveFiles);
        // The last two switches were not on the line, so their values must stay off.
        EXPECT_FALSE(IgnoreVR);
        EXPECT_FALSE(ArchiveDisabled);
    });
}

// Only "--debug" and "--help" survive a line the parser does not accept.
TEST(CommandLine, ALineThatDoesNotParseChangesNothing) {
    // Each line with arguments starts with a valid "--windowed", so a parser that applied switches
    // while still reading would turn FullScreen off and fail the check.
    const std::vector<std::vector<std::string>> lines = {
        {"--windowed", "-w"},                   // the help text's dash form is no switch
        {"--windowed", "C:\\Scans\\knee.dcm"},  // a file dropped on the program's icon
        {"--windowed", "--width"},              // a switch without its value
        {"--windowed", "--unknown"},
        {}};                                    // no argument at all
    for (const std::vector<std::string>& line : lines) {
        SCOPED_TRACE(line.empty() ? "no argument" : line.back());
        testsupport::InChildProcess([&line] {
            // Built by hand because Arguments takes an initializer list, which cannot be made from
            // a vector at run time.
            std::vector<std::string> texts = {"velkora"};
            texts.insert(texts.end(), line.begin(), line.end());
            std::vector<char*> pointers;
            for (std::string& text : texts) pointers.push_back(text.data());
            ParseCommandLine(int(pointers.size()), pointers.data());
            EXPECT_FALSE(ReadCommandLine(int(pointers.size()), pointers.data()).parsed);
            EXPECT_TRUE(GL::FullScreen);
        });
    }
}

TEST(CommandLine, DebugBeforeAFaultStillOpensTheConsole) {
    // "-w" makes the line fail, yet the "--debug" read before it must still be reported.
    EXPECT_TRUE(Read({"--debug", "-w"}).debugConsole);
    EXPECT_FALSE(Read({"--debug", "-w"}).parsed);
    EXPECT_TRUE(Read({"--debug", "--windowed"}).debugConsole);
    EXPECT_FALSE(Read({"--windowed"}).debugConsole);
}

TEST(CommandLine, HelpPrintsTheUsageAndEndsTheProgramWithoutWaitingForAPipe) {
    const std::string usageFile = ::testing::TempDir() + "velkora-usage.txt";
    // In this style the child runs the test binary afresh up to the statement below, instead of
    // going on from a fork of a process that may have threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The death test itself captures only stderr, so the child sends stdout to a file. With stdin
    // at /dev/null a read meets end of file at once instead of blocking. If Parse returned instead
    // of ending the program, the test would fail.
    EXPECT_EXIT(
        {
            std::freopen(usageFile.c_str(), "w", stdout);
            std::freopen("/dev/null", "r", stdin);
            Parse({"--windowed", "--help"});
        },
        ::testing::ExitedWithCode(0), "");
    std::ifstream file(usageFile);
    std::stringstream text;
    text << file.rdbuf();
    const std::string usage = text.str();
    // Matched letter for letter, "Intial" included, so a change to the help's wording must be made
    // here too.
    for (const char* expected :
         {"General Options", "Stereo Options", "Display Options", "Functional Options", "Anonymity Options",
          "Debug Options", "print this help text and exit", "[s]ize : integer (50..3840)",
          "Intial opacity of the GUI elements", "Semi-Auto Registration", "--disable-PACS", "-DP", "-NVR"})
        EXPECT_NE(usage.find(expected), std::string::npos) << expected << "\n" << usage;
    std::remove(usageFile.c_str());
}
