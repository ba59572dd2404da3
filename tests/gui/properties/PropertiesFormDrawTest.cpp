// A new properties form drawn and read back: its one header row with
// "Property" at the right of the key column and "Value" at the left of the
// value column. Saves a PNG.
#include <gtest/gtest.h>

#include "gl/view/Viewport.h"
#include "gui/properties/PropertiesForm.h"
#include "gui/properties/PropertiesGrid.h"
#include "gui/properties/Property.h"
#include "gui/support/OffscreenScreen.h"
#include "gui/support/WidgetDrawFixture.h"
#include "gui/widgets/Label.h"

namespace {

constexpr int ScreenWidth = 900, ScreenHeight = 800;

class PropertiesFormDraw : public widgettest::WidgetDrawFixture {
protected:
    // TextColumns over a control anywhere in the tree (GUI units are
    // window pixels at this scale).
    static std::pair<int, int> TextColumnsOf(const Control::ControlPtr& control) {
        const int top = GL::ScaledCellHeight - Control::GetAbsoluteTopInverted(control);
        return TextColumns(Control::GetAbsoluteLeft(control), top, control->width, control->height);
    }
};

}  // namespace

TEST_F(PropertiesFormDraw, TheHeaderShowsPropertyRightAlignedAndValueLeftAligned) {
    widgettest::OffscreenScreen screen(ScreenWidth, ScreenHeight);
    root = std::make_shared<testsupport::StandInRoot>();
    SetLockedDocument(root);
    const auto form = std::make_shared<PropertiesForm>("Preview", 20, 20);
    root->AddChild(form);
    form->Show(true);
    Redraw();
    SaveWindowPng("properties-form.png");

    const auto rows = form->grid->CopyChildren();
    ASSERT_EQ(rows.size(), 1u);
    const auto header = std::dynamic_pointer_cast<Property>(rows[0]);
    ASSERT_TRUE(header);
    const auto [keyFirst, keyLast] = TextColumnsOf(header->keyLabel);
    EXPECT_GT(keyFirst, Property::KeyWidth / 2) << "\"Property\" at the right of its column";
    EXPECT_GT(keyLast, Property::KeyWidth - 16);
    const auto [valueFirst, valueLast] = TextColumnsOf(header->valueLabel);
    EXPECT_GE(valueFirst, 0) << "\"Value\" drawn";
    EXPECT_LT(valueFirst, 16) << "\"Value\" at the left of its column";
    EXPECT_LT(valueLast, 100);
}
