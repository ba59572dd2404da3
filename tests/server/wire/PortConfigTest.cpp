// "Port.cfg": the settings read from it, the lines logged, and when the file
// is written back (missing, unreadable or incomplete) or left as it is.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "server/wire/PortConfig.h"
#include "support/FileText.h"
#include "support/LogCapture.h"

namespace {

namespace fs = std::filesystem;

// As tinyxml2 prints two top-level elements: each on a line of its own, with
// an empty line between them.
const std::string kDefaultFile = "<ConnectionPort Value=\"63026\"/>\n\n<ShouldUpdate Value=\"0\"/>\n";

// A folder of the test's own holding the file (or none).
class PortFile : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device random;
        folder_ = fs::current_path() / ("port-" + std::to_string(random()));
        fs::create_directories(folder_);
        path_ = (folder_ / "Port.cfg").string();
    }
    void TearDown() override { fs::remove_all(folder_); }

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

TEST_F(PortFile, AFileWithOnlyThePortKeepsItAndGainsShouldUpdate) {
    Write("<ConnectionPort Value=\"5000\"/>");
    testsupport::LogCapture log;
    PortConfig::Initialize(path_);
    EXPECT_EQ(PortConfig::GetConnectionPort(), 5000);
    EXPECT_EQ(Text(), "<ConnectionPort Value=\"5000\"/>\n\n<ShouldUpdate Value=\"0\"/>\n");
    EXPECT_TRUE(log.HasMessage("Connection Port: 5000"));
}

TEST_F(PortFile, APortWithoutValueIsTheDefault) {
    Write("<ConnectionPort/>\n<ShouldUpdate Value=\"1\"/>");
    PortConfig::Initialize(path_);
    EXPECT_EQ(PortConfig::GetConnectionPort(), 63026);
    EXPECT_TRUE(PortConfig::ShouldUpdate());
}

TEST_F(PortFile, ACompleteFileIsLeftAsItIs) {
    const std::string text = "<ConnectionPort   Value=\"6000\" />\n\n  <ShouldUpdate Value=\"7\"/>";
    Write(text);
    testsupport::LogCapture log;
    PortConfig::Initialize(path_);
    EXPECT_EQ(PortConfig::GetConnectionPort(), 6000);
    EXPECT_TRUE(PortConfig::ShouldUpdate());
    EXPECT_EQ(Text(), text);
    const std::vector<std::string> messages = log.Messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0], "Connection Port: 6000");
    EXPECT_EQ(messages[1], "Should Update: 7");
}

TEST_F(PortFile, ElementsNestedUnderARootCountAsMissing) {
    Write("<Settings><ConnectionPort Value=\"5000\"/><ShouldUpdate Value=\"1\"/></Settings>");
    PortConfig::Initialize(path_);
    EXPECT_EQ(PortConfig::GetConnectionPort(), 63026);
    EXPECT_FALSE(PortConfig::ShouldUpdate());
    EXPECT_EQ(Text(), kDefaultFile);
}

TEST_F(PortFile, AnUnreadableFileIsOverwrittenWithTheDefaults) {
    Write("<ConnectionPort Value=\"5000\"");
    PortConfig::Initialize(path_);
    EXPECT_EQ(PortConfig::GetConnectionPort(), 63026);
    EXPECT_EQ(Text(), kDefaultFile);
}

struct RangeCase {
    const char* value;
    const char* line;
};

TEST_F(PortFile, APortOutsideOneTo65535IsTheDefaultAndTheFileStays) {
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
        EXPECT_EQ(PortConfig::GetConnectionPort(), 63026) << c.value;
        EXPECT_TRUE(log.HasMessage(c.line)) << c.value;
        EXPECT_EQ(Text(), text) << c.value;
    }
}

TEST(PortConfigText, APortTextThatIsNoNumberIsTheDefaultWithoutARangeLine) {
    const PortConfigReading reading =
        ReadPortConfigText("<ConnectionPort Value=\"abc\"/><ShouldUpdate Value=\"0\"/>", {1234, true});
    EXPECT_TRUE(reading.complete);
    EXPECT_EQ(reading.settings.connectionPort, 63026);
    EXPECT_FALSE(reading.settings.shouldUpdate);
    EXPECT_EQ(reading.logLines, (std::vector<String>{"Connection Port: abc", "Should Update: 0"}));
}

TEST(PortConfigText, AnIncompleteTextKeepsWhatItRead) {
    const PortConfigReading reading =
        ReadPortConfigText("<ConnectionPort Value=\"4000\"/><ShouldUpdate Value=\"yes\"/>", {1234, true});
    EXPECT_FALSE(reading.complete);
    EXPECT_EQ(reading.settings.connectionPort, 4000);
    EXPECT_TRUE(reading.settings.shouldUpdate) << "kept from before";
}

TEST(PortConfigText, SavedSettingsReadBackTheSame) {
    for (const PortSettings settings : {PortSettings{1, false}, PortSettings{65535, true}, PortSettings{}}) {
        const PortConfigReading reading = ReadPortConfigText(PortConfigText(settings));
        EXPECT_TRUE(reading.complete);
        EXPECT_EQ(reading.settings.connectionPort, settings.connectionPort);
        EXPECT_EQ(reading.settings.shouldUpdate, settings.shouldUpdate);
    }
}

}  // namespace
