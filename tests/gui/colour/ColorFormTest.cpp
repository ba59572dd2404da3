// The colour form: made by the root among its standard forms and opened by
// a ColorSelector; its parts; the variable following every pick and getting
// its old colour back on close; Save calling back once with the chosen
// colour; a second Open ending the first binding; staying inside the GUI.
// Every click goes through the real mouse input thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "gui/colour/ColorForm.h"
#include "gui/controls/GuiColors.h"
#include "gui/support/InputThreadFixture.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/ColorKey.h"
#include "gui/widgets/ColorSwatches.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/Slider.h"

namespace {

// The root's row of the colour form.
constexpr int ColorFormPlace = 2;

// Fixture that puts the colour form into a root of its own. SetUp installs the form, lets the root
// make it and keeps a pointer to it. The tests then open it directly or through a selector, click
// its parts at computed window positions and compare the variable, the swatches and the recorded
// callbacks.
class ColorFormInput : public widgettest::InputThreadFixture {
protected:
    void SetUp() override {
        InputThreadFixture::SetUp();
        // Installing has to come before Initialize, because Initialize is when the root makes its
        // standard forms. TheColorForm is read only after both, and the ASSERT stops the test here
        // rather than at the first use of a null pointer.
        InstallColorForm();
        doc->Initialize();
        form = TheColorForm;
        ASSERT_TRUE(form);
    }
    void TearDown() override {
        // The registration and the opener are not tied to this root, so they are cleared by hand.
        // Otherwise the next root to be initialised would still find the colour form in its row.
        HeadControl::RegisterStandardForm(ColorFormPlace, nullptr);
        SetColorFormOpener(nullptr);
        // Both owning pointers are let go before the base class ends its part, so the fixture does
        // not keep the form alive past the root it belongs to.
        TheColorForm.reset();
        form.reset();
        InputThreadFixture::TearDown();
    }

    // Clicks the middle of one of the form's parts (window pixels are GUI
    // units at this scale).
    void ClickOn(const Control::ControlPtr& part) {
        // A part's left and top count from the form's corner, so the form's own position is added.
        // With the form at left 100 and a part at left 30 that is 20 wide, the click lands at x =
        // 100 + 30 + 10 = 140.
        ClickAt(form->left + part->left + part->width / 2, form->top + part->top + part->height / 2);
    }
    // A callback that records the colours it is called with (on the mouse
    // input thread; read after the thread is joined).
    std::function<void(Color)> Recorder(std::vector<Color>& calls) {
        // The callback keeps a reference to the vector, not a copy, so the vector has to live for
        // as long as the form can still call back.
        return [&calls](Color c) { calls.push_back(c); };
    }
    // Finds a palette swatch by its tooltip, which is the colour's name. An unknown name is
    // reported as a test failure and gives back the first swatch, so the caller can go on without
    // a null check. That fallback needs a palette that is not empty.
    std::shared_ptr<ColorExample> Swatch(const char* tooltip) {
        for (const auto& swatch : form->palette)
            if (swatch->GetTooltip() == tooltip) return swatch;
        ADD_FAILURE() << "no palette swatch " << tooltip;
        return form->palette.front();
    }

    // The same object as TheColorForm, held here so that the tests reach its parts directly.
    std::shared_ptr<ColorForm> form;
};

// Compares pointers in a copy of the parent's child list. It looks at direct children only, so a
// control nested one level deeper counts as no child.
bool IsChildOf(const Control::ControlPtr& parent, const Control::ControlPtr& child) {
    const Control::ChildList children = parent->CopyChildren();
    return std::find(children.begin(), children.end(), child) != children.end();
}

}  // namespace

TEST_F(ColorFormInput, TheRootMakesItHiddenAtAQuarterOfTheGui) {
    EXPECT_TRUE(IsChildOf(doc, form));
    EXPECT_EQ(std::string(form->name), "ColorForm");
    EXPECT_TRUE(form->IsHidden());
    // Top and left come straight from the registration, a quarter of the GUI's height and width.
    // Width and height are checked as lower bounds instead, because the form grows around its
    // contents.
    EXPECT_EQ(int(form->top), GL::ScaledCellHeight / 4);
    EXPECT_EQ(int(form->left), GL::ScaledCellWidth / 4);
    EXPECT_GT(int(form->width), 512) << "sized around the wheel and the palette, not 100";
    EXPECT_GT(int(form->height), 512 + 75);
    EXPECT_LE(form->height, GL::ScaledCellHeight) << "it fits once Open moves it";
}

