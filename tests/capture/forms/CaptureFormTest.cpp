// The capture form and the capture mode form: their controls, the boxes
// filled from the card, every edit applied to the card and the settings
// file, Reset after a failed size change, and the revert button.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "capture/forms/CaptureForm.h"
#include "capture/forms/CaptureModeForm.h"
#include "capture/input/CaptureRGB.h"
#include "capture/input/CardLibrary.h"
#include "capture/input/PictureTarget.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/DropDownBox.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/TextBox.h"
#include "support/GuiFixture.h"
#include "support/Waiting.h"

namespace {

// Runs the capture forms against a scripted card, whose script sets the picture size, the limits
// and the calls that fail. The form finds the card through the global active source, so tests that
// need one start it before they build the form, whose boxes are filled on construction. Keys and
// clicks are passed straight to the controls, and their effect is read from the card's fields, the
// log of library calls and the settings file.
constexpr int kBackspace = 8;

class CaptureFormTest : public testsupport::GuiFixture {
protected:
    void TearDown() override {
        // The active source is global, so it is cleared for later tests that expect no card, and
        // before the interface underneath is torn down.
        ActiveCaptureDevice.Set(nullptr);
        testsupport::GuiFixture::TearDown();
    }

    // A started card as the active source.
    std::shared_ptr<CaptureRGB> StartCard(const char* script) {
        // The script comes first, so that the card is created and started with its sizes, limits
        // and failures in place.
        EXPECT_EQ(cardtest::Script(script), 0u);
        auto card = std::make_shared<CaptureRGB>();
        EXPECT_TRUE(card->StartCapture());
        ActiveCaptureDevice.Set(card);
        return card;
    }

    // The widths the form applied: every other width set, as each edit sets
    // the width, then sets it again at the height's step.
    static std::vector<std::string> AppliedWidths() {
        std::vector<std::string> applied;
        const std::vector<std::string> calls = cardtest::CallsOf("RGBSetCaptureWidth");
        // A logged call ends with the width, so the text after the last space is taken: an entry
        // ending in " 640" gives "640". The step of two holds only while each edit makes exactly
        // two width calls.
        for (std::size_t i = 0; i < calls.size(); i += 2) applied.push_back(calls[i].substr(calls[i].rfind(' ') + 1));
        return applied;
    }

    cardtest::CardScope scope_;
};

// A source whose kind is not that of a capture card, used to make the form hide itself. Starting
// it does nothing but report success.
class OtherKind : public CaptureBase {
public:
    OtherKind() { kind = 2; }
    bool StartCapture() override { return true; }
};

TEST_F(CaptureFormTest, HasItsControlsWithTheirTextsWidthsAndFilters) {
    auto form = std::make_shared<CaptureForm>("CaptureForm", 0, 0, 250, 100);
    EXPECT_TRUE(form->hidden);
    const std::vector<std::pair<std::shared_ptr<Label>, std::pair<const char*, const char*>>> labels = {
        {form->labelInput, {"LabelInput", "Input: "}},
        {form->labelWidth, {"LabelWidth", "Input Width: "}},
        {form->labelHeight, {"LabelHeight", "Input Height: "}},
        {form->labelOutputLeft, {"LabelOutputLeft", "Output Left: "}},
        {form->labelOutputTop, {"LabelOutputTop", "Output Top: "}},
        {form->labelOutputWidth, {"LabelOutputWidth", "Output Width: "}},
        {form->labelOutputHeight, {"LabelOutputHeight", "Output Height: "}}};
    for (const auto& [label, expected] : labels) {
        EXPECT_EQ(label->name, expected.first);
        EXPECT_EQ(label->GetText(), expected.second);
        EXPECT_EQ(int(label->width), 150) << expected.first;
        EXPECT_EQ(int(label->alignment), Label::AlignRight) << expected.first;
    }
    EXPECT_EQ(form->input->name, "Input");
    EXPECT_EQ(int(form->input->width), 100);
    // The flag tells whether the box accepts a minus sign. Only the output's left and top may be
    // negative; sizes may not.
    const std::vector<std::pair<std::shared_ptr<TextBox>, std::pair<const char*, bool>>> boxes = {
        {form->textWidth, {"TextWidth", false}},   {form->textHeight, {"TextHeight", false}},
        {form->outputLeft, {"OutputLeft", true}},  {form->outputTop, {"OutputTop", true}},
        {form->outputWidth, {"OutputWidth", false}}, {form->outputHeight, {"OutputHeight", false}}};
    for (const auto& [box, expected] : boxes) {
        EXPECT_EQ(box->name, expected.first);
        EXPECT_EQ(int(box->width), 100) << expected.first;
        EXPECT_EQ(box->GetText(), "") << "empty without a card: " << expected.first;
        EXPECT_TRUE(box->filter('0') && box->filter('9')) << expected.first;
        EXPECT_FALSE(box->filter('a') || box->filter(' ') || box->filter('+')) << expected.first;
        EXPECT_EQ(box->filter('-') != 0, expected.second) << expected.first;
    }
    const std::vector<std::pair<std::shared_ptr<Button>, std::pair<const char*, const char*>>> buttons = {
        {form->buttonReset, {"ButtonReset", "Reset"}},
        {form->buttonPause, {"ButtonPause", "Pause"}},
        {form->buttonResume, {"ButtonResume", "Resume"}},
        {form->buttonScreenshot, {"ButtonSceenshot", "Shot"}}};
    for (const auto& [button, expected] : buttons) {
        EXPECT_EQ(button->name, expected.first);
        EXPECT_EQ(button->GetText(), expected.second);
        // Resume alone starts disabled, and the comparison gives true for that button only.
        EXPECT_EQ(bool(button->disabled), button == form->buttonResume) << expected.first;
    }
    // Eight rows top to bottom, each label left of its field; the buttons
    // side by side on the fourth.
    const std::vector<std::pair<std::shared_ptr<Control>, std::shared_ptr<Control>>> rows = {
        {form->labelInput, form->input},           {form->labelWidth, form->textWidth},
        {form->labelHeight, form->textHeight},     {form->buttonReset, form->buttonScreenshot},
        {form->labelOutputLeft, form->outputLeft}, {form->labelOutputTop, form->outputTop},
        {form->labelOutputWidth, form->outputWidth}, {form->labelOutputHeight, form->outputHeight}};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_LT(int(rows[i].first->left), int(rows[i].second->left)) << "row " << i;
        // The first row has none above it to compare with.
        if (i > 0) {
            EXPECT_GT(int(rows[i].first->top), int(rows[i - 1].first->top)) << "row " << i;
        }
    }
    // The table of rows holds only the outer buttons, Reset and Screenshot, so the two between
    // them are checked here.
    EXPECT_LT(int(form->buttonPause->left), int(form->buttonResume->left));
    EXPECT_EQ(int(form->buttonPause->top), int(form->buttonReset->top));
}

