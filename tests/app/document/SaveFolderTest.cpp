// The save folder the document decides when it is made: "save_to.cfg" only
// in a remote session, its first line expanded and made a folder, and the
// default folder for everything that cannot be used; the log line names the
// folder each time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/document/EnvironmentExpansion.h"
#include "app/document/GLDocument.h"
#include "gl/window/RemoteSession.h"
#include "gui/root/SaveDirectory.h"
#include "support/LogCapture.h"
#include "support/WorkingDirectoryScope.h"

namespace {

namespace fs = std::filesystem;

// HOME points at the test's working directory for the test's length.
class HomeScope {
public:
    // The old value is copied into a string before setenv runs, because the pointer getenv returns
    // need not stay valid once the variable changes.
    explicit HomeScope(const fs::path& home) {
        if (const char* saved = std::getenv("HOME")) saved_ = saved;
        setenv("HOME", home.c_str(), 1);
    }
    ~HomeScope() {
        // A HOME that was not set before is removed again; setting it to an empty text would leave
        // later tests with a name that exists.
        if (saved_)
            setenv("HOME", saved_->c_str(), 1);
        else
            unsetenv("HOME");
    }

private:
    std::optional<std::string> saved_;
};

struct SaveFolderCase {
    const char* name;
    bool remote;
    // Written as "save_to.cfg" unless empty; "@" stands for the working directory.
    std::optional<std::string> file;
    // Below the working directory; empty for the default folder.
    std::string expected;
};

void PrintTo(const SaveFolderCase& c, std::ostream* out) { *out << c.name; }

// Each case writes one settings file, makes a document and compares the folder, the log line and
// the disk with what the case expects.
class SaveFolder : public ::testing::TestWithParam<SaveFolderCase> {};

TEST_P(SaveFolder, IsDecidedAndLogged) {
    const SaveFolderCase& c = GetParam();
    testsupport::WorkingDirectoryScope scope;
    // Made after the working-directory scope, whose path it takes, and so undone before it: HOME
    // is back before the scope ends.
    const HomeScope home(scope.Path());
    // A plain file on the path of one case: "%HOME%\not-a-folder\sub" cannot become a folder,
    // because its parent is a file.
    scope.WriteText("not-a-folder", "a file");
    if (c.file) scope.WriteText("save_to.cfg", *c.file);
    // The flag and the log capture must both be in place before the document is made, since the
    // constructor reads the first and writes to the second.
    SetEmulateThinClient(c.remote);
    testsupport::LogCapture log;

    const auto document = std::make_shared<GLDocument>();
    // Cleared straight after construction, ahead of the checks, so that the emulated remote
    // session does not reach later tests.
    SetEmulateThinClient(false);

    const String working = WorkingDirectory;
    // With the expected text "sub\" the result is the working directory followed by "\sub\": a
    // folder name ends in a backslash even when the file's line has none.
    const String expected =
        c.expected.empty() ? working + "\\Viewer\\Vumo\\SaveFiles\\" : working + "\\" + String(c.expected);
    EXPECT_EQ(GetSaveDirectory(), expected);
    EXPECT_TRUE(log.HasMessage("Using Default Save File Directory: '" + expected + "'"));
    if (!c.expected.empty()) {
        // The disk check needs forward slashes, so "a\b\" is looked up as "a/b/".
        std::string native = c.expected;
        std::replace(native.begin(), native.end(), '\\', '/');
        EXPECT_TRUE(fs::is_directory(scope.Native(native))) << native;
    }
    // The default folder is only named at this point. This holds in the cases with a folder of
    // their own as well.
    EXPECT_FALSE(fs::exists(scope.Native("Viewer/Vumo/SaveFiles"))) << "start-up makes the default folder";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SaveFolder,
    ::testing::Values(
        SaveFolderCase{"OutsideARemoteSessionTheFileIsIgnored", false, "%HOME%\\sub\n", ""},
        SaveFolderCase{"ANameAndASubfolderAreExpandedGetABackslashAndAreMade", true, "%HOME%\\sub\n", "sub\\"},
        SaveFolderCase{"ATrailingBackslashIsKeptAndLaterLinesIgnored", true, "%HOME%\\a\\b\\\nother\n", "a\\b\\"},
        SaveFolderCase{"ALineEndedCRLFAndBlanksAroundIt", true, "  %HOME%\\crlf  \r\nother\r\n", "crlf\\"},
        SaveFolderCase{"AnUnknownNameGivesTheDefault", true, "%VELKORA_NO_SUCH_NAME%\\sub\n", ""},
        SaveFolderCase{"AnUncreatablePathGivesTheDefault", true, "%HOME%\\not-a-folder\\sub\n", ""},
        SaveFolderCase{"AnEmptyFirstLineGivesTheDefault", true, "\n%HOME%\\second\n", ""},
        SaveFolderCase{"ABlankFirstLineGivesTheDefault", true, "   \t\n", ""},
        SaveFolderCase{"AOneBlankFirstLineGivesTheDefault", true, " \n", ""},
        SaveFolderCase{"AnEmptyFileGivesTheDefault", true, "", ""},
        SaveFolderCase{"NoFileGivesTheDefault", true, std::nullopt, ""}),
    [](const ::testing::TestParamInfo<SaveFolderCase>& info) { return std::string(info.param.name); });

struct ExpansionCase {
    const char* name;
    const char* text;
    std::optional<std::string> expanded;
};

void PrintTo(const ExpansionCase& c, std::ostream* out) { *out << c.name; }

class EnvironmentExpansion : public ::testing::TestWithParam<ExpansionCase> {};

TEST_P(EnvironmentExpansion, ReplacesNamesBetweenPercentSigns) {
    const auto lookup = [](const std::string& name) -> std::optional<std::string> {
        if (name == "A") return std::string("alpha");
        if (name == "EMPTY") return std::string();
        if (name == "P") return std::string("%A%");
        return std::nullopt;
    };
    const std::optional<String> result = ExpandEnvironmentText(GetParam().text, lookup);
    // This stops the test on a mismatch, so the expected value read below is there whenever the
    // result is.
    ASSERT_EQ(result.has_value(), GetParam().expanded.has_value());
    if (result) EXPECT_EQ(std::string(*result), *GetParam().expanded);
}

// In "%A%\50%" the first two percent signs enclose A and give "alpha"; the third has no partner
// and stays, giving "alpha\50%". With "%P%" the value "%A%" is put in as it is and not looked up
// again.
INSTANTIATE_TEST_SUITE_P(
    Cases, EnvironmentExpansion,
    ::testing::Values(ExpansionCase{"NoNames", "C:\\x\\", "C:\\x\\"},
                      ExpansionCase{"OneName", "%A%\\x", "alpha\\x"},
                      ExpansionCase{"TwoNamesSideBySide", "%A%%A%", "alphaalpha"},
                      ExpansionCase{"ANameSetEmpty", "x%EMPTY%y", "xy"},
                      ExpansionCase{"AnUnsetNameFails", "%A%\\%B%", std::nullopt},
                      ExpansionCase{"AnEmptyNameFails", "x%%y", std::nullopt},
                      ExpansionCase{"AnUnclosedPercentStays", "%A%\\50%", "alpha\\50%"},
                      ExpansionCase{"ValuesAreNotExpandedAgain", "%P%", "%A%"}),
    [](const ::testing::TestParamInfo<ExpansionCase>& info) { return std::string(info.param.name); });

}  // namespace
