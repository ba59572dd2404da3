// The value texts the filter task passes for each parameter type, read back
// from the widgets the filter form builds: untouched, changed by the user,
// and the volume list's items.
#include <gtest/gtest.h>

#include <ostream>

#include "filters/registry/ParameterWidgets.h"
#include "filters/support/FilterFixture.h"
#include "gui/fonts/StartupFonts.h"
#include "gui/widgets/CheckBox.h"
#include "gui/widgets/Slider.h"

namespace {

// Builds the widget for a filter parameter and reads back the text that stands for its value.
// ValueCase rows drive one parameterised test over untouched widgets, while the tests on
// ParameterWidgetsTest change a widget or fill the scene first. In each of them the widget from
// MakeParameterWidget is stored in the parameter before ReadParameterValue is called, as that
// function is given nothing but the parameter. The remaining tests check the numbered, shortened
// texts of the volume list.
struct ValueCase {
    const char* label;
    std::int32_t type;
    const char* defaultText;
    std::vector<String> options;
    const char* expected;
};

// GoogleTest finds this by argument lookup and prints the label when a case fails, instead of the
// struct's raw bytes.
void PrintTo(const ValueCase& c, std::ostream* out) { *out << c.label; }

class ParameterValues : public filtertest::FilterFixture, public ::testing::WithParamInterface<ValueCase> {};

TEST_P(ParameterValues, UntouchedWidgetGivesItsDefaultsValueText) {
    const ValueCase& c = GetParam();
    FilterParameter parameter("P", "tip", c.type, c.defaultText, c.options);
    parameter.widget = MakeParameterWidget(parameter, "P0.Value").widget;
    ASSERT_NE(parameter.widget, nullptr);
    EXPECT_EQ(parameter.widget->name, "P0.Value");
    // Compared as an optional, so a widget with an empty value, as in
    // ChoiceAbsentDefaultSelectsNothing, stays distinct from no value at all.
    EXPECT_EQ(ReadParameterValue(parameter), std::optional<String>(c.expected));
}

// A slider's text is its place in the range with six decimals: 6.0 in 0 to 25 gives 6 / 25 =
// 0.240000. The labels become test names, so they must be unique and hold only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Types, ParameterValues,
    ::testing::Values(ValueCase{"SliderZeroToOne", FilterParameter::Slider, "0.1", {"0.0", "1.0"}, "0.100000"},
                      ValueCase{"SliderZeroTo25IsAFraction", FilterParameter::Slider, "6.0", {"0.0", "25.0"},
                                "0.240000"},
                      ValueCase{"TextAsTyped", FilterParameter::Text, "abc 1", {}, "abc 1"},
                      ValueCase{"CheckBoxTwoIsChecked", FilterParameter::CheckBox, "2", {}, "1"},
                      ValueCase{"CheckBoxYesIsUnchecked", FilterParameter::CheckBox, "yes", {}, "0"},
                      ValueCase{"ChoiceDefaultSelected", FilterParameter::Choice, "b", {"a", "b", "c"}, "b"},
                      ValueCase{"ChoiceAbsentDefaultSelectsNothing", FilterParameter::Choice, "z", {"a", "b"}, ""},
                      ValueCase{"ColourGetsAlpha", FilterParameter::Colour, "FF8000", {}, "FF8000FF"},
                      ValueCase{"ColourWithAlpha", FilterParameter::Colour, "10203040", {}, "10203040"}),
    [](const ::testing::TestParamInfo<ValueCase>& info) { return std::string(info.param.label); });

using ParameterWidgetsTest = filtertest::FilterFixture;

TEST_F(ParameterWidgetsTest, SliderDraggedToTheEndGivesOne) {
    FilterParameter parameter("P", "", FilterParameter::Slider, "6.0", {"0.0", "25.0"});
    parameter.widget = MakeParameterWidget(parameter, "P0.Value").widget;
    std::dynamic_pointer_cast<Slider>(parameter.widget)->SetPosition(1.0f, false);
    // The end of the range reads as 1, not 25: the value is the slider's position, not the number
    // in the parameter's own range.
    EXPECT_EQ(ReadParameterValue(parameter), std::optional<String>("1.000000"));
}

TEST_F(ParameterWidgetsTest, CheckBoxUncheckedByTheUserGivesZero) {
    FilterParameter parameter("P", "", FilterParameter::CheckBox, "1", {});
    parameter.widget = MakeParameterWidget(parameter, "P0.Value").widget;
    // Read once before the click, so the 0 below is known to come from Uncheck and not from the
    // default.
    EXPECT_EQ(ReadParameterValue(parameter), std::optional<String>("1"));
    std::dynamic_pointer_cast<CheckBox>(parameter.widget)->Uncheck();
    EXPECT_EQ(ReadParameterValue(parameter), std::optional<String>("0"));
}