TEST_F(CaptureFormTest, WithACardTheBoxesAreFilledOnceWithoutApplying) {
    std::shared_ptr<CaptureRGB> card = StartCard("size 800 600\nlimits 640 1920 480 1080");
    // Four different values, one of them negative, so that boxes filled from the wrong field would
    // show.
    card->SetOutput(-12, 34, 320, 240);
    // Taken before the form exists, because starting the card may already have set a width. An
    // unchanged count shows that filling the boxes does not run their edit handling.
    const std::size_t setsBefore = cardtest::CallsOf("RGBSetCaptureWidth").size();
    auto form = std::make_shared<CaptureForm>("CaptureForm", 0, 0, 250, 100);
    EXPECT_EQ(form->textWidth->GetText(), "800");
    EXPECT_EQ(form->textHeight->GetText(), "600");
    EXPECT_EQ(form->outputLeft->GetText(), "-12");
    EXPECT_EQ(form->outputTop->GetText(), "34");
    EXPECT_EQ(form->outputWidth->GetText(), "320");
    EXPECT_EQ(form->outputHeight->GetText(), "240");
    EXPECT_EQ(cardtest::CallsOf("RGBSetCaptureWidth").size(), setsBefore);
    card->SetOutput(0, 0, 1, 1);
    EXPECT_EQ(form->outputWidth->GetText(), "320") << "the boxes do not follow later changes";
}

TEST_F(CaptureFormTest, TypingAWidthAppliesEachStepClampedAndRewritesTheFile) {
    std::shared_ptr<CaptureRGB> card = StartCard("size 800 600\nlimits 640 1920 480 1080");
    auto form = std::make_shared<CaptureForm>("CaptureForm", 0, 0, 250, 100);
    form->textWidth->SetText("");
    // Counted after the box is emptied, so whatever that did to the card stays out of the
    // comparison.
    const std::size_t before = AppliedWidths().size();
    for (const char key : std::string("1920")) {
        // Removed before each key, so that finding the file afterwards proves this key wrote it.
        std::filesystem::remove("OverlaySettings.xml");
        ASSERT_TRUE(form->textWidth->OnKey(key));
        EXPECT_TRUE(std::filesystem::exists("OverlaySettings.xml")) << "after " << key;
    }
    const std::vector<std::string> applied = AppliedWidths();
    ASSERT_EQ(applied.size(), before + 4);
    // The box holds 1, 19, 192 and then 1920. The first three lie below the card's minimum of 640
    // and are raised to it; the last is within the limits and is applied as typed.
    EXPECT_EQ(std::vector<std::string>(applied.begin() + long(before), applied.end()),
              (std::vector<std::string>{"640", "640", "640", "1920"}));
    EXPECT_EQ(card->captureWidth.load(), 1920u);
    // Editing the width applies both dimensions, and the height keeps the card's own value.
    EXPECT_EQ(card->captureHeight.load(), 600u);
}

