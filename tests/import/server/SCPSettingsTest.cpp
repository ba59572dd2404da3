/*
 * Writes settings documents into scratch folders, loads them with LoadSCPSettings and checks what
 * is then served, logged and left on disk. The loaded records are read through SCPSettings(), a
 * shared list that a load replaces and that the saving tests assign to before SaveSCPSettings. The
 * size is asserted before the list is indexed, since a shorter list would be read past its end. A
 * bad record is skipped while its neighbours are served, and a document that yields no record
 * gives the default one.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "import/server/SCPSettings.h"
#include "import/support/DicomFixtures.h"
#include "support/KilledBeforeRename.h"
#include "support/LogCapture.h"

namespace {

using importtest::ScratchFolder;

// The name becomes part of the GoogleTest name and of the scratch folder's name, so it has to be
// unique and made of letters, digits or underscores. readPort is compared when kept is true.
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

// The Good record comes first, so a kept record is at index 1 and a skipped one leaves a list of
// one. Values are joined in without XML escaping: a quote or an ampersand in a case would break
// the document.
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
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the load opens it.
    std::ofstream(folder.Native("SCPSettings.xml")) << SettingsText({record});
    LoadSCPSettings(folder.Text("SCPSettings.xml"));
    ASSERT_EQ(SCPSettings().size(), record.kept ? 2u : 1u);
    EXPECT_EQ(SCPSettings()[0].Alias, "Good");
    if (record.kept) {
        EXPECT_EQ(SCPSettings()[1].Port, record.readPort);
        EXPECT_EQ(SCPSettings()[1].Alias, String(record.alias).Trim());
    }
}

// Blanks before the port and letters after it are ignored, so " 104" and 104abc both give 104,
// while abc gives no port. 70000 lies above 65535, the highest TCP port, and the twenty nines
// exceed even an unsigned 64-bit integer. An alias of blanks drops the record, but an empty title
// does not.
INSTANTIATE_TEST_SUITE_P(
    Records, SettingsRecord,
    ::testing::Values(RecordCase{"UnderscoreInTitle", "Store", "STORE_SCP", "104", true, 104},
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

// Binary mode keeps line ends untranslated, as the callers compare bytes. A file that can't be
// opened reads as an empty string.
std::string FileText(const ScratchFolder& folder) {
    std::ifstream written(folder.Native("SCPSettings.xml"), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(written)), std::istreambuf_iterator<char>());
}

bool SomeMessageHolds(const testsupport::LogCapture& log, const std::vector<std::string>& parts) {
    for (const std::string& message : log.Messages()) {
        bool all = true;
        for (const std::string& part : parts) all = all && message.find(part) != std::string::npos;
        if (all) return true;
    }
    return false;
}

struct FlawedDocument {
    const char* name;
    std::string text;
    // What the log line says besides the file's path.
    std::vector<std::string> logged;
    // The records served: the default record alone when empty.
    std::vector<std::string> aliases;
};

// A document the user wrote with a flaw is never written over: the log names
// the file and the line, the bytes stay, and the server runs with what could
// be read, the default record when nothing could.
TEST(SettingsDocument, AFlawedDocumentIsLoggedWithItsLineAndKeptAsItIs) {
    const std::string secure =
        R"(  <Setting Alias="Secure" Title="SECURE" Port="11113" UseTLS="true" PrivateKey="key.pem" Certificate="cert.pem">)";
    const std::string second = R"(  <Setting Alias="Second" Title="SECOND" Port="11114"/>)";
    const std::string whole = "<Settings>\n" + std::string(R"(  <Setting Alias="A" Title="MY_SCP" Port="11115"/>)") +
                              "\n" + second + "\n</Settings>\n";
    const FlawedDocument cases[] = {
        {"unclosed element", "<Settings>\n" + secure + "\n" + second + "\n</Settings>\n",
         {"Unable to properly parse ", "line 2", "keeping the file"}, {}},
        {"cut in the second record", whole.substr(0, whole.find("Second") + 3),
         {"Unable to properly parse ", "line 3", "keeping the file"}, {}},
        {"cut to nothing", "", {"Unable to properly parse ", "keeping the file"}, {}},
        {"no root Settings", "<Other/>", {"has no element Settings", "keeping the file"}, {}},
        {"only bad records",
         "<Settings>\n<Setting Alias=\"\" Title=\"A\" Port=\"1\"/>\n<Setting Alias=\"X\" Title=\"A\\B\" Port=\"2\"/>\n</Settings>",
         {"Loaded SCP Settings File ", "no settings were specified", "keeping the file"}, {}},
        {"one bad record among good ones",
         "<Settings>\n" + second + "\n  <Setting Alias=\"Bad\" Title=\"SEVENTEEN-CHARS-X\" Port=\"11116\"/>\n" +
             second + "\n</Settings>\n",
         {"Skipped record 2 (line 3) of ", "is no AE title"}, {"Second", "Second"}},
        {"a port that is no port",
         "<Settings>\n  <Setting Alias=\"P\" Title=\"P\" Port=\"99999\"/>\n</Settings>\n",
         {"Skipped record 1 (line 2) of ", "is no TCP port"}, {}},
    };
    for (const FlawedDocument& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFolder folder("settings-flawed");
        const String path = folder.Text("SCPSettings.xml");
        std::ofstream(folder.Native("SCPSettings.xml"), std::ios::binary) << c.text;
        testsupport::LogCapture log;
        LoadSCPSettings(path);
        EXPECT_EQ(FileText(folder), c.text) << "the user's bytes stay";
        std::vector<std::string> logged = c.logged;
        logged.push_back(path);
        EXPECT_TRUE(SomeMessageHolds(log, logged)) << ::testing::PrintToString(log.Messages());
        EXPECT_FALSE(log.HasMessage("Unable to properly parse " + path + ", writing a new one."));
        if (c.aliases.empty()) {
            ASSERT_EQ(SCPSettings().size(), 1u);
            EXPECT_EQ(SCPSettings()[0].Alias, "Velkora");
            EXPECT_EQ(SCPSettings()[0].Port, 104);
        } else {
            ASSERT_EQ(SCPSettings().size(), c.aliases.size());
            for (std::size_t i = 0; i < c.aliases.size(); ++i) EXPECT_EQ(SCPSettings()[i].Alias, c.aliases[i]);
        }
    }
}

TEST(SettingsDocument, AMissingFileIsWrittenAsTheDefaultDocument) {
    ScratchFolder folder("settings-missing");
    const String path = folder.Text("SCPSettings.xml");
    testsupport::LogCapture log;
    LoadSCPSettings(path);
    EXPECT_TRUE(log.HasMessage("Unable to properly parse " + path + ", writing a new one."));
    // The comparison is byte for byte, so the writer's indentation, attribute order and final
    // newline are fixed here too.
    EXPECT_EQ(FileText(folder),
              "<Settings>\n    <Setting Alias=\"Velkora\" Title=\"RAVUVIROVE\" Port=\"104\" UseTLS=\"false\"/>\n</Settings>\n");
    // The written document reads back as the default record without a log line.
    testsupport::LogCapture second;
    LoadSCPSettings(path);
    EXPECT_TRUE(second.Messages().empty());
    ASSERT_EQ(SCPSettings().size(), 1u);
    EXPECT_EQ(SCPSettings()[0].Title, "RAVUVIROVE");
}

// Every title DICOM allows for an application entity is served as written,
// blanks at either end aside; others are skipped.
TEST(SettingsDocument, AETitlesReadBack) {
    struct TitleCase {
        std::string written;
        bool kept;
        std::string read;
    };
    // Sixteen characters pass and seventeen do not. The padded title has 16 characters as written
    // and 12 once trimmed. The last literal is split because a hex escape takes in the hex digits
    // that follow, so the C of CHO would otherwise join it.
    const TitleCase cases[] = {
        {"MY_SCP", true, "MY_SCP"},
        {"BACKUP-1", true, "BACKUP-1"},
        {"ABCDEFGHIJKLMNOP", true, "ABCDEFGHIJKLMNOP"},
        {"MY SCP", true, "MY SCP"},
        {"  PADDED-TO-16  ", true, "PADDED-TO-16"},
        {"lower.case+sign=", true, "lower.case+sign="},
        {"ABCDEFGHIJKLMNOPQ", false, ""},
        {"BACK\\SLASH", false, ""},
        {"TAB\tINSIDE", false, ""},
        {"\xC3\x89" "CHO", false, ""},
    };
    for (const TitleCase& c : cases) {
        SCOPED_TRACE(c.written);
        ScratchFolder folder("settings-title");
        const std::string text = "<Settings><Setting Alias=\"Title\" Title=\"" + c.written + "\" Port=\"11117\"/></Settings>";
        std::ofstream(folder.Native("SCPSettings.xml"), std::ios::binary) << text;
        LoadSCPSettings(folder.Text("SCPSettings.xml"));
        ASSERT_EQ(SCPSettings().size(), 1u);
        EXPECT_EQ(SCPSettings()[0].Alias, c.kept ? "Title" : "Velkora");
        if (c.kept) EXPECT_EQ(SCPSettings()[0].Title, c.read);
        EXPECT_EQ(FileText(folder), text);
        // What is served is written back as it reads.
        SaveSCPSettings(folder.Text("Saved.xml"));
        // A copy, because the next load replaces the shared list. For a skipped title it is the
        // default record that makes the round trip.
        const std::vector<SCPSetting> served = SCPSettings();
        LoadSCPSettings(folder.Text("Saved.xml"));
        ASSERT_EQ(SCPSettings().size(), 1u);
        EXPECT_EQ(SCPSettings()[0].Title, served[0].Title);
    }
}

TEST(SettingsDocument, ASaveKilledBeforeItsRenameLeavesTheOldFileWhole) {
    ScratchFolder folder("settings-killed");
    const String path = folder.Text("SCPSettings.xml");
    const std::string before = R"(<Settings><Setting Alias="Old" Title="OLD" Port="11118"/></Settings>)";
    std::ofstream(folder.Native("SCPSettings.xml"), std::ios::binary) << before;
    // The old bytes survive this when the save writes to another file and renames it into place as
    // its last step; writing into SCPSettings.xml directly would have changed it by then.
    testsupport::SaveKilledBeforeRename([&] {
        SCPSettings() = {SCPSetting{"New", "NEW", 11119, false, "", ""}};
        SaveSCPSettings(path);
    });
    EXPECT_EQ(FileText(folder), before);
    LoadSCPSettings(path);
    ASSERT_EQ(SCPSettings().size(), 1u);
    EXPECT_EQ(SCPSettings()[0].Alias, "Old");
}

TEST(SettingsDocument, NoSettingsRootGivesTheDefaultAndLeavesTheFile) {
    ScratchFolder folder("settings-no-root");
    std::ofstream(folder.Native("SCPSettings.xml")) << "<Other/>";
    LoadSCPSettings(folder.Text("SCPSettings.xml"));
    ASSERT_EQ(SCPSettings().size(), 1u);
    EXPECT_EQ(SCPSettings()[0].Alias, "Velkora");
    EXPECT_EQ(FileText(folder), "<Other/>");
}

TEST(SettingsDocument, TlsIdentityRoundTrips) {
    ScratchFolder folder("settings-tls");
    const String path = folder.Text("SCPSettings.xml");
    // The values are alias, title, port, TLS use, private key and certificate, in that order. The
    // test creates no key or certificate file: the record has to load without them.
    SCPSettings() = {SCPSetting{"Secure", "SECURE", 11113, true, "key.pem", "cert.pem"}};
    SaveSCPSettings(path);
    // Without this the checks below could pass on the record assigned above, even if the load did
    // nothing.
    SCPSettings().clear();
    LoadSCPSettings(path);
    ASSERT_EQ(SCPSettings().size(), 1u);
    EXPECT_TRUE(SCPSettings()[0].UseTLS);
    EXPECT_EQ(SCPSettings()[0].PrivateKey, "key.pem");
    EXPECT_EQ(SCPSettings()[0].Certificate, "cert.pem");
}

}  // namespace
