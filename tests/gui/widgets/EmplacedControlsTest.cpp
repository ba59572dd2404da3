// The one-step makers: a label with its name, place, text and alignment; a
// swatch of a colour; and "CurrentColor", the swatch of DefaultColor.
#include <gtest/gtest.h>

#include <memory>

#include "foundation/text/DefaultColor.h"
#include "gui/support/WidgetFixture.h"
#include "gui/widgets/ColorSwatches.h"
#include "gui/widgets/EmplacedControls.h"
#include "gui/widgets/Label.h"

namespace {

using EmplacedControls = widgettest::WidgetFixture;

// Makes labels and swatches through the one-step makers and reads each argument back from the
// finished control. Where place and size are checked, the numbers in the call all differ, so two
// arguments swapped on their way into the control would show in a getter.
TEST_F(EmplacedControls, ALabelKeepsItsPlaceTextAndAlignment) {
    const std::shared_ptr<Label> label = EmplaceLabel("LabelRoll", 7, 9, 120, "3D Roll", Label::AlignRight);
    EXPECT_EQ(label->name, "LabelRoll");
    EXPECT_EQ(label->GetTop(), 7);
    EXPECT_EQ(label->GetLeft(), 9);
    EXPECT_EQ(label->GetWidth(), 120);
    EXPECT_EQ(label->GetText(), "3D Roll");
    EXPECT_EQ(label->alignment.load(), Label::AlignRight);
    EXPECT_GT(EmplaceLabel("Fit", 0, 0, 0, "3D Roll", Label::AlignLeft)->GetWidth(), 0) << "0 fits the text";
}

TEST_F(EmplacedControls, TheCurrentColourSwatchShowsOpaqueYellow) {
    EXPECT_EQ(DefaultColor, Color(255, 255, 0, 255));
    const std::shared_ptr<ColorExample> swatch = MakeCurrentColorSwatch(1, 2, 30, 40);
    EXPECT_EQ(swatch->name, "CurrentColor");
    // The colour is converted to a Color first, so both sides of the comparison have the same
    // type.
    EXPECT_EQ(Color(swatch->color), DefaultColor);
    EXPECT_EQ(swatch->GetTop(), 1);
    EXPECT_EQ(swatch->GetLeft(), 2);
    EXPECT_EQ(swatch->GetWidth(), 30);
    EXPECT_EQ(swatch->GetHeight(), 40);
    // Four different channel values, unlike DefaultColor, show that the colour argument is used
    // and that no two channels change places.
    const std::shared_ptr<ColorExample> other = EmplaceColorExample("Swatch", 0, 0, 5, 5, Color(1, 2, 3, 4));
    EXPECT_EQ(Color(other->color), Color(1, 2, 3, 4));
    EXPECT_EQ(other->GetTooltip(), "");
}

}  // namespace