TEST_F(ColorFormInput, ItsPartsCarryTheirNamesTextsAndTooltips) {
    struct Part {
        Control::ControlPtr control;
        const char* name;
        const char* tooltip;
    };
    // One row for each part with the exact name and tooltip. An empty tooltip is an expectation
    // too: the captions of the two sliders must have none. In the loop below the part's name is
    // added to the message to tell which row failed.
    const Part parts[] = {
        {form->descriptionLabel, "LabelDescription",
         "Please select a color below.  First choose a color brightness, followed by the desired color in the color "
         "wheel."},
        {form->redLabel, "Red", "Red value in current selection."},
        {form->greenLabel, "Green", "Green value in current selection."},
        {form->blueLabel, "Blue", "Blue value in current selection."},
        {form->wheel, "Key", "Selects a color."},
        {form->oldSwatch, "Old", "The previous color."},
        {form->exampleSwatch, "Example", "The newly selected color."},
        {form->brightnessLabel, "ValueLabel", ""},
        {form->brightnessSlider, "Luminosity", "Changes the brightness of the current color selection."},
        {form->opacityLabel, "OpacityLabel", ""},
        {form->opacitySlider, "Opacity", "Changes the opacity of the current color selection."},
        {form->saveButton, "OK", "Saves the currently selected color."},
    };
    for (const Part& part : parts) {
        EXPECT_EQ(std::string(part.control->name), part.name);
        EXPECT_EQ(std::string(part.control->GetTooltip()), part.tooltip) << part.name;
    }
    // The description repeats its whole text as its tooltip, so the two are compared with each
    // other rather than with a second copy of the sentence.
    EXPECT_EQ(std::string(form->descriptionLabel->GetText()), std::string(form->descriptionLabel->GetTooltip()));
    EXPECT_EQ(std::string(form->brightnessLabel->GetText()), "Brightness:");
    EXPECT_EQ(std::string(form->opacityLabel->GetText()), "Opacity");
    EXPECT_EQ(std::string(form->saveButton->GetText()), "Save");
    EXPECT_EQ(form->wheel->width, 512);
    EXPECT_EQ(form->wheel->height, 512);
    // Before any Open the slider stands at full brightness.
    EXPECT_FLOAT_EQ(form->brightnessSlider->GetPosition(), 1.0f);

    const Control::ControlPtr shownParts[] = {form->descriptionLabel, form->wheel, form->saveButton};
    for (const Control::ControlPtr& shown : shownParts)
        EXPECT_TRUE(IsChildOf(form, shown)) << shown->name;
    // Made and wired, but in no layout: the opacity stays out of sight.
    EXPECT_FALSE(IsChildOf(form, form->opacityLabel));
    EXPECT_FALSE(IsChildOf(form, form->opacitySlider));
}

TEST_F(ColorFormInput, ThePaletteHoldsTheEighteenNamedColoursInOrder) {
    // The order matters as much as the values, since the loop compares entry i with palette swatch
    // i. A colour inserted in the middle shifts all rows after it.
    const std::vector<std::pair<const char*, Color>> expected = {
        {"Red", Color(255, 0, 0, 255)},        {"Medium Red", Color(128, 0, 0, 255)},
        {"Pink", Color(255, 85, 85, 255)},     {"Orange", Color(255, 128, 0, 255)},
        {"Yellow", Color(255, 255, 0, 255)},   {"Green", Color(0, 255, 0, 255)},
        {"Light Green", Color(128, 255, 128, 255)}, {"Off Green", Color(76, 127, 126, 255)},
        {"Dark Green", Color(0, 89, 0, 255)},  {"Cyan", Color(0, 255, 255, 255)},
        {"Blue", Color(0, 0, 255, 255)},       {"Light Blue", Color(128, 128, 255, 255)},
        {"Purple", Color(255, 0, 255, 255)},   {"White", Color(255, 255, 255, 255)},
        {"Light Grey", Color(168, 168, 168, 255)}, {"Grey", Color(128, 128, 128, 255)},
        {"Dark Grey", Color(24, 24, 24, 255)}, {"Black", Color(0, 0, 0, 255)},
    };
    // An ASSERT, since the loop indexes the palette by the expected count and would run past the
    // end of a shorter one.
    ASSERT_EQ(form->palette.size(), expected.size());
    // Starts at -1 so that a first swatch at top 0 still counts as lower than the one before it.
    int previousTop = -1;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const auto& swatch = form->palette[i];
        EXPECT_EQ(std::string(swatch->GetTooltip()), expected[i].first);
        EXPECT_EQ(Color(swatch->color), expected[i].second) << expected[i].first;
        EXPECT_EQ(swatch->width, 20);
        EXPECT_GT(int(swatch->top), previousTop) << "one column, top to bottom";
        // The wheel is 512 wide, so its left plus 512 is its right edge, and the swatches must
        // start beyond it.
        EXPECT_GT(swatch->left, form->wheel->left + 512) << "right of the wheel";
        previousTop = swatch->top;
    }
}

