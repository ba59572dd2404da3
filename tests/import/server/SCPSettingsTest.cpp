#include <gtest/gtest.h>

#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "import/server/SCPSettings.h"
#include "import/support/DicomFixtures.h"
#include "support/LogCapture.h"

namespace {

using importtest::ScratchFolder;

struct RecordCase {
    std::string name;
    std::string alias;
    std::string title;
    std::string port;
    bool kept;
    int readPort;
};

void PrintTo(const RecordCase& record, std::ostream* out) { *out << record.name; }

class SettingsRecord : public ::testing::TestWithParam<RecordCase> {};

std::string SettingsText(const std::vector<RecordCase>& records) {
    std::string text = "<Settings>\n";
    text += R"(  <Setting Alias="Good" Title="GOOD1" Port="4242"/>)" "\n";
    for (const RecordCase& record : records)
        text += "  <Setting Alias=\"" + record.alias + "\" Title=\"" + record.title + "\" Port=\"" + record.port +
                "\"/>\n";
    return text + "</Settings>\n";
}

TEST_P(SettingsRecord, IsKeptOrSkippedWithItsPort) {
    const RecordCase& record = GetParam();
    ScratchFolder folder("settings-" + record.name);
    std::ofstream(folder.Native("SCPSettings.xml")) << SettingsText({record});
    LoadSCPSettings(folder.Text("SCPSettings.xml"));
    ASSERT_EQ(SCPSettings().size(), record.kept ? 2u : 1u);
    EXPECT_EQ(SCPSettings()[0].Alias, "Good");
    if (record.kept) {
        EXPECT_EQ(SCPSettings()[1].Port, record.readPort);
        EXPECT_EQ(SCPSettings()[1].Alias, String(record.alias).Trim());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Records, SettingsRecord,
    ::testing::Values(RecordCase{"UnderscoreInTitle", "Store", "STORE_SCP", "104", false, 0},
                      RecordCase{"EmptyAlias", "", "TITLE", "104", false, 0},
                      RecordCase{"BlankAlias", "   ", "TITLE", "104", false, 0},
                      RecordCase{"LeadingBlankPort", "Store", "TITLE", " 104", true, 104},
                      RecordCase{"TrailingLettersPort", "Store", "TITLE", "104abc", true, 104},
                      RecordCase{"PortAboveRange", "Store", "TITLE", "70000", false, 0},
                      RecordCase{"PortZero", "Store", "TITLE", "0", false, 0},
                      RecordCase{"NegativePort", "Store", "TITLE", "-5", false, 0},
                      RecordCase{"HugePort", "Store", "TITLE", "99999999999999999999", false, 0},
                      RecordCase{"NoDigits", "Store", "TITLE", "abc", false, 0},
                      RecordCase{"EmptyTitle", " Spaced ", "", "11112", true, 11112}),
    [](const ::testing::TestParamInfo<RecordCase>& info) { return info.param.name; });

TEST(SettingsDocument, OnlyBadRecordsAreReplacedByTheDefaultWithALogLine) {
    ScratchFolder folder("settings-bad-records");
    const String path = folder.Text("SCPSettings.xml");
    std::ofstream(folder.Native("SCPSettings.xml"))
        << R"(<Settings><Setting Alias="" Title="A" Port="1"/><Setting Alias="X" Title="A_B" Port="2"/></Settings>)";
    testsupport::LogCapture log;
    LoadSCPSettings(path);
    EXPECT_TRUE(log.HasMessage("Loaded SCP Settings File " + path + ", but no settings were specified, writing a new one."));
    ASSERT_EQ(SCPSettings().size(), 1u);
    EXPECT_EQ(SCPSettings()[0].Alias, "Velkora");
    // The rewritten document reads back as the default record without a log line.
    testsupport::LogCapture second;
    LoadSCPSettings(path);
    EXPECT_TRUE(second.Messages().empty());
    ASSERT_EQ(SCPSettings().size(), 1u);
    EXPECT_EQ(SCPSettings()[0].Title, "RAVUVIROVE");
    EXPECT_EQ(SCPSettings()[0].Port, 104);
}

TEST(SettingsDocument, MalformedOrMissingFileIsRewrittenAsTheDefaultDocument) {
    for (const bool missing : {false, true}) {
        ScratchFolder folder(missing ? "settings-missing" : "settings-malformed");
        const String path = folder.Text("SCPSettings.xml");
        if (!missing) std::ofstream(folder.Native("SCPSettings.xml")) << "<Settings><Setting Alias=";
        testsupport::LogCapture log;
        LoadSCPSettings(path);
        EXPECT_TRUE(log.HasMessage("Unable to properly parse " + path + ", writing a new one."));
        std::ifstream written(folder.Native("SCPSettings.xml"));
        const std::string text((std::istreambuf_iterator<char>(written)), std::istreambuf_iterator<char>());
        EXPECT_EQ(text, "<Settings>\n    <Setting Alias=\"Velkora\" Title=\"RAVUVIROVE\" Port=\"104\" UseTLS=\"false\"/>\n</Settings>\n");
    }
}

TEST(SettingsDocument, NoSettingsRootGivesTheDefaultAndLeavesTheFile) {
    ScratchFolder folder("settings-no-root");
    std::ofstream(folder.Native("SCPSettings.xml")) << "<Other/>";
    LoadSCPSettings(folder.Text("SCPSettings.xml"));
    ASSERT_EQ(SCPSettings().size(), 1u);
    EXPECT_EQ(SCPSettings()[0].Alias, "Velkora");
    std::ifstream written(folder.Native("SCPSettings.xml"));
    const std::string text((std::istreambuf_iterator<char>(written)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "<Other/>");
}

TEST(SettingsDocument, TlsIdentityRoundTrips) {
    ScratchFolder folder("settings-tls");
    const String path = folder.Text("SCPSettings.xml");
    SCPSettings() = {SCPSetting{"Secure", "SECURE", 11113, true, "key.pem", "cert.pem"}};
    SaveSCPSettings(path);
    SCPSettings().clear();
    LoadSCPSettings(path);
    ASSERT_EQ(SCPSettings().size(), 1u);
    EXPECT_TRUE(SCPSettings()[0].UseTLS);
    EXPECT_EQ(SCPSettings()[0].PrivateKey, "key.pem");
    EXPECT_EQ(SCPSettings()[0].Certificate, "cert.pem");
}

}  // namespace
