// Dialog programs started from an argument vector: what they print and how
// they end becomes a chosen path or a cancel. /bin/sh stands in for zenity.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dialogs/DialogProgram.h"

namespace {

using platform::ChosenPath;
using platform::RunDialogProgram;

// A stand-in dialog program: the script runs with the given arguments.
std::optional<platform::DialogProgramResult> RunScript(const std::string& script,
                                                       std::vector<std::string> arguments = {}) {
    std::vector<std::string> vector = {"/bin/sh", "-c", script, "dialog"};
    vector.insert(vector.end(), arguments.begin(), arguments.end());
    return RunDialogProgram(vector);
}

TEST(RunDialogProgram, AChoiceIsThePrintedLineWithoutItsLineEnd) {
    const auto result = RunScript("printf '/data/skull.stl\\n'");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->exitStatus, 0);
    EXPECT_EQ(ChosenPath(*result), "/data/skull.stl");
}

TEST(RunDialogProgram, ExitStatusOneIsACancelAndOtherFailuresAreToo) {
    for (const char* script : {"printf '/data/x\\n'; exit 1", "exit 5", "kill -9 $$"}) {
        const auto result = RunScript(script);
        ASSERT_TRUE(result) << script;
        EXPECT_EQ(ChosenPath(*result), std::nullopt) << script;
    }
    EXPECT_EQ(RunScript("exit 1")->exitStatus, 1);
    EXPECT_EQ(RunScript("kill -9 $$")->exitStatus, -1);
}

TEST(RunDialogProgram, ArgumentsReachTheProgramUnchangedAndNoShellReadsThem) {
    const std::string tricky = "a b \"c\" $(touch hacked) `x`; d";
    const auto result = RunScript("printf '%s\\n' \"$1\"", {tricky});
    ASSERT_TRUE(result);
    EXPECT_EQ(ChosenPath(*result), tricky);
}

TEST(RunDialogProgram, AnOverlongAnswerIsCutAndCountsAsFailureWithoutBlockingTheProgram) {
    // Twice the limit: the program would block on a full pipe if the
    // reader stopped reading.
    const auto result = RunScript("head -c 262144 /dev/zero | tr '\\0' a");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->exitStatus, 0);
    EXPECT_TRUE(result->outputCut);
    EXPECT_EQ(result->output.size(), platform::kLongestDialogAnswer);
    EXPECT_EQ(ChosenPath(*result), std::nullopt);
}

TEST(RunDialogProgram, TheProgramReadsNothingFromOurInput) {
    const auto result = RunScript("if read line; then echo got; else echo none; fi");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->output, "none\n");
}

TEST(RunDialogProgram, AProgramThatCannotStartIsNoResult) {
    EXPECT_FALSE(RunDialogProgram({"/no/such/zenity", "--file-selection"}).has_value());
    EXPECT_FALSE(RunDialogProgram({}).has_value());
}

TEST(FindProgramOnPath, FindsAnExecutableInThePathsFoldersAndNothingElse) {
    const std::string sh = platform::FindProgramOnPath("sh");
    ASSERT_FALSE(sh.empty());
    EXPECT_EQ(sh.substr(sh.size() - 3), "/sh");
    EXPECT_TRUE(platform::FindProgramOnPath("no-such-dialog-program").empty());
    EXPECT_TRUE(platform::FindProgramOnPath("").empty());
}

}  // namespace