// A pick writes the variable at once, long before Save. Closing therefore has to put the old
// colour back, and it must do so without calling the callback, which belongs to Save alone.
TEST_F(ColorFormInput, APalettePickFollowedByTheCloseBoxLeavesTheVariableAndCallsNothing) {
    Color variable(10, 20, 30, 255);
    std::vector<Color> calls;
    form->Open(&variable, Recorder(calls));
    EXPECT_FALSE(form->IsHidden());
    EXPECT_EQ(Color(form->oldSwatch->color), Color(10, 20, 30, 255));

    ClickOn(Swatch("Orange"));
    EXPECT_EQ(variable, ColorOrange) << "the variable follows the pick";
    EXPECT_EQ(Color(form->exampleSwatch->color), ColorOrange);
    // ColorOrange is (255, 128, 0), so the green label reads 128.
    EXPECT_EQ(std::string(form->greenLabel->GetText()), "128");

    ClickOn(form->closeBox);
    EXPECT_TRUE(form->IsHidden());
    EXPECT_EQ(variable, Color(10, 20, 30, 255));
    EXPECT_TRUE(calls.empty());
    // No slot may stay connected after closing, or a later Save would still reach this recorder.
    EXPECT_EQ(form->changed.num_slots(), 0u);
}

// Save is the counterpart of the close box: the variable keeps the picked colour, the callback
// gets it exactly once, and the connection is dropped afterwards.
TEST_F(ColorFormInput, SaveCallsBackOnceWithTheExampleColourThenNoneRemain) {
    Color variable(10, 20, 30, 255);
    std::vector<Color> calls;
    form->Open(&variable, Recorder(calls));
    ClickOn(Swatch("Light Blue"));
    ClickOn(form->saveButton);
    EXPECT_TRUE(form->IsHidden());
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], ColorLightBlue);
    EXPECT_EQ(variable, ColorLightBlue);
    EXPECT_EQ(form->changed.num_slots(), 0u);

    // Open again and save at once: only the new callback, with the
    // unchanged colour.
    std::vector<Color> later;
    form->Open(&variable, Recorder(later));
    ClickOn(form->saveButton);
    // Still one call: the first recorder was disconnected by the first Save and hears nothing of
    // the second.
    EXPECT_EQ(calls.size(), 1u);
    ASSERT_EQ(later.size(), 1u);
    EXPECT_EQ(later[0], ColorLightBlue);
}

TEST_F(ColorFormInput, TheWheelAndTheBrightnessSliderWriteTheVariable) {
    Color variable(0, 0, 255, 255);
    form->Open(&variable, nullptr);
    // Blue is (0, 0, 255). Its largest channel is at the maximum, so Open puts the slider at 1.0
    // and the wheel click below is made at full brightness.
    EXPECT_FLOAT_EQ(form->brightnessSlider->GetPosition(), 1.0f);

    // The rim right of the centre is red.
    const int radius = form->wheel->GetRadius();
    // The wheel's centre lies one radius in from its left and top. The point 2 * radius - 2 across
    // and radius down is therefore on the centre row, two pixels inside the right edge. Being just
    // inside the rim, green and blue may be up to 3 instead of exactly 0.
    ClickAt(form->left + form->wheel->left + 2 * radius - 2, form->top + form->wheel->top + radius);
    EXPECT_EQ(variable.r, 255);
    EXPECT_LE(variable.g, 3);
    EXPECT_LE(variable.b, 3);

    // The slider's left end darkens the pick.
    const auto& slider = form->brightnessSlider;
    // One unit inside the left end gives a low brightness but not necessarily zero, so the checks
    // are upper bounds. Below 0.2 the red of 255 falls under 51, which the limit of 60 covers with
    // some room.
    ClickAt(form->left + slider->left + 1, form->top + slider->top + slider->height / 2);
    EXPECT_LT(form->wheel->GetBrightness(), 0.2f);
    EXPECT_LT(variable.r, 60);
    // The exact darkened colour depends on the slider's geometry, so the swatch and the label are
    // compared with the variable instead of fixed numbers. All of them must show the same pick.
    EXPECT_EQ(Color(form->exampleSwatch->color), variable);
    EXPECT_EQ(std::string(form->redLabel->GetText()), std::to_string(variable.r));
}

