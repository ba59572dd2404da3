// System boxes answered from the environment, as tests that start the
// program ask it to.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/dialogs/MessageBox.h"

namespace {

// No automatic answer of the process for the length of a test, so the
// environment speaks.
class AnswerFromEnvironment : public ::testing::Test {
protected:
    // An answer set in the process takes precedence over the variable, so it has to be removed
    // before the variable can have an effect.
    void SetUp() override { platform::SetMessageBoxAutoAnswer(std::nullopt); }
    // The variable goes first so that it cannot leak into a later test. Then Ok becomes the
    // automatic answer again, so that a box in a later test does not depend on the environment.
    void TearDown() override {
        unsetenv(platform::kMessageBoxAnswerVariable);
        platform::SetMessageBoxAutoAnswer(platform::MessageBoxResult::Ok);
    }
};

}  // namespace

TEST_F(AnswerFromEnvironment, EachAnswerIsGivenAndTheBoxReportedOnStandardError) {
    const std::pair<const char*, platform::MessageBoxResult> cases[] = {
        {"ok", platform::MessageBoxResult::Ok},
        {"yes", platform::MessageBoxResult::Yes},
        {"no", platform::MessageBoxResult::No},
        {"cancel", platform::MessageBoxResult::Cancel},
    };
    for (const auto& [text, answer] : cases) {
        // The last argument lets each pass overwrite the value of the one before, so the variable
        // is looked up anew for each box.
        setenv(platform::kMessageBoxAnswerVariable, text, 1);
        testing::internal::CaptureStderr();
        // The same three buttons are offered in all four cases, so "ok" is given back although
        // this box has no such button: the answer is not checked against the buttons.
        const platform::MessageBoxResult given = platform::ShowSystemMessageBox(
            "Window Dimensions Error", "Unable to determine window dimensions!", platform::MessageBoxButtons::YesNoCancel);
        const std::string reported = testing::internal::GetCapturedStderr();
        EXPECT_EQ(given, answer) << text;
        EXPECT_EQ(reported, std::string("Message box \"Window Dimensions Error\": \"Unable to determine window "
                                        "dimensions!\" answered ") +
                                text + "\n");
    }
}

TEST_F(AnswerFromEnvironment, TheProcessesOwnAnswerComesFirst) {
    // Both sources are set, to different answers, so the result shows which one was used.
    setenv(platform::kMessageBoxAnswerVariable, "cancel", 1);
    platform::SetMessageBoxAutoAnswer(platform::MessageBoxResult::Yes);
    testing::internal::CaptureStderr();
    EXPECT_EQ(platform::ShowSystemMessageBox("T", "t", platform::MessageBoxButtons::YesNoCancel),
              platform::MessageBoxResult::Yes);
    // The report on standard error belongs to answers taken from the environment; the process's
    // own answer is given silently.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}