TEST_F(ParameterWidgetsTest, UnknownTypeHasNoWidgetAndNoValue) {
    FilterParameter parameter("P", "", 9, "1", {});
    EXPECT_EQ(MakeParameterWidget(parameter, "P0.Value").widget, nullptr);
    // nullopt, not an empty text, marks a parameter without a widget.
    EXPECT_EQ(ReadParameterValue(parameter), std::nullopt);
}

// The grid set's object starts again at 1 although two scans come before it. The number is part of
// the text alone, so both scans called CT carry the same value.
TEST_F(ParameterWidgetsTest, VolumeItemsNumberEachSetFromOne) {
    AddScan("CT");
    AddScan("CT");
    AddObject("Smudge Grid");
    std::vector<String> texts, values;
    for (const DropDownItem& item : VolumeItems()) {
        texts.push_back(item.text);
        values.push_back(item.value);
    }
    EXPECT_EQ(texts, (std::vector<String>{"1) CT", "2) CT", "1) Smudge Grid"}));
    EXPECT_EQ(values, (std::vector<String>{"CT", "CT", "Smudge Grid"}));
}

// Two results of one long-named scan differ only at their ends: both show
// their number and their own end, the whole text as the tooltip.
TEST_F(ParameterWidgetsTest, LongVolumeNamesShowTheirNumberAndTheirEnd) {
    const String scan = "Thorax 1.0 B31f Contrast Series Reconstruction";
    AddScan((scan + " (Gradient Magnitude)").c_str());
    AddScan((scan + " (Gradient Diffusion, Anisotropic [5])").c_str());
    AddScan("CT");
    const std::vector<DropDownItem> items = VolumeItems();
    ASSERT_EQ(items.size(), 3u);
    // Cutting the end instead of the start would make these two equal but for their numbers.
    EXPECT_NE(items[0].text, items[1].text);
    EXPECT_EQ(items[0].text.rfind("1) ...", 0), 0u) << items[0].text;
    EXPECT_EQ(items[1].text.rfind("2) ...", 0), 0u) << items[1].text;
    EXPECT_TRUE(items[0].text.EndsWith("(Gradient Magnitude)")) << items[0].text;
    EXPECT_TRUE(items[1].text.EndsWith("Anisotropic [5])")) << items[1].text;
    EXPECT_EQ(items[0].tooltip, "1) " + scan + " (Gradient Magnitude)");
    EXPECT_EQ(items[1].value, scan + " (Gradient Diffusion, Anisotropic [5])");
    EXPECT_EQ(items[2].text, "3) CT");
    // A text that fits whole needs no tooltip, so it is left empty.
    EXPECT_TRUE(items[2].tooltip.empty());
    // Widths can be measured only when a default font is loaded; without one this check is
    // skipped.
    if (DefaultFont) {
        for (const DropDownItem& item : items) EXPECT_LE(DefaultFont->GetTextWidth(item.text), 250 - 24) << item.text;
    }
}

TEST(NumberedItemTexts, KeepTheLongestEndThatFits) {
    // Counts one unit per character, so the limits below are plain text lengths and no font is
    // needed.
    const auto characters = [](const String& text) { return int(text.size()); };
    EXPECT_EQ(NumberedItemText("2) ", "Short", 20, characters), "2) Short");
    // The whole text has 20 characters. "2) " and "..." take 6 of the 15, which leaves 9 for the
    // end, exactly "Gradient)".
    EXPECT_EQ(NumberedItemText("2) ", "Series (Gradient)", 15, characters), "2) ...Gradient)");
    // The number and the dots already fill all 7, so nothing of the name remains.
    EXPECT_EQ(NumberedItemText("12) ", "Anything", 7, characters), "12) ...");
}

// The default is matched with the item's value, CT, not its shown text, 2) CT. CT is added second,
// so a box that merely selected its first item would fail.
TEST_F(ParameterWidgetsTest, VolumeParameterSelectsItsDefault) {
    AddScan("MR");
    AddScan("CT");
    FilterParameter parameter("Input", "", FilterParameter::Volume, "CT", {});
    parameter.widget = MakeParameterWidget(parameter, "P0.Value").widget;
    const auto box = std::dynamic_pointer_cast<DropDownBox>(parameter.widget);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetSelectedText(), "2) CT");
    EXPECT_EQ(ReadParameterValue(parameter), std::optional<String>("CT"));
}

}  // namespace