TEST_F(ColorFormInput, ASecondOpenRestoresTheFirstVariableAndSaveRecoloursOnlyTheSecond) {
    Color first(10, 20, 30, 255), second(200, 100, 50, 255);
    std::vector<Color> firstCalls, secondCalls;
    form->Open(&first, Recorder(firstCalls));
    ClickOn(Swatch("Pink"));
    EXPECT_EQ(first, ColorPink);

    // Opens again while the first binding is still active, with no close in between. The first
    // variable must go back from pink to (10, 20, 30), as the close box would have done.
    form->Open(&second, Recorder(secondCalls));
    EXPECT_EQ(first, Color(10, 20, 30, 255)) << "the first binding was cancelled";
    EXPECT_EQ(Color(form->oldSwatch->color), Color(200, 100, 50, 255));
    // Exactly one slot: the second recorder has replaced the first one instead of joining it.
    EXPECT_EQ(form->changed.num_slots(), 1u);

    ClickOn(Swatch("Cyan"));
    ClickOn(form->saveButton);
    EXPECT_EQ(first, Color(10, 20, 30, 255));
    EXPECT_EQ(second, ColorCyan);
    EXPECT_TRUE(firstCalls.empty());
    ASSERT_EQ(secondCalls.size(), 1u);
    EXPECT_EQ(secondCalls[0], ColorCyan);
}

TEST_F(ColorFormInput, OpeningNearTheLowerRightCornerMovesTheFormInside) {
    struct Case {
        int top, left;
    };
    // The cases are given as top, then left. They start beyond the lower right corner region in
    // both directions, then too low only, then too far right only, and last at negative
    // coordinates.
    for (const Case c : {Case{790, 990}, Case{700, 10}, Case{10, 900}, Case{-50, -50}}) {
        form->Hide();
        form->SetTop(c.top);
        form->SetLeft(c.left);
        Color variable = ColorGreen;
        form->Open(&variable, nullptr);
        EXPECT_LE(form->top + form->height, GL::ScaledCellHeight) << c.top << ", " << c.left;
        EXPECT_LE(form->left + form->width, GL::ScaledCellWidth) << c.top << ", " << c.left;
        EXPECT_GE(int(form->top), 0);
        EXPECT_GE(int(form->left), 0);
        // An axis that already fits must not be touched, and each axis is judged on its own. For
        // {700, 10} the left stays 10 as long as 10 plus the form's width is within the GUI, even
        // though the top has to move.
        if (c.top + form->height <= GL::ScaledCellHeight && c.top >= 0) {
            EXPECT_EQ(int(form->top), c.top);
        }
        if (c.left + form->width <= GL::ScaledCellWidth && c.left >= 0) {
            EXPECT_EQ(int(form->left), c.left);
        }
    }
}

TEST_F(ColorFormInput, WithoutAVariableTheOldSwatchIsBlackAndTheExampleKeepsItsColour) {
    Color variable = ColorPurple;
    form->Open(&variable, nullptr);
    // Closing ends the binding to the variable, so the next Open starts with none and the purple
    // in the example swatch is what the earlier one left behind.
    ClickOn(form->closeBox);

    std::vector<Color> calls;
    form->Open(nullptr, Recorder(calls));
    EXPECT_EQ(form->GetVariable(), nullptr);
    // With no variable there is no previous colour to show, so the old swatch falls back to opaque
    // black.
    EXPECT_EQ(Color(form->oldSwatch->color), Color(0, 0, 0, 255));
    EXPECT_EQ(Color(form->exampleSwatch->color), ColorPurple);
    ClickOn(Swatch("Yellow"));
    ClickOn(form->saveButton);
    ASSERT_EQ(calls.size(), 1u);
    // Picks and Save work without a variable: the chosen colour travels only through the callback.
    EXPECT_EQ(calls[0], ColorYellow);
    EXPECT_EQ(variable, ColorPurple) << "the earlier variable is no longer bound";
}

// Here the selector opens the form, not the test. It passes its own variable, and Save must come
// back to it so that it fires its own signal.
TEST_F(ColorFormInput, ASelectorClickOpensTheFormAndSaveFiresTheSelector) {
    Color variable(1, 2, 3, 255);
    auto selector = std::make_shared<ColorSelector>("Selector", 20, 20, 40, 30, &variable);
    doc->AddChild(selector);
    std::vector<Color> fired;
    // The signal hands over the selector as well as the colour. Only the colour is recorded.
    selector->colorChanged.connect([&fired](std::shared_ptr<ColorSelector>, Color c) { fired.push_back(c); });

    // The middle of the selector: left 20 + 40 / 2 = 40 and top 20 + 30 / 2 = 35.
    ClickAt(40, 35);
    ASSERT_FALSE(form->IsHidden());
    EXPECT_EQ(form->GetVariable(), &variable);
    ClickOn(Swatch("Dark Green"));
    ClickOn(form->saveButton);
    EXPECT_EQ(variable, ColorDarkGreen);
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_EQ(fired[0], ColorDarkGreen);
}
