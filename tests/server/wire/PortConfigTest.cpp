// "Port.cfg": the settings read from it, the lines logged, and when the file
// is written (missing) or left as it is (everything else).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "server/wire/PortConfig.h"
#include "support/FileText.h"
#include "support/KilledBeforeRename.h"
#include "support/LogCapture.h"

namespace {

namespace fs = std::filesystem;

// As tinyxml2 prints two top-level elements: each on a line of its own, with
// an empty line between them.
const std::string kDefaultFile = "<ConnectionPort Value=\"63026\"/>\n\n<ShouldUpdate Value=\"0\"/>\n";

// A folder of the test's own holding the file (or none).
class PortFile : public ::testing::Test {
protected:
    // Sets the path but makes no file, so a test that calls Initialize without Write sees a
    // missing file. The random folder name keeps tests that run at the same time from sharing a
    // Port.cfg.
    void SetUp() override {
        std::random_device random;
        folder_ = fs::current_path() / ("port-" + std::to_string(random()));
        fs::create_directories(folder_);
        path_ = (folder_ / "Port.cfg").string();
    }
    // Removes the folder with its contents, including whatever a killed save may have left beside
    // the file.
    void TearDown() override { fs::remove_all(folder_); }

    // Replaces any earlier content, which lets the loops below reuse one path. The temporary
    // stream closes at the end of the statement, so the bytes are in the file before Initialize
    // reads it.
    void Write(const std::string& text) { std::ofstream(path_, std::ios::binary) << text; }
    std::string Text() const { return testsupport::ReadFileText(path_); }

    fs::path folder_;
    std::string path_;
};

TEST_F(PortFile, AMissingFileIsCreatedWithTheDefaults) {
    PortConfig::Initialize(path_);
    EXPECT_EQ(PortConfig::GetConnectionPort(), 63026);
    EXPECT_FALSE(PortConfig::ShouldUpdate());
    EXPECT_EQ(Text(), kDefaultFile);
}

// An element without a Value still counts as present: the port falls back to 63026 and
// ShouldUpdate is read as usual.
TEST_F(PortFile, APortWithoutValueIsTheDefault) {
    Write("<ConnectionPort/>\n<ShouldUpdate Value=\"1\"/>");
    PortConfig::Initialize(path_);
    EXPECT_EQ(PortConfig::GetConnectionPort(), 63026);
    EXPECT_TRUE(PortConfig::ShouldUpdate());
}

TEST_F(PortFile, ACompleteFileIsLeftAsItIs) {
    // The uneven spacing differs from what a save would print, so even a rewrite with the same
    // values would change the bytes and be seen. The 7 shows that a number other than 1 also means
    // true.
    const std::string text = "<ConnectionPort   Value=\"6000\" />\n\n  <ShouldUpdate Value=\"7\"/>";
    Write(text);
    testsupport::LogCapture log;
    PortConfig::Initialize(path_);
    EXPECT_EQ(PortConfig::GetConnectionPort(), 6000);
    EXPECT_TRUE(PortConfig::ShouldUpdate());
    EXPECT_EQ(Text(), text);
    const std::vector<std::string> messages = log.Messages();
    // Exactly two lines: a complete file adds no message about a flaw.
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0], "Connection Port: 6000");
    // The number from the file is logged, not the flag made from it.
    EXPECT_EQ(messages[1], "Should Update: 7");
}

struct FlawedCase {
    const char* name;
    std::string text;
    // The port expected after Initialize: 5000 where the port could be read in spite of the flaw,
    // otherwise the default 63026.
    int port;
    // What the log line says besides the file's path.
    std::string reason;
};

// A file the user wrote is never written over: what it gave is used (the
// defaults for the rest), a log line names the file and why, and the bytes
// stay.
TEST_F(PortFile, AFlawedOrCutFileIsLoggedAndKeptAsItIs) {
    // Dropping the last 8 characters, e="1"/> and the newline, leaves a second line that ends in
    // <ShouldUpdate Valu. The port element before it is whole, yet 63026 is expected: a text that
    // does not parse yields no settings, while one that parses with a bad ShouldUpdate keeps its
    // port of 5000.
    const std::string whole = "<ConnectionPort Value=\"5000\"/>\n<ShouldUpdate Value=\"1\"/>\n";
    const std::vector<FlawedCase> cases = {
        {"only the port", "<ConnectionPort Value=\"5000\"/>", 5000, "(no element ShouldUpdate at the top)"},
        {"nested under a root", "<Settings><ConnectionPort Value=\"5000\"/><ShouldUpdate Value=\"1\"/></Settings>",
         63026, "(no element ConnectionPort at the top)"},
        {"unclosed element", "<ConnectionPort Value=\"5000\"", 63026, "(line 1: XML_ERROR_PARSING_ELEMENT)"},
        {"cut in the second element", whole.substr(0, whole.size() - 8), 63026, "(line 2: "},
        {"cut to nothing", "", 63026, "(XML_ERROR_EMPTY_DOCUMENT)"},
        {"update no integer", "<ConnectionPort Value=\"5000\"/>\n<ShouldUpdate Value=\"yes\"/>", 5000,
         "(line 2: ShouldUpdate Value \"yes\" is no integer)"},
    };
    for (const FlawedCase& c : cases) {
        SCOPED_TRACE(c.name);
        Write(c.text);
        testsupport::LogCapture log;
        PortConfig::Initialize(path_);
        EXPECT_EQ(PortConfig::GetConnectionPort(), c.port);
        EXPECT_EQ(Text(), c.text) << "the user's bytes stay";
        bool named = false;
        for (const std::string& message : log.Messages())
            named = named || (message.rfind("Unable to read " + path_ + " fully " + c.reason, 0) == 0 &&
                              message.find("keeping the file") != std::string::npos);
        EXPECT_TRUE(named) << ::testing::PrintToString(log.Messages());
    }
}