TEST_F(CaptureFormTest, EmptyingTheOutputWidthMakesThePictureVanish) {
    std::shared_ptr<CaptureRGB> card = StartCard("size 320 240\nrate 60");
    card->SetOutput(0, 0, 300, 200);
    auto form = std::make_shared<CaptureForm>("CaptureForm", 0, 0, 250, 100);
    // Waits for two grabbed pictures, so that there is something to draw.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return card->GetGrabbed() >= 2; }));
    cardtest::PictureTarget target(320, 240);
    target.Begin();
    card->DrawPicture();
    target.Read();
    // -1 stands for nothing drawn. Without this check the test could pass with a picture that
    // never showed at all.
    ASSERT_NE(target.Drawn()[0], -1);
    // Backspace deletes to the left of the caret, so the caret goes to the end first; three
    // presses then take "300" through "30" and "3" to an empty box, which is applied as 0.
    form->outputWidth->CaretEnd();
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(form->outputWidth->OnKey(kBackspace));
    EXPECT_EQ(form->outputWidth->GetText(), "");
    EXPECT_EQ(card->outputWidth.load(), 0);
    target.Begin();
    card->DrawPicture();
    target.Read();
    EXPECT_EQ(target.Drawn(), (std::array<int, 4>{-1, -1, -1, -1}));
    // An empty box is not a dead end: the next digit is applied at once and gives the picture a
    // width again.
    ASSERT_TRUE(form->outputWidth->OnKey('9'));
    EXPECT_EQ(card->outputWidth.load(), 9);
}

TEST_F(CaptureFormTest, ALoneMinusCountsAsZero) {
    std::shared_ptr<CaptureRGB> card = StartCard("size 320 240");
    card->SetOutput(5, 5, 100, 100);
    auto form = std::make_shared<CaptureForm>("CaptureForm", 0, 0, 250, 100);
    form->outputLeft->SetText("");
    // A minus without digits is a step on the way to typing -7, so it is applied as 0 instead of
    // being refused, and the next key completes the number.
    ASSERT_TRUE(form->outputLeft->OnKey('-'));
    EXPECT_EQ(card->left.load(), 0);
    ASSERT_TRUE(form->outputLeft->OnKey('7'));
    EXPECT_EQ(card->left.load(), -7);
}

TEST_F(CaptureFormTest, EveryButtonResetsAndResetReopensAfterAFailedSizeChange) {
    // The fail line makes a height call go wrong, which is what leaves the card closed after the
    // key typed below.
    std::shared_ptr<CaptureRGB> card = StartCard("size 800 600\nlimits 640 1920 480 1080\nfail RGBSetCaptureHeight 9 1");
    auto form = std::make_shared<CaptureForm>("CaptureForm", 0, 0, 250, 100);
    ASSERT_TRUE(form->textHeight->OnKey('7'));
    EXPECT_FALSE(card->IsInputOpen()) << "the failed size change stopped the capture";
    // This count already includes the open made when the card started, so each click is measured
    // as one more.
    int opens = int(cardtest::CallsOf("RGBOpenInput").size());
    for (const std::shared_ptr<Button>& button :
         {form->buttonReset, form->buttonPause, form->buttonResume, form->buttonScreenshot}) {
        // The handler is called directly, so Resume runs as well although it starts disabled. Only
        // the first click finds the card closed; the others still add an open each, so a click
        // restarts a running capture too.
        button->click(button);
        EXPECT_TRUE(card->IsInputOpen()) << button->name;
        EXPECT_EQ(int(cardtest::CallsOf("RGBOpenInput").size()), ++opens) << button->name;
    }
}

TEST_F(CaptureFormTest, WithoutACardTypingAndButtonsDoNothing) {
    cardtest::Script("");
    auto form = std::make_shared<CaptureForm>("CaptureForm", 0, 0, 250, 100);
    // The box takes the key even with no card. It is the applying that is skipped, which the empty
    // call log and the absent settings file show.
    ASSERT_TRUE(form->textWidth->OnKey('5'));
    form->buttonReset->click(form->buttonReset);
    EXPECT_TRUE(cardtest::CallLog().empty());
    EXPECT_FALSE(std::filesystem::exists("OverlaySettings.xml"));
}

TEST_F(CaptureFormTest, TheFormHidesItselfForASourceThatIsNoCaptureCard) {
    auto form = std::make_shared<CaptureForm>("CaptureForm", 0, 0, 250, 100);
    // The form starts hidden, so it is shown first; otherwise the final check would pass without
    // OnUpdate doing anything. Having no source at all leaves it visible, and only a source of
    // another kind hides it.
    form->hidden = false;
    form->OnUpdate();
    EXPECT_FALSE(form->hidden) << "no source";
    ActiveCaptureDevice.Set(std::make_shared<OtherKind>());
    form->OnUpdate();
    EXPECT_TRUE(form->hidden);
}

TEST_F(CaptureFormTest, TheModeFormsRevertButtonRunsItsAction) {
    int reverted = 0;
    // The action is handed over at construction and counts through a reference, so the final value
    // shows that one click runs it exactly once.
    auto form = std::make_shared<CaptureModeForm>("CaptureModeForm", 150, 150, 45, 20, [&reverted] { ++reverted; });
    EXPECT_TRUE(form->hidden);
    EXPECT_EQ(form->revertButton->name, "RevertButton");
    EXPECT_EQ(form->revertButton->GetText(), "Revert");
    EXPECT_TRUE(form->movableX && form->movableY);
    form->revertButton->click(form->revertButton);
    EXPECT_EQ(reverted, 1);
}

}  // namespace
