// The message box's answer protocol: which buttons a type shows, what a press
// does, and that nothing waits for the answer.
#include <gtest/gtest.h>

#include <vector>

#include "gui/forms/MessageBoxForm.h"
#include "gui/text/TextFilters.h"
#include "support/LogCapture.h"

TEST(MessageBoxForm, YesNoQuestionAnswersThroughTheCallback) {
    MessageBoxForm box;
    std::vector<int> answers;
    testsupport::LogCapture log;
    box.Show("Quit?", "Are you sure you want to quit?", 6, [&](int a) { answers.push_back(a); });
    EXPECT_TRUE(box.IsShown());
    EXPECT_EQ(box.GetTitle(), "Quit?");
    EXPECT_EQ(box.GetVisibleButtons(), MessageBoxForm::ButtonYes | MessageBoxForm::ButtonNo);
    EXPECT_TRUE(log.HasMessage("CAPTION = Quit?"));
    EXPECT_TRUE(log.HasMessage("MESSAGE = Are you sure you want to quit?"));
    EXPECT_TRUE(log.HasMessage("MBTYPE = 6"));
    EXPECT_TRUE(answers.empty()) << "Show returns before any answer";

    box.OnButtonClick(MessageBoxForm::AnswerNo);
    EXPECT_FALSE(box.IsShown());
    EXPECT_EQ(answers, std::vector<int>{2});
    EXPECT_EQ(box.GetLastAnswer(), 2);
}

TEST(MessageBoxForm, ShowMessageOffersOnlyOKAndCallsNothing) {
    MessageBoxForm box;
    int calls = 0;
    box.Show("Q", "first", 10, [&](int) { ++calls; });
    // A second Show replaces the question; the first callback is never called.
    box.ShowMessage("File Not Found", "There was no Series matching");
    EXPECT_EQ(box.GetVisibleButtons(), MessageBoxForm::ButtonOK);
    EXPECT_EQ(box.GetMessage(), "There was no Series matching");
    box.OnButtonClick(MessageBoxForm::AnswerOK);
    EXPECT_FALSE(box.IsShown());
    EXPECT_EQ(calls, 0);
}

TEST(MessageBoxForm, PressesOfButtonsNotShownAreIgnored) {
    MessageBoxForm box;
    std::vector<int> answers;
    box.Show("Confirm Volume Removal", "Remove?", 10 | 64, [&](int a) { answers.push_back(a); });
    EXPECT_EQ(box.GetVisibleButtons(), MessageBoxForm::ButtonYes | MessageBoxForm::ButtonCancel)
        << "bits above the six buttons are ignored";
    box.OnButtonClick(MessageBoxForm::AnswerNo);
    box.OnButtonClick(7);
    EXPECT_TRUE(box.IsShown());
    box.OnButtonClick(MessageBoxForm::AnswerCancel);
    box.OnButtonClick(MessageBoxForm::AnswerYes);  // the box is hidden by now
    EXPECT_EQ(answers, std::vector<int>{3});
}

TEST(TextFilters, NumberBoxesAcceptDigitsAndMinus) {
    for (char c : std::string("0123456789-")) EXPECT_TRUE(IsDigitOrMinus(c)) << c;
    for (char c : std::string("+.,e /:aZ")) EXPECT_FALSE(IsDigitOrMinus(c)) << c;
    EXPECT_FALSE(IsDigitOrMinus(0x660));  // an Arabic-Indic digit is not a decimal digit here
}