TEST_F(PortFile, ASaveKilledBeforeItsRenameLeavesTheOldFileWhole) {
    const std::string before = "<ConnectionPort Value=\"6000\"/>\n<ShouldUpdate Value=\"0\"/>\n";
    Write(before);
    PortConfig::Initialize(path_);
    ASSERT_EQ(PortConfig::GetConnectionPort(), 6000);
    // The note is added after Initialize, so the file now differs from anything Save would write.
    // If a killed save had touched the file in place, the note would be lost.
    std::ofstream(path_, std::ios::binary | std::ios::app) << "<!-- the user's note -->";
    testsupport::SaveKilledBeforeRename([&] { static_cast<void>(PortConfig::Save(path_)); });
    EXPECT_EQ(Text(), before + "<!-- the user's note -->");
    // Not killed, the save replaces the file whole.
    EXPECT_TRUE(PortConfig::Save(path_));
    // The note is gone because Save writes the settings held in memory and merges nothing from the
    // old file.
    EXPECT_EQ(Text(), "<ConnectionPort Value=\"6000\"/>\n\n<ShouldUpdate Value=\"0\"/>\n");
}

// A port text and the log line it must cause.
struct RangeCase {
    const char* value;
    const char* line;
};

TEST_F(PortFile, APortOutsideOneTo65535IsTheDefaultAndTheFileStays) {
    // 70000 and -5 are read as numbers and logged as such. The leading space of " 5000" and the
    // eleven digits of 99999999999, too many for 32 bits, both end up as 0, which is out of range
    // as well.
    const std::vector<RangeCase> cases = {
        {" 5000", "Connection Port out of range: 0"},
        {"70000", "Connection Port out of range: 70000"},
        {"-5", "Connection Port out of range: -5"},
        {"99999999999", "Connection Port out of range: 0"},
    };
    for (const RangeCase& c : cases) {
        const std::string text =
            std::string("<ConnectionPort Value=\"") + c.value + "\"/>\n<ShouldUpdate Value=\"0\"/>\n";
        Write(text);
        testsupport::LogCapture log;
        PortConfig::Initialize(path_);
        // A port out of range is replaced, not clamped: 70000 becomes 63026, not 65535.
        EXPECT_EQ(PortConfig::GetConnectionPort(), 63026) << c.value;
        EXPECT_TRUE(log.HasMessage(c.line)) << c.value;
        EXPECT_EQ(Text(), text) << c.value;
    }
}

// The settings passed in hold port 1234, so the 63026 shows that an unreadable port takes the
// default and not the earlier value. The reading still counts as complete, unlike one with an
// unreadable ShouldUpdate.
TEST(PortConfigText, APortTextThatIsNoNumberIsTheDefaultWithoutARangeLine) {
    const PortConfigReading reading =
        ReadPortConfigText("<ConnectionPort Value=\"abc\"/><ShouldUpdate Value=\"0\"/>", {1234, true});
    EXPECT_TRUE(reading.complete);
    EXPECT_EQ(reading.settings.connectionPort, 63026);
    EXPECT_FALSE(reading.settings.shouldUpdate);
    EXPECT_EQ(reading.logLines, (std::vector<String>{"Connection Port: abc", "Should Update: 0"}));
}

// The flaw does not undo what was read before it: the port is the text's 4000, and only the flag
// stays at the value passed in.
TEST(PortConfigText, AnIncompleteTextKeepsWhatItRead) {
    const PortConfigReading reading =
        ReadPortConfigText("<ConnectionPort Value=\"4000\"/><ShouldUpdate Value=\"yes\"/>", {1234, true});
    EXPECT_FALSE(reading.complete);
    EXPECT_EQ(reading.settings.connectionPort, 4000);
    EXPECT_TRUE(reading.settings.shouldUpdate) << "kept from before";
}

TEST(PortConfigText, SavedSettingsReadBackTheSame) {
    // Both ends of the port range and the defaults.
    for (const PortSettings settings : {PortSettings{1, false}, PortSettings{65535, true}, PortSettings{}}) {
        const PortConfigReading reading = ReadPortConfigText(PortConfigText(settings));
        // Checked besides the values, because a failed reading could still match the default
        // settings by chance.
        EXPECT_TRUE(reading.complete);
        EXPECT_EQ(reading.settings.connectionPort, settings.connectionPort);
        EXPECT_EQ(reading.settings.shouldUpdate, settings.shouldUpdate);
    }
}

}  // namespace
